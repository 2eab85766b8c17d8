// RDG descriptors: any text read as a descriptor, animated for 200 steps and
// written back reads again into a descriptor that writes the same lines.
// Never a crash, a hang, a leak or unbounded memory for a play list.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/image/rdg/rdg_descriptor.h"
#include "rtl/stringlist.h"
#include "rtl/ustring.h"

namespace {

// Written into a list with the descriptor's own name rules, as pictures save
// themselves.
String WrittenText(const TRdgDescriptor& rdg) {
  TStringValueList list;
  rdg.WriteValues(list, nullptr);
  return list.Text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Descriptors are name=value lines. Value lists order lines by their names
  // read up to the separator, with a string's end as code 0: a line without
  // a separator, or a name holding a NUL, has no consistent place among them
  // (nor in any descriptor file), so such lines are left out here.
  String text = Utf8ToString(std::string_view(reinterpret_cast<const char*>(data), size));
  std::replace(text.begin(), text.end(), u'\0', u' ');
  TStringList read;
  read.SetText(text);
  TStringList lines;
  for (int32_t i = 0; i < read.Count(); ++i) {
    if (read.Strings(i).find(u'=') != String::npos) lines.Add(read.Strings(i));
  }

  TRdgDescriptor rdg;
  rdg.ApplyValues(&lines, false, true);
  for (int step = 0; step < 200; ++step) {
    rdg.BeforeDraw();
    rdg.ResolveFrameNumber();
    rdg.StepFrame();
  }
  if (rdg.PlayList.size() > kMaxRdgPlayLines) std::abort();

  const String first = WrittenText(rdg);
  TStringList written;
  written.SetText(first);
  TRdgDescriptor reread;
  reread.ApplyValues(&written, false, true);
  if (WrittenText(reread) != first) std::abort();
  return 0;
}
