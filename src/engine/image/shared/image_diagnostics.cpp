/*
 * Keeps the line writer and the raise switch in atomics, so any thread may read them while they
 * are set; without a writer, a report is dropped.
 */
#include "engine/image/shared/image_diagnostics.h"

#include <atomic>

namespace {
std::atomic<TImageDebugOutput> g_output{nullptr};
std::atomic<bool> g_raise{false};
}  // namespace

TImageDebugOutput SetImageDebugOutput(TImageDebugOutput output) { return g_output.exchange(output); }

void SetImageDiagnostics(bool raise_corrupt_data) { g_raise = raise_corrupt_data; }
bool ImageDiagnostics() { return g_raise; }

void ReportCorruptImageData(StringView what) {
  if (TImageDebugOutput output = g_output.load()) {
    String line = u"Rd_Png: corrupt image data: ";
    line += what;
    output(line);
  }
}
