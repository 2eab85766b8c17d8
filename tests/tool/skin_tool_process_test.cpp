// The real SkinTool.exe started in a tool folder and driven from outside as
// a user would (characters typed into the name box, a click on "Make", the
// message answered): one copy per desktop, a skin made and applied to the
// running suite, and the message and the window that never shows when no
// suite is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/filesystem.h"
#include "rtl/wide_string.h"
#include "test_png.h"
#include "tool/skin_installer.h"
#include "tool_fixture.h"
#include "window_driver.h"

namespace {

// The screen's pixels in `area` (screen coordinates), 0x00RRGGBB each.
struct ScreenCapture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  // The top byte is masked off; pixels are stored row by row from the top, at y × width + x.
  uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
};

ScreenCapture CaptureScreen(const RECT& area) {
  ScreenCapture capture;
  capture.width = area.right - area.left;
  capture.height = area.bottom - area.top;
  capture.pixels.resize(size_t(capture.width) * size_t(capture.height));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = capture.width;
  // A negative height makes the DIB top-down, so row 0 is the top of the area, as At expects.
  info.bmiHeader.biHeight = -capture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, capture.width, capture.height, screen, area.left, area.top, SRCCOPY);
  // GDI may batch drawing, so the flush makes sure BitBlt has finished before the bits are read.
  GdiFlush();
  std::copy_n(static_cast<const uint32_t*>(bits), capture.pixels.size(), capture.pixels.begin());
  // Kept for a look when asked for (RD_SCREENSHOT_DIR, a Windows path).
  if (const char* folder = std::getenv("RD_SCREENSHOT_DIR"); folder && *folder) {
    // Numbers the saved captures within one test run.
    static int number = 0;
    const std::string file = std::string(folder) + "\\capture-" + std::to_string(++number) + ".bmp";
    BITMAPFILEHEADER header{};
    // The two bytes every .bmp file starts with; the pixels follow right after the two headers,
    // since 32-bit pixels need no palette.
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof header + sizeof info.bmiHeader;
    header.bfSize = DWORD(header.bfOffBits + capture.pixels.size() * 4);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    out.write(static_cast<const char*>(bits), std::streamsize(capture.pixels.size() * 4));
  }
  // The old object goes back into the DC before the bitmap is deleted; then the memory DC and the
  // screen DC are freed.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return capture;
}

RECT ClientAreaOnScreen(HWND window) {
  RECT area;
  GetClientRect(window, &area);
  // The client rectangle runs from (0,0) to its width and height; mapping its two corners as
  // points turns them into screen coordinates.
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  return area;
}

class SkinToolProcess : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    exe_ = tool_dir_ + u"SkinTool.exe";
    // The tool's folder is the folder of the running executable, so the tool must run from this
    // test's tool folder to find its files there.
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
  // A second copy started with no arguments exits by itself, with code 0, within 10 s.
  EXPECT_TRUE(second.WaitForExit(10000)) << "a second copy without arguments ends by itself";
  EXPECT_EQ(second.ExitCode(), 0u);

  ChildProcess with_argument(exe_, u"picture.png");
  ASSERT_TRUE(with_argument.started());
  // With an argument a second copy is allowed and opens its own main window.
  EXPECT_NE(WaitForMainWindow(with_argument.id(), 15000), nullptr) << "an argument opens a second window";
  with_argument.Terminate();
  first.Terminate();
}

TEST_F(SkinToolProcess, AUserMakesASkinAndTheRunningSuiteTakesIt) {
  // Taken before anything starts, so the test can end whatever the tool launches.
  const NewChildProcesses started_by_the_tool;
  const auto old_suite = StartSuite();
  ChildProcess tool(exe_);
  ASSERT_TRUE(tool.started());
  const ToolWindow window = WaitForToolWindow(tool.id());
  const HWND name_box = window.name_box;
  const HWND make = window.make;
  ASSERT_TRUE(name_box && make);

  // One WM_CHAR per character, as typing would send it; lParam 1 is a repeat count of one.
  for (wchar_t c : std::wstring(L"Night \u00C9t\u00E9")) SendMessageW(name_box, WM_CHAR, c, 1);
  EXPECT_EQ(TextOf(name_box), L"Night \u00C9t\u00E9");
  // Posted rather than sent, so this thread is not blocked while the tool builds and shows its
  // modal box.
  PostMessageW(make, BM_CLICK, 0, 0);
  EXPECT_EQ(AnswerNextBox(tool.id(), 60000),
            L"New skin is created successfully. Click the \"OK\" button to apply the new skin!");

  // The install runs after OK; "Make" is enabled again when it is over.
  // Boxes meanwhile would tell what could not be applied.
  std::vector<std::wstring> other_boxes;
  // Answers any further box every 100 ms until Make is enabled again, or for up to 60 s; any box
  // collected here fails the test.
  for (int waited = 0; waited < 60000 && !IsWindowEnabled(make); waited += 100) {
    const std::wstring text = AnswerNextBox(tool.id(), 100);
    if (!text.empty()) other_boxes.push_back(text);
  }
  EXPECT_TRUE(IsWindowEnabled(make));
  EXPECT_TRUE(other_boxes.empty()) << (other_boxes.empty() ? std::string()
                                                               : std::string(other_boxes[0].begin(), other_boxes[0].end()));

  const String name = u"night \u00C9t\u00E9";  // only A-Z are lowered
  EXPECT_EQ(IniValue(MainIni(), u"Main", u"Skin"), name);
  // The suite that was running before was ended for the install.
  EXPECT_TRUE(old_suite->WaitForExit(0));
  EXPECT_TRUE(SameFileContent(tool_dir_ + u"NewSkin\\" + name + u".rcc", InstalledSkinPath(install_dir_, name)));
  // A second log line comes from the suite started again.
  for (int i = 0; i < 400 && SuiteLog().size() < 2; ++i) Sleep(50);
  EXPECT_EQ(SuiteLog().size(), 2u) << "the suite started again";

  // The tool with what it started (the file manager showing the skin), while
  // the tool still links them: they hold this program's output open.
  started_by_the_tool.TerminateAll(1000);
}

TEST_F(SkinToolProcess, ABlankNameAndAMissingCompilerAreToldAndMakeComesBack) {
  ChildProcess tool(exe_);
  ASSERT_TRUE(tool.started());
  const ToolWindow window = WaitForToolWindow(tool.id());
  ASSERT_TRUE(window.name_box && window.make);

  TypeNameAndMake(window, L"   ");
  EXPECT_EQ(AnswerNextBox(tool.id(), 20000), L"Skin name cannot be empty!");

  // The error ends the build and reaches the application's error display.
  ASSERT_TRUE(DeleteFileW(WideCStr(tool_dir_ + u"rcc.exe")));
  TypeNameAndMake(window, L"blue");
  // rfind with position 0 returns 0 only when the text starts with the message.
  EXPECT_EQ(AnswerNextBox(tool.id(), 20000).rfind(L"Not find rcc.exe", 0), 0u);
  for (int i = 0; i < 400 && !IsWindowEnabled(window.make); ++i) Sleep(50);
  EXPECT_TRUE(IsWindowEnabled(window.make));
  EXPECT_TRUE(IsWindow(window.window)) << "the tool goes on";
  tool.Terminate();
}

// The installed skin made from the shipped pictures; then logo.png is
// repainted (another picture of its size), button.png gets a picture of
// another size and title_bar.png is removed.
void EditPicturesForTheCheck(const String& images) {
  const auto copy = [&](const char16_t* from, const char16_t* to) {
    ASSERT_TRUE(CopyFileW(WideCStr(images + from), WideCStr(images + to), FALSE));
  };
  // Copying over a file replaces it: logo.png takes background.png's pixels and button.png takes
  // title_bar.png's.
  copy(u"background.png", u"logo.png");
  copy(u"title_bar.png", u"button.png");
  ASSERT_TRUE(DeleteFileW(WideCStr(images + u"title_bar.png")));
}

// The picture check's window of process `pid` once it shows, within `ms`.
HWND WaitForCheckWindow(DWORD pid, int ms) {
  // Polls every 50 ms, skipping message boxes, for a window of this process titled "Check
  // pictures".
  for (int waited = 0; waited <= ms; waited += 50) {
    for (HWND window : VisibleWindowsOf(pid)) {
      if (!IsMessageBox(window) && TextOf(window) == L"Check pictures") return window;
    }
    Sleep(50);
  }
  return nullptr;
}

TEST_F(SkinToolProcess, TheCheckWindowComesBeforeMakeAndCancelBuildsNothing) {
  InstallOriginalSkin(u"classic");
  EditPicturesForTheCheck(tool_dir_ + u"classic\\images\\");
  ChildProcess tool(exe_);
  ASSERT_TRUE(tool.started());
  const ToolWindow window = WaitForToolWindow(tool.id());
  ASSERT_TRUE(window.name_box && window.make);
  TypeNameAndMake(window, L"blue");

  const HWND check = WaitForCheckWindow(tool.id(), 20000);
  ASSERT_NE(check, nullptr);
  const HWND make_anyway = FindChild(check, L"TButton", L"Make anyway");
  const HWND cancel = FindChild(check, L"TButton", L"Cancel");
  ASSERT_TRUE(make_anyway && cancel);
  // The check window is modal, so the main window takes no input while it is shown.
  EXPECT_FALSE(IsWindowEnabled(window.window)) << "the main window waits for the check's window";
  WaitUntilIdle(tool.id());
  RECT area;
  GetWindowRect(check, &area);
  // Only saved for a look when RD_SCREENSHOT_DIR is set; the pixels are not checked.
  CaptureScreen(area);
  PostMessageW(cancel, BM_CLICK, 0, 0);
  for (int i = 0; i < 200 && !IsWindowEnabled(window.make); ++i) Sleep(50);
  EXPECT_TRUE(IsWindowEnabled(window.make));
  EXPECT_FALSE(IsWindowVisible(check));
  EXPECT_FALSE(FileExists(tool_dir_ + u"NewSkin\\blue.rcc"));
  EXPECT_FALSE(FileExists(InstalledSkinPath(install_dir_, u"blue")));
  // Once the check is cancelled, the main window is the only visible window left.
  EXPECT_TRUE(VisibleWindowsOf(tool.id()).size() == 1) << "no other window";
  tool.Terminate();
}

TEST_F(SkinToolProcess, MakeAnywayFromTheCheckWindowBuildsAndInstalls) {
  InstallOriginalSkin(u"classic");
  EditPicturesForTheCheck(tool_dir_ + u"classic\\images\\");
  const NewChildProcesses started_by_the_tool;
  ChildProcess tool(exe_);
  ASSERT_TRUE(tool.started());
  const ToolWindow window = WaitForToolWindow(tool.id());
  ASSERT_TRUE(window.name_box && window.make);
  TypeNameAndMake(window, L"blue");

  const HWND check = WaitForCheckWindow(tool.id(), 20000);
  ASSERT_NE(check, nullptr);
  const HWND make_anyway = FindChild(check, L"TButton", L"Make anyway");
  ASSERT_NE(make_anyway, nullptr);
  PostMessageW(make_anyway, BM_CLICK, 0, 0);
  EXPECT_EQ(AnswerNextBox(tool.id(), 60000),
            L"New skin is created successfully. Click the \"OK\" button to apply the new skin!");
  for (int i = 0; i < 1200 && !IsWindowEnabled(window.make); ++i) Sleep(50);
  EXPECT_TRUE(IsWindowEnabled(window.make));
  EXPECT_TRUE(SameFileContent(tool_dir_ + u"NewSkin\\blue.rcc", InstalledSkinPath(install_dir_, u"blue")));
  EXPECT_EQ(IniValue(MainIni(), u"Main", u"Skin"), u"blue");
  started_by_the_tool.TerminateAll(1000);
}

TEST_F(SkinToolProcess, TheCheckPicturesLinkOpensTheCheckWithClose) {
  InstallOriginalSkin(u"classic");
  EditPicturesForTheCheck(tool_dir_ + u"classic\\images\\");
  ChildProcess tool(exe_);
  ASSERT_TRUE(tool.started());
  const ToolWindow window = WaitForToolWindow(tool.id());
  ASSERT_TRUE(window.make);
  // A click on the link, which the group box passes to it.
  const HWND group = GetParent(window.make);
  // MAKELPARAM puts x in the low word and y in the high word, in the group box's client
  // coordinates; a down and an up together make the click.
  const LPARAM link = MAKELPARAM(392 + 10, 77 + 6);
  PostMessageW(group, WM_LBUTTONDOWN, MK_LBUTTON, link);
  PostMessageW(group, WM_LBUTTONUP, 0, link);

  const HWND check = WaitForCheckWindow(tool.id(), 20000);
  ASSERT_NE(check, nullptr);
  const HWND close = FindChild(check, L"TButton", L"Close");
  ASSERT_NE(close, nullptr);
  const HWND make_anyway = FindChild(check, L"TButton", L"Make anyway");
  // Opened from the link, the check offers Close only: Make anyway is absent or hidden.
  EXPECT_TRUE(!make_anyway || !IsWindowVisible(make_anyway));
  PostMessageW(close, BM_CLICK, 0, 0);
  for (int i = 0; i < 200 && IsWindowVisible(check); ++i) Sleep(50);
  EXPECT_FALSE(IsWindowVisible(check));
  EXPECT_TRUE(IsWindowEnabled(window.window)) << "the main window takes input again";
  // No make.log shows that nothing was built.
  EXPECT_FALSE(FileExists(tool_dir_ + u"NewSkin\\make.log")) << "the check alone builds and writes nothing";
  tool.Terminate();
}

TEST_F(SkinToolProcess, TheWindowStaysPaintedAndShowsTheStepWhileTheCompilerRuns) {
  // The slow fake compiler writes fake_rcc_pid.txt once it is running, and the test waits for that
  // file.
  UseFakeCompiler("slow");
  ChildProcess tool(exe_);
  ASSERT_TRUE(tool.started());
  const ToolWindow window = WaitForToolWindow(tool.id());
  ASSERT_TRUE(window.name_box && window.make);
  TypeNameAndMake(window, L"blue");
  for (int i = 0; i < 200 && !FileExists(tool_dir_ + u"fake_rcc_pid.txt"); ++i) Sleep(50);
  ASSERT_TRUE(FileExists(tool_dir_ + u"fake_rcc_pid.txt")) << "the compiler runs";

  // The whole window, its child windows included, is to be painted anew.
  RedrawWindow(window.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  const HWND painted_windows[] = {window.window, GetParent(window.make), window.make, window.name_box};
  const auto all_painted = [&] {
    for (HWND painted : painted_windows)
      if (GetUpdateRect(painted, nullptr, FALSE)) return false;
    return true;
  };
  for (int i = 0; i < 400 && !all_painted(); ++i) Sleep(50);
  for (HWND painted : painted_windows) {
    EXPECT_FALSE(GetUpdateRect(painted, nullptr, FALSE)) << "painted while the compiler runs";
  }
  const ScreenCapture capture = CaptureScreen(ClientAreaOnScreen(window.window));
  // The status line (in the group box at 24, 8) holds dark text pixels.
  int text_pixels = 0;
  // A 250 × 13 strip starting at (51, 256) from the group box's origin at (24, 8); a pixel counts
  // as text when red, green and blue are all below 96.
  for (int y = 8 + 256; y < 8 + 256 + 13; ++y) {
    for (int x = 24 + 51; x < 24 + 51 + 250; ++x) {
      const uint32_t pixel = capture.At(x, y);
      text_pixels += ((pixel >> 16) & 0xFF) < 96 && ((pixel >> 8) & 0xFF) < 96 && (pixel & 0xFF) < 96;
    }
  }
  EXPECT_GT(text_pixels, 20) << "\"Building the skin package...\" is shown";
  EXPECT_FALSE(IsWindowEnabled(window.make));
  EXPECT_FALSE(IsWindowEnabled(window.name_box)) << "the name cannot change while it is built";

  // The slow compiler made no list: the error ends the build.
  EXPECT_EQ(AnswerNextBox(tool.id(), 20000).rfind(L"Make qrc failed", 0), 0u);
  tool.Terminate();
}

TEST_F(SkinToolProcess, WithoutTheSuiteItSaysSoOnceAndNeverShowsItsWindow) {
  entry_.reset();
  ChildProcess tool(exe_);
  ASSERT_TRUE(tool.started());
  int boxes = 0;
  bool window_seen = false;
  // Polls every 50 ms for up to 20 s or until the tool exits; each message box is counted and
  // closed with OK, and any other visible window counts as the main window being shown.
  for (int waited = 0; waited < 20000 && !tool.WaitForExit(0); waited += 50) {
    for (HWND window : VisibleWindowsOf(tool.id())) {
      if (!IsMessageBox(window)) {
        window_seen = true;
        continue;
      }
      ++boxes;
      EXPECT_EQ(TextOf(window), L"Systavo Skin Tool");
      // The text of the box, read from its static control by that control's id.
      EXPECT_EQ(TextOf(GetDlgItem(window, 0xFFFF)), L"Your computer doesn't have Systavo installed.");
      SendMessageW(window, WM_COMMAND, IDOK, 0);
    }
    Sleep(50);
  }
  // With no suite, the tool shows its message once and ends without showing its main window.
  EXPECT_TRUE(tool.WaitForExit(5000)) << "the tool ends after the message";
  EXPECT_EQ(boxes, 1);
  EXPECT_FALSE(window_seen);
}

}  // namespace
