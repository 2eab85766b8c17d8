/*
 * Drives TSkinReader::ApplyValue against a test control, one path and value text at a time, and
 * checks which properties change and what the reader reports. The fixture gives the control three
 * items of widths 1, 2 and 3, so a test can confirm that items it did not target kept their
 * widths. RecordingHost answers the reader's ignore queries from a list and logs each
 * missing-property callback and each property set.
 */
#include "engine/style/skin/skin_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/support/value_lists.h"
#include "rtl/sysutils.h"
#include "test_components.h"

namespace {

class RecordingHost : public TSkinValueHost {
 public:
  // Uses TStringValueList::IndexOf, which matches on the name part of a line, so an ignore entry
  // is found when its text equals the queried path.
  bool IsIgnored(StringView path) const override { return ignore.IndexOf(path) >= 0; }
  void PropertyMissing(StringView name, bool last_segment) override {
    // Tags each reported name as the path's final segment or an inner one, so expectations can
    // tell the two kinds of failed step apart.
    missing.push_back(String(name) + (last_segment ? u" (last)" : u" (inner)"));
  }
  void PropertySet(TPersistent&, StringView name) override { set.push_back(String(name)); }

  TStringValueList ignore;
  std::vector<String> missing;
  std::vector<String> set;
};

class SkinReaderTest : public ::testing::Test {
 protected:
  SkinReaderTest() {
    // Widths 1, 2 and 3 make ItemWidth(i) == i + 1 the check that an item was left alone.
    for (int width : {1, 2, 3}) static_cast<TTestItem*>(control.Items()->Add())->Width = width;
  }
  void Apply(StringView path, StringView value) { reader.ApplyValue(control, path, value); }
  int32_t ItemWidth(int32_t index) const { return static_cast<TTestItem*>(control.Items()->Items(index))->Width; }

  TTestControl control{nullptr};
  RecordingHost host;
  TMemoryStream stream;
  // Members are built in declaration order, so stream and host already exist when the reader is
  // constructed with references to them.
  TSkinReader reader{stream, host};
};

TEST_F(SkinReaderTest, PlainAndParsedValuesByPropertyKind) {
  struct Case {
    String path, value;
  } lines[] = {
      {u"Width", u"$10"},            {u"Font.Color", u"clRed"}, {u"Align", u"taClient"},
      {u"Visible", u"False"},        {u"Style", u"tsBold,tsUnderline"}, {u"Font.Style", u"[tsItalic]"},
      {u"Letter", u"Quiet"},         {u"Ratio", u"1.5"},        {u"Scale", u"2.5"},
      {u"Price", u"1.5"},         {u"Big", u"5000000000"},   {u"Font.Name", u"'Ta' + 'homa'"},
      {u"Items[1].Width", u"20"},    {u"Data", u"{0A0B}"},
  };
  // All lines are applied before anything is checked, so a later line that broke an earlier
  // property would show up here.
  for (const Case& line : lines) Apply(line.path, line.value);
  // "$10" is read as hexadecimal, so Width becomes 16.
  EXPECT_EQ(control.Width(), 16);
  EXPECT_EQ(control.Font()->Color, 0xFF);
  EXPECT_EQ(control.Align, taClient);
  EXPECT_FALSE(control.Visible);
  // A comma list without brackets gives the same set as the bracketed form used for Font.Style.
  EXPECT_EQ(control.Style, (TTestStyles{tsBold, tsUnderline}));
  EXPECT_EQ(control.Font()->Style, TTestStyles{tsItalic});
  // A char property takes only the first character of its text.
  EXPECT_EQ(control.Letter, u'Q');
  EXPECT_EQ(control.Ratio, 1.5);
  EXPECT_EQ(control.Scale, 2.5f);
  EXPECT_EQ(control.Price, 1.5);
  EXPECT_EQ(control.Big, 5000000000);
  EXPECT_EQ(control.Font()->Name, u"Tahoma");
  EXPECT_EQ(ItemWidth(1), 20);
  EXPECT_EQ(control.Data, "\x0A\x0B");
  // No line in this table reaches the host's missing-property callback.
  EXPECT_TRUE(host.missing.empty());
}

TEST_F(SkinReaderTest, ValuesThatConvertToNothingApplyNothing) {
  // Each property starts at a non-default value, so an unchanged value proves that nothing was
  // applied.
  control.Ratio = 0.5;
  control.Big = 7;
  control.Letter = u'A';
  control.Align = taTop;
  Apply(u"Ratio", u"1,5");           // "." is the separator whatever the locale
  Apply(u"Big", u"lots");
  Apply(u"Letter", u"");             // no character to take
  Apply(u"Align", u"taNoSuch");      // an unknown name sets nothing
  EXPECT_EQ(control.Ratio, 0.5);
  EXPECT_EQ(control.Big, 7);
  EXPECT_EQ(control.Letter, u'A');
  EXPECT_EQ(control.Align, taTop);
}

TEST_F(SkinReaderTest, PathsThatLeadNowhereApplyNothing) {
  const String paths[] = {
      u"Items[-1].Width",  u"Items[3].Width", u"Items[2147483648].Width", u"Items[x].Width",
      u"Items[].Width",    u"Width.X",        u"Buddy.Width",             u"a..b",
      u"Font.",            u".Width",         u"Font.Nothing.Size",       u"#comment.x",
  };
  // Each path is tried with the value 99, which appears nowhere in the starting state.
  for (const String& path : paths) Apply(path, u"99");
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(ItemWidth(i), i + 1);
  // Width stays 0, so neither "Width.X" nor ".Width" reached the control's own Width.
  EXPECT_EQ(control.Width(), 0);
  // A later line still applies.
  Apply(u"Items[2].Width", u"30");
  EXPECT_EQ(ItemWidth(2), 30);
  // Only unparsable or overflowing indexes and empty or unknown inner names are reported;
  // out-of-range indexes, a nil object, a scalar with a subpath and a trailing dot fail without a
  // callback.
  EXPECT_EQ(host.missing, (std::vector<String>{u"Items[2147483648].Width (inner)", u"Items[x].Width (inner)",
                                               u"Items[].Width (inner)", u"a..b (inner)",
                                               u".Width (inner)", u"Font.Nothing.Size (inner)"}));
}

TEST_F(SkinReaderTest, IgnoreEntriesStopPathsThroughThem) {
  // An indexed entry blocks only that one item, as the next two lines show.
  host.ignore.Add(u"Items[1]");
  host.ignore.Add(u"Font");
  Apply(u"Items[1].Width", u"50");
  Apply(u"Items[0].Width", u"40");
  Apply(u"Font.Color", u"clRed");
  EXPECT_EQ(ItemWidth(1), 2);
  EXPECT_EQ(ItemWidth(0), 40);
  // Color stays 0 because "Font" blocks every path that runs through it.
  EXPECT_EQ(control.Font()->Color, 0);
  host.ignore.Clear();
  host.ignore.Add(u"Items");  // the bare collection name stops every indexed path
  Apply(u"Items[2].Width", u"60");
  // Item 2 keeps its starting width of 3.
  EXPECT_EQ(ItemWidth(2), 3);
}

TEST_F(SkinReaderTest, UnknownIdentifierOfAnIntegerPropertyRaises) {
  control.Font()->Color = 5;
  try {
    Apply(u"Font.Color", u"clNoSuch");
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Invalid Ident value: Font.Color=clNoSuch");
  }
  // The failed conversion leaves the earlier value of 5 untouched.
  EXPECT_EQ(control.Font()->Color, 5);
}

TEST_F(SkinReaderTest, ParsedIdentifierGoesThroughTheMap) {
  Apply(u"Font.Color", u"255");
  EXPECT_EQ(control.Font()->Color, 255);
  Apply(u"Font.Color", u"0");
  EXPECT_EQ(control.Font()->Color, 0);
  try {
    // Malformed value text raises the parser's own error rather than a read error.
    Apply(u"Font.Color", u"['x'");
    ADD_FAILURE() << "no error";
  } catch (const EParserError&) {
  }
}

}  // namespace
