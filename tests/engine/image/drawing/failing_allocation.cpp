#include "failing_allocation.h"

#include <atomic>
#include <new>

namespace {

std::atomic<size_t> g_failing_from{0};

}  // namespace

void FailBufferAllocationsFrom(size_t bytes) { g_failing_from = bytes; }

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
