#pragma once
// Small PNG files written by the tests themselves, independent of the
// engine's encoder.

#include <cstdint>
#include <string>

// Appends `value` as four bytes, most significant first.
void PutBigEndian(std::string& out, uint32_t value);

// An 8-bit grey PNG of the given size, black unless another shade is given.
std::string GreyPng(uint32_t width, uint32_t height, uint8_t shade = 0);
