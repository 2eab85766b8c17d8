#include "engine/image/pixels/vector_level.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

uint8_t QueryVectorLevel() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // __get_cpuid fails where the instruction itself is missing (very old
  // 32-bit processors): no identification, level 0.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
  uint8_t level = 0;
  if (edx & bit_SSE) level |= kVectorLevelSse;
  if (edx & bit_SSE2) level |= kVectorLevelSse2;
  return level;
#else
  return 0;
#endif
}

}  // namespace

uint8_t ProcessorVectorLevel() {
  static const uint8_t level = QueryVectorLevel();
  return level;
}
