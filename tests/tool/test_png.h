#pragma once
// Small PNG files written by the tests themselves, independent of the
// engine's encoder.

#include <cstdint>
#include <string>

// Appends `value` as four bytes, most significant first.
void PutBigEndian(std::string& out, uint32_t value);

// A black 8-bit grey PNG of the given size.
std::string GreyPng(uint32_t width, uint32_t height);
