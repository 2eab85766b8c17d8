#pragma once
// Counts every heap allocation of the benchmark program: the source file
// replaces the global operator new, so a benchmark that links it can tell
// how many allocations a call makes.

#include <cstdint>

// Allocations made so far by the whole program.
int64_t AllocationCount();
