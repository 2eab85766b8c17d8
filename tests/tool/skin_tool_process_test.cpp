// The real SkinTool.exe started in a tool folder and watched from outside:
// one copy per desktop, and the message and the window that never shows when
// no suite is installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/wide_string.h"
#include "tool_fixture.h"

namespace {

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// The visible top-level windows of process `pid`.
std::vector<HWND> VisibleWindowsOf(DWORD pid) {
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } search{pid, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s.pid && IsWindowVisible(window)) s.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool IsMessageBox(HWND window) { return ClassOf(window) == L"#32770"; }

// The tool's main window once it shows, within `ms`; null otherwise.
HWND WaitForMainWindow(DWORD pid, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    for (HWND window : VisibleWindowsOf(pid)) {
      if (!IsMessageBox(window) && TextOf(window) == L"Systavo Skin Tool") return window;
    }
    Sleep(50);
  }
  return nullptr;
}

class SkinToolProcess : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    exe_ = tool_dir_ + u"SkinTool.exe";
    ASSERT_TRUE(CopyFileW(WideCStr(TestProgramFolder() + u"tool_fixture\\SkinTool.exe"), WideCStr(exe_), FALSE));
  }
  String exe_;
};

TEST_F(SkinToolProcess, OneCopyPerDesktopUnlessStartedWithArguments) {
  ChildProcess first(exe_);
  ASSERT_TRUE(first.started());
  ASSERT_NE(WaitForMainWindow(first.id(), 15000), nullptr);

  ChildProcess second(exe_);
  ASSERT_TRUE(second.started());
  EXPECT_TRUE(second.WaitForExit(10000)) << "a second copy without arguments ends by itself";
  EXPECT_EQ(second.ExitCode(), 0u);

  ChildProcess with_argument(exe_, u"picture.png");
  ASSERT_TRUE(with_argument.started());
  EXPECT_NE(WaitForMainWindow(with_argument.id(), 15000), nullptr) << "an argument opens a second window";
  with_argument.Terminate();
  first.Terminate();
}

TEST_F(SkinToolProcess, WithoutTheSuiteItSaysSoOnceAndNeverShowsItsWindow) {
  entry_.reset();
  ChildProcess tool(exe_);
  ASSERT_TRUE(tool.started());
  int boxes = 0;
  bool window_seen = false;
  for (int waited = 0; waited < 20000 && !tool.WaitForExit(0); waited += 50) {
    for (HWND window : VisibleWindowsOf(tool.id())) {
      if (!IsMessageBox(window)) {
        window_seen = true;
        continue;
      }
      ++boxes;
      EXPECT_EQ(TextOf(window), L"Systavo Skin Tool");
      EXPECT_EQ(TextOf(GetDlgItem(window, 0xFFFF)), L"Your computer doesn't have Systavo installed.");
      SendMessageW(window, WM_COMMAND, IDOK, 0);
    }
    Sleep(50);
  }
  EXPECT_TRUE(tool.WaitForExit(5000)) << "the tool ends after the message";
  EXPECT_EQ(boxes, 1);
  EXPECT_FALSE(window_seen);
}

}  // namespace
