#pragma once
// Per-function instruction-set attributes for the vector variants. The build
// itself never raises the baseline (the 32-bit Windows build must run on
// processors without SSE2); each variant is entered only after
// ActiveSimdLevel() said that its instructions exist.

#if defined(__x86_64__) || defined(__i386__)
#define RD_SIMD_X86 1
#define RD_TARGET_SSE2 __attribute__((target("sse2")))
#define RD_TARGET_SSSE3 __attribute__((target("ssse3")))
#define RD_TARGET_SSE41 __attribute__((target("sse4.1")))
#define RD_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define RD_SIMD_X86 0
#endif

// Kernel bodies written once for both register widths pass 256-bit vectors
// between always-inlined functions that carry no target of their own; GCC
// accepts that, clang refuses it (the vector ABI would change). So their AVX2
// instances come from GCC builds only, and clang builds (the fuzz targets)
// run the SSE2 instances of those kernels instead.
#if RD_SIMD_X86 && !defined(__clang__)
#define RD_GENERIC_AVX2 1
#else
#define RD_GENERIC_AVX2 0
#endif

// For the generic kernel bodies: they carry no target of their own and must
// be inlined into the variant that instantiates them.
#define RD_ALWAYS_INLINE __attribute__((always_inline)) inline
