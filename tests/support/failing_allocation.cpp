#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> g_failing_from{0};
std::atomic<size_t> g_countdown{0};
std::atomic<bool> g_happened{false};

// True when this allocation is the one armed to fail.
bool ThisOneFails() {
  size_t left = g_countdown.load();
  while (left != 0) {
    if (g_countdown.compare_exchange_weak(left, left - 1)) {
      if (left != 1) return false;
      g_happened = true;
      return true;
    }
  }
  return false;
}

}  // namespace

void FailBufferAllocationsFrom(size_t bytes) { g_failing_from = bytes; }

void FailAllocationNumber(size_t n) {
  g_happened = false;
  g_countdown = n;
}

bool ArmedFailureHappened() { return g_happened.load(); }

// Every raising allocation comes here (the array form and the library's
// non-raising forms forward to it); the memory is the C heap's.
void* operator new(std::size_t size) {
  if (!ThisOneFails()) {
    if (void* memory = std::malloc(size ? size : 1)) return memory;
  }
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

// Replaces the library's version, which forwards to the raising form; the
// memory it gives is freed by the usual delete[].
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  const size_t limit = g_failing_from.load();
  if (limit != 0 && size >= limit) return nullptr;
  try {
    return ::operator new[](size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
