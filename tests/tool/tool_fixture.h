#pragma once
// A tool folder and an installed stand-in suite for the Skin Tool's tests
// under Wine: the tool folder's path holds a blank and a non-ASCII letter,
// it has the real rcc.exe and the demo skin; the suite has Pavo.exe, a Skin
// folder and its uninstall entry in the 32-bit registry view; Main.ini lies
// in the real per-user data folder. Message boxes are answered by a
// recorder, the shell's window-opening calls are recorded (the suite's start
// is carried out for real).

#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/fake_system.h"
#include "support/folders_and_processes.h"
#include "support/message_box_recorder.h"
#include "rtl/ustring.h"
#include "tool/skin_maker.h"
#include "vcl/picture.h"

inline constexpr std::u16string_view kStandardEditionKey =
    u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Systavo_is1";
inline constexpr std::u16string_view kTopEditionKey =
    u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Systavo Summit_is1";

// An uninstall entry under HKEY_LOCAL_MACHINE in one registry view, with
// "InstallLocation" (a string, or a number when `location` is unset);
// removed on destruction.
class ScopedUninstallEntry {
 public:
  ScopedUninstallEntry(std::u16string_view key, std::optional<String> location, REGSAM view = KEY_WOW64_32KEY);
  ~ScopedUninstallEntry();
  ScopedUninstallEntry(const ScopedUninstallEntry&) = delete;
  ScopedUninstallEntry& operator=(const ScopedUninstallEntry&) = delete;

 private:
  String key_;
  REGSAM view_;
};

// The main window as the "Make" sequence sees it, recording what it is told.
class RecordingHost : public TSkinMakerHost {
 public:
  String SkinNameText() const override { return name_text; }
  bool SwapColorsChecked() const override { return swap_colors; }
  TPicture& PreviewPicture() override { return preview; }
  const TPicture& MenuPicture() const override { return menu; }
  void ProcessMessages() override { ++messages_let_through; }
  void KeepPainted() override { ++kept_painted; }
  void ShowStatus(const String& text) override { statuses.push_back(text); }
  void SetWaitCursor(bool waiting) override { wait_cursor.push_back(waiting); }
  void FocusNameBox() override { ++name_box_focused; }
  void SetInputEnabled(bool enabled) override { make_enabled.push_back(enabled); }
  void CloseTool() override { ++closed; }
  void ShowOpenSkinLink() override { open_skin_link_shown = true; }
  void ShowRestoreLink(bool visible) override { restore_link_shown = visible; }
  bool ConfirmPictures(const TPreflightResult& check) override {
    pictures_shown.push_back(check);
    return make_anyway;
  }
  HWND OwnerWindow() const override { return reinterpret_cast<HWND>(0x1234); }
  String WindowCaption() const override { return u"Systavo Skin Tool"; }

  String name_text;
  bool swap_colors = false;
  TPicture preview;
  TPicture menu;
  int messages_let_through = 0;
  int kept_painted = 0;
  std::vector<String> statuses;
  std::vector<bool> wait_cursor;
  bool restore_link_shown = false;
  int name_box_focused = 0;
  std::vector<bool> make_enabled;
  bool open_skin_link_shown = false;
  int closed = 0;
  std::vector<TPreflightResult> pictures_shown;  // each check shown before "Make"
  bool make_anyway = false;                      // the answer to it
};

std::string ReadBytes(const String& path);
void WriteBytes(const String& path, std::string_view bytes);
bool SameFileContent(const String& a, const String& b);
// The value of `key` in `section` of an INI file as the suite reads it; "(missing)" when absent.
String IniValue(const String& file, const String& section, const String& key);

class ToolTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the tool's rcc.exe by the misbehaving one in `mode`.
  void UseFakeCompiler(const char* mode);
  // Starts the suite as its user would; its process ends with the test.
  std::unique_ptr<ChildProcess> StartSuite();
  // The lines Pavo.exe wrote to its log, one per start.
  std::vector<std::string> SuiteLog() const;
  // Makes a skin from the name box's text with the given bounds.
  void Make(const String& typed, uint32_t compiler_timeout_ms = kCompilerTimeoutMs);
  // Answers the next `count` message boxes with OK; any other box fails.
  void ExpectBoxes(size_t count);
  // Answers the next boxes with `answers` in turn; any other box fails.
  void AnswerBoxes(std::deque<int> answers);
  const std::vector<TMessageBoxRequest>& Boxes() const { return boxes_->requests; }
  // The texts of the message boxes shown so far.
  std::vector<String> BoxTexts() const;
  String MainIni() const { return data_dir_ + u"Main.ini"; }
  // NewSkin\make.log as text (without its byte order mark).
  String MakeLog() const;
  // Builds the tool folder's classic\ as the suite's installed package
  // Skin\<name>.dll, as the suite's own skin would be.
  void InstallOriginalSkin(const String& name);

  TempFolder temp_;
  String tool_dir_;     // "...\Skin Tool é\"
  String install_dir_;  // "...\Systavo Suite\"
  String data_dir_;     // the suite's per-user data folder
  std::unique_ptr<ScopedUninstallEntry> entry_;
  std::unique_ptr<FakeSystem> shell_;
  std::unique_ptr<MessageBoxRecorder> boxes_;
  RecordingHost host_;
};
