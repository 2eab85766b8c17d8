// Skin value lines applied to components (what a skin class does for each
// of its lines: split the line, walk the path, convert and set the value)
// against the same setters called directly, in one run; with the heap
// allocations each line makes.
//
// 200 sample components, 20 lines each: integers, identifiers, enumerations,
// sets plain and parsed, floats, 64-bit integers, strings, nested font
// properties, collection items and a defined binary property.

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/harness.h"
#include "engine/style/skin/skin_reader.h"
#include "rtl/stringlist.h"
#include "test_components.h"

namespace {

constexpr int kControls = 200;

const char16_t* const kLines[] = {
    u"Width=120",          u"Align=taClient",     u"Visible=False",       u"Style=tsBold,tsItalic",
    u"Letter=Q",           u"Ratio=1.5",          u"Scale=2.5",           u"Big=5000000000",
    u"Font.Color=clRed",   u"Font.Name='Tahoma'", u"Font.Style=[tsBold]", u"Font.Size=9",
    u"Items[0].Width=10",  u"Items[1].Width=20",  u"Items[2].Width=30",   u"Caption='Skinned'",
    u"Price=1.25",         u"Data={0A0B0C0D}",    u"Font.Color=255",      u"When=45000.5",
};
constexpr int kLineCount = static_cast<int>(std::size(kLines));

class NoIgnores : public TSkinValueHost {
 public:
  bool IsIgnored(StringView) const override { return false; }
};

std::vector<std::unique_ptr<TTestControl>> MakeControls() {
  std::vector<std::unique_ptr<TTestControl>> controls;
  for (int i = 0; i < kControls; ++i) {
    controls.push_back(std::make_unique<TTestControl>(nullptr));
    for (int k = 0; k < 3; ++k) controls.back()->Items()->Add();
  }
  return controls;
}

// As a skin class applies its lines: one reader per control.
void ApplyLines(std::vector<std::unique_ptr<TTestControl>>& controls, const TStringList& lines) {
  NoIgnores host;
  for (auto& control : controls) {
    TMemoryStream stream;
    TSkinReader reader(stream, host);
    for (int32_t i = 0; i < lines.Count(); ++i) reader.ApplyValue(*control, lines.Names(i), lines.ValueFromIndex(i));
  }
}

void CallSetters(std::vector<std::unique_ptr<TTestControl>>& controls) {
  for (auto& owned : controls) {
    TTestControl& c = *owned;
    c.SetWidth(120);
    c.Align = taClient;
    c.Visible = false;
    c.Style = TTestStyles{tsBold, tsItalic};
    c.Letter = u'Q';
    c.Ratio = 1.5;
    c.Scale = 2.5f;
    c.Big = 5000000000;
    c.Font()->Color = 0xFF;
    c.Font()->Name = u"Tahoma";
    c.Font()->Style = TTestStyles{tsBold};
    c.Font()->Size = 9;
    static_cast<TTestItem*>(c.Items()->Items(0))->Width = 10;
    static_cast<TTestItem*>(c.Items()->Items(1))->Width = 20;
    static_cast<TTestItem*>(c.Items()->Items(2))->Width = 30;
    c.caption_ = u"Skinned";
    c.Price = 1.25;
    c.Data = "\x0A\x0B\x0C\x0D";
    c.Font()->Color = 255;
    c.When = 45000.5;
  }
}

}  // namespace

int main() {
  TStringList lines;
  for (const char16_t* line : kLines) lines.Add(line);
  auto skinned = MakeControls();
  auto direct = MakeControls();

  const int64_t before = AllocationCount();
  ApplyLines(skinned, lines);
  const double allocations_per_line = double(AllocationCount() - before) / (kControls * kLineCount);

  const auto times = bench::BestSecondsInTurns(
      15, [&] { CallSetters(direct); }, [&] { ApplyLines(skinned, lines); });
  bench::PrintHeader("Skin values: 20 lines on each of 200 components");
  bench::PrintRow("setters called directly", times[0], times[0]);
  bench::PrintRow("skin value lines (TSkinReader)", times[1], times[0]);
  std::printf("%-44s %12.0f ns\n", "per skin line", times[1] * 1e9 / (kControls * kLineCount));
  std::printf("%-44s %12.2f\n", "allocations per skin line", allocations_per_line);
  return 0;
}
