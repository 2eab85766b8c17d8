// Plays the user of the headless demo: waits for the Skin Tool's window,
// types the skin name, clicks "Make", then answers each message box the
// tool shows (Yes, or OK) by its window and prints its text, until the tool
// takes input again with no box open. However slow the machine, nothing is
// pressed before the window or box it is meant for is there.
//   demo_driver.exe "<skin name>" <seconds at most> [desktop]
// With a desktop name (Wine's "explorer /desktop=NAME"), it looks for the
// tool on that desktop.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "window_driver.h"

namespace {

void Print(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(size_t(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), utf8.data(), size, nullptr, nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 && argc != 4) return 2;
  if (argc == 4) {
    const HDESK desktop = OpenDesktopW(argv[3], 0, FALSE, GENERIC_ALL);
    if (!desktop || !SetThreadDesktop(desktop)) {
      Print(L"The desktop \"" + std::wstring(argv[3]) + L"\" cannot be used.\n");
      return 1;
    }
  }
  const ULONGLONG deadline = GetTickCount64() + ULONGLONG(std::wcstoul(argv[2], nullptr, 10)) * 1000;
  const ToolWindow tool = WaitForToolWindow(0);
  if (!tool.window || !tool.name_box || !tool.make) {
    Print(L"The Skin Tool's window did not appear.\n");
    return 1;
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(tool.window, &pid);
  Print(L"Typing \"" + std::wstring(argv[1]) + L"\" and clicking \"Make\".\n");
  TypeNameAndMake(tool, argv[1]);
  // "Make" is disabled while it runs; it is over once the button takes
  // clicks again and no box waits for an answer.
  bool started = false;
  while (GetTickCount64() < deadline) {
    if (const HWND box = WaitForBox(pid, 200)) {
      Print(L"Box: " + BoxText(box) + L"\n");
      AnswerBox(box);
      continue;
    }
    if (!IsWindowEnabled(tool.make)) {
      started = true;
    } else if (started) {
      Print(L"The Skin Tool is done.\n");
      return 0;
    }
  }
  Print(L"The Skin Tool did not finish in time.\n");
  return 1;
}
