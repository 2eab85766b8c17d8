#pragma once
// Lets a test make the engine's picture buffers unobtainable: while armed,
// every array allocation that asks not to raise (the PNG buffers' kind) of
// at least the given size fails.

#include <cstddef>

// 0 disarms.
void FailBufferAllocationsFrom(size_t bytes);
