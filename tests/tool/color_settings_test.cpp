// The stamp of the skin name and the red/blue swap in a tool folder's
// classic\color_setting.ini.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "rtl/filenames.h"
#include "tool/color_settings.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder under the temp directory, named with a non-ASCII character and the
// test name and holding classic\images. It is removed before creation, so leftovers from an
// earlier run cannot leak in.
class ColorSettings : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::temp_directory_path() / fs::path(u"rd color \u00E9 " + Utf8ToString(info->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "classic" / "images");
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path SettingsFile() const { return folder_ / "classic" / "color_setting.ini"; }
  // Binary mode keeps the given line endings, so both CRLF and LF files can be checked byte for
  // byte.
  void WriteSettings(const std::string& text) const { std::ofstream(SettingsFile(), std::ios::binary) << text; }
  std::string ReadSettings() const {
    std::ifstream in(SettingsFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Runs StampColorSettings on the fixture folder, with tool_dir ending in PathDelim. It returns
  // the failure messages in the order they were reported.
  std::vector<String> Stamp(const String& name, bool swap) const {
    std::vector<String> failures;
    TColorSettingsRequest request;
    request.tool_dir = folder_.u16string() + PathDelim;
    request.name = name;
    request.swap_colors = swap;
    request.report_failure = [&](const String& message) { failures.push_back(message); };
    StampColorSettings(request);
    return failures;
  }

  fs::path folder_;
};

TEST(ColorValues, SwapRedAndBlueAndWriteAtLeastSixUpperCaseDigits) {
  // Only the lowest and third-lowest bytes trade places: 0x12345678 becomes 0x12785634, and the
  // top byte stays.
  EXPECT_EQ(SwapRedAndBlue(0xFF8000), 0x0080FFu);
  EXPECT_EQ(SwapRedAndBlue(0x12345678), 0x12785634u);
  EXPECT_EQ(ColorValueText(0x0080FF), u"0080FF");
  // Values are padded to six upper-case hex digits; longer values keep all their digits.
  EXPECT_EQ(ColorValueText(0xAB), u"0000AB");
  EXPECT_EQ(ColorValueText(0x12785634), u"12785634");
}

TEST_F(ColorSettings, StampsTheNameAndSwapsEveryValueOutsideValidate) {
  // Worked case: in [validate], check=FF8000 stays. In [window], back becomes 0080FF, and edge
  // drops its $ and stays 00FF00, since that value is its own swap. bad=zz is kept and reported,
  // and the empty none= is kept silently. [VALIDATE] in capitals is exempt too, so x=1 is
  // untouched.
  WriteSettings(
      "; colours\r\n[validate]\r\nskinname=classic\r\ncheck=FF8000\r\n\r\n[window]\r\nback=FF8000\r\n"
      "edge=$00FF00\r\nbad=zz\r\nnone=\r\n[VALIDATE]\r\nx=1\r\n");
  const std::vector<String> failures = Stamp(u"my skin", true);
  EXPECT_EQ(ReadSettings(),
            "; colours\r\n[validate]\r\nskinname=my skin\r\ncheck=FF8000\r\n\r\n[window]\r\nback=0080FF\r\n"
            "edge=00FF00\r\nbad=zz\r\nnone=\r\n[VALIDATE]\r\nx=1\r\n");
  // The message gives the section, the key and the value with a $ in front.
  EXPECT_EQ(failures, std::vector<String>{u"window  bad=$zz,  fail!"});
}

TEST_F(ColorSettings, OnlyTheStampWithoutTheBoxOrWithTheTitleMarker) {
  const std::string original = "[validate]\nskinname=classic\n[window]\nback=FF8000\n";
  WriteSettings(original);
  // With the swap off, only the skin name changes.
  EXPECT_TRUE(Stamp(u"a", false).empty());
  EXPECT_EQ(ReadSettings(), "[validate]\nskinname=a\n[window]\nback=FF8000\n");

  // With this title picture present, a requested swap is skipped and only the name is stamped.
  std::ofstream(folder_ / "classic" / "images" / "pavo9_title.png", std::ios::binary) << "png";
  EXPECT_TRUE(Stamp(u"b", true).empty());
  EXPECT_EQ(ReadSettings(), "[validate]\nskinname=b\n[window]\nback=FF8000\n");
}

TEST_F(ColorSettings, TheFileIsReplacedWholeNeverWrittenOver) {
  const std::string original = "[validate]\r\nskinname=classic\r\n[window]\r\nback=FF8000\r\n";
  WriteSettings(original);
  // A second name of the file keeps the old bytes only if they were never written over.
  const fs::path link = folder_ / "classic" / "linked.ini";
  // A hard link gives the same file a second name, so bytes written in place would show through
  // it.
  fs::create_hard_link(SettingsFile(), link);
  EXPECT_TRUE(Stamp(u"a", true).empty());
  EXPECT_EQ(ReadSettings(), "[validate]\r\nskinname=a\r\n[window]\r\nback=0080FF\r\n");
  std::ifstream in(link, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), original);
  size_t files = 0;
  // Exactly two regular files remain, the settings and the link, so no temporary file is left
  // behind.
  for (const auto& entry : fs::directory_iterator(folder_ / "classic")) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u) << "no file left beside it";
}

TEST_F(ColorSettings, AMissingFileIsNotCreated) {
  // No file means no failure reported and nothing created.
  EXPECT_TRUE(Stamp(u"a", true).empty());
  EXPECT_FALSE(fs::exists(SettingsFile()));
}

TEST_F(ColorSettings, ANameTheAnsiFileCannotHoldTurnsItIntoUtf16) {
  WriteSettings("[validate]\nskinname=classic\n");
  // The stamped name cannot be held by the ANSI file, so the whole file is written as UTF-16. The
  // expected bytes below are the complete rewritten file.
  Stamp(u"\u6625", false);
  static const char kExpected[] = "\xFF\xFE[\0v\0a\0l\0i\0d\0a\0t\0e\0]\0\n\0s\0k\0i\0n\0n\0a\0m\0e\0=\0\x25\x66\n\0";
  EXPECT_EQ(ReadSettings(), std::string(kExpected, sizeof kExpected - 1));
}

}  // namespace
