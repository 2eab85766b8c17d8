#pragma once
// Lets a test make memory unobtainable. Linked into a test program as a
// source of its own: it replaces the program's allocation functions.
//   FailBufferAllocationsFrom: while armed, every array allocation that asks
//     not to raise (the PNG buffers' kind) of at least the given size fails.
//   FailAllocationNumber: the n-th allocation from now (1 = the next) fails,
//     whatever its kind (a raising one raises std::bad_alloc), once.

#include <cstddef>

// 0 disarms.
void FailBufferAllocationsFrom(size_t bytes);
// 0 disarms. True when the armed failure has happened.
void FailAllocationNumber(size_t n);
bool ArmedFailureHappened();
