#pragma once
// A small timing harness shared by the benchmarks: best-of-N wall time of a
// callable (or of several, taking turns), and one printed row per measurement
// with its ratio to a reference.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>

namespace bench {

// Fastest of `repeats` runs of `work`, in seconds. The best run is the one
// least disturbed by the rest of the machine.
template <class Work>
double BestSeconds(Work&& work, int repeats = 5) {
  double best = 1e300;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  return best;
}

// Fastest of `rounds` runs of each piece of work, the pieces taking turns in
// every round. On a shared machine a slow spell then slows all of them alike
// instead of the one measured at the time, which keeps their ratios honest.
template <class... Work>
std::array<double, sizeof...(Work)> BestSecondsInTurns(int rounds, Work&&... work) {
  std::array<double, sizeof...(Work)> best;
  best.fill(1e300);
  for (int round = 0; round < rounds; ++round) {
    size_t k = 0;
    ((best[k] = std::min(best[k], BestSeconds(work, 1)), ++k), ...);
  }
  return best;
}

inline void PrintHeader(const char* title) {
  std::printf("\n%s\n%-44s %12s %10s\n", title, "case", "ms", "ratio");
}

// ratio = seconds / reference_seconds: below 1.0 means faster than the reference.
inline void PrintRow(const std::string& name, double seconds, double reference_seconds) {
  std::printf("%-44s %12.3f %10.3f\n", name.c_str(), seconds * 1e3, seconds / reference_seconds);
}

}  // namespace bench
