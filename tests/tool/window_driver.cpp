// Window helpers: see window_driver.h.
#include "window_driver.h"

namespace {

// Enumeration callback: appends each window to the vector passed through LPARAM and returns TRUE
// so enumeration goes on.
BOOL CALLBACK CollectWindow(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

}  // namespace

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  // Class names longer than 63 characters come back truncated.
  GetClassNameW(window, name, 64);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[4096] = {};
  // WM_GETTEXT copies at most 4095 characters plus the terminating null.
  SendMessageW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text));
  return text;
}

std::vector<HWND> WindowsBelow(HWND parent) {
  std::vector<HWND> windows;
  if (parent) {
    // EnumChildWindows visits all descendants, not only direct children.
    EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&windows));
  } else {
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  }
  return windows;
}

std::vector<HWND> VisibleWindowsOf(DWORD pid) {
  std::vector<HWND> found;
  for (HWND window : WindowsBelow(nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // A pid of 0 matches windows of every process.
    if ((pid == 0 || owner == pid) && IsWindowVisible(window)) found.push_back(window);
  }
  return found;
}

// #32770 is the standard dialog class that message boxes use.
bool IsMessageBox(HWND window) { return ClassOf(window) == L"#32770"; }

HWND WaitForMainWindow(DWORD pid, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    for (HWND window : VisibleWindowsOf(pid)) {
      if (!IsMessageBox(window) && TextOf(window) == L"Systavo Skin Tool") return window;
    }
    Sleep(50);
  }
  return nullptr;
}

HWND FindChild(HWND parent, const wchar_t* class_prefix, const wchar_t* text) {
  for (HWND window : WindowsBelow(parent)) {
    // rfind at position 0 tests for a prefix, so a numbered class such as a "TEdit" variant still
    // matches.
    if (ClassOf(window).rfind(class_prefix, 0) == 0 && (!text || TextOf(window) == text)) return window;
  }
  return nullptr;
}

std::wstring BoxText(HWND box) { return TextOf(GetDlgItem(box, 0xFFFF)); }

void AnswerBox(HWND box) {
  // The command is posted, so this call does not wait for the box to handle it. The loop then
  // polls every 20 ms, for up to 5 s, until the box is destroyed or hidden.
  PostMessageW(box, WM_COMMAND, GetDlgItem(box, IDYES) ? IDYES : IDOK, 0);
  for (int gone = 0; gone < 5000 && IsWindow(box) && IsWindowVisible(box); gone += 20) Sleep(20);
}

std::wstring AnswerNextBox(DWORD pid, int ms) {
  const HWND box = WaitForBox(pid, ms);
  if (!box) return std::wstring();
  const std::wstring text = BoxText(box);
  AnswerBox(box);
  return text;
}

void WaitUntilIdle(DWORD pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (!process) return;
  // Waits at most 10 s; if the process cannot be opened, it returns at once.
  WaitForInputIdle(process, 10000);
  CloseHandle(process);
}

ToolWindow WaitForToolWindow(DWORD pid) {
  ToolWindow tool;
  tool.window = WaitForMainWindow(pid, 15000);
  if (!tool.window) return tool;
  DWORD owner = 0;
  GetWindowThreadProcessId(tool.window, &owner);
  // Uses the process that owns the window, which is the one that matters when pid is 0.
  WaitUntilIdle(owner);
  tool.name_box = FindChild(tool.window, L"TEdit");
  tool.make = FindChild(tool.window, L"TButton", L"Make");
  return tool;
}

HWND WaitForBox(DWORD pid, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    for (HWND window : VisibleWindowsOf(pid)) {
      if (IsMessageBox(window)) return window;
    }
    Sleep(50);
  }
  return nullptr;
}

void TypeNameAndMake(const ToolWindow& window, std::wstring_view name) {
  // Each character is sent as WM_CHAR with a repeat count of 1, so the edit box inserts it as if
  // typed; the sends return only after each is handled.
  for (wchar_t c : name) SendMessageW(window.name_box, WM_CHAR, c, 1);
  // The click is posted after the characters are in, and the call does not wait for Make to run.
  PostMessageW(window.make, BM_CLICK, 0, 0);
}

