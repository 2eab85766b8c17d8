#pragma once
// Drives the real SkinTool.exe from another process as a user would, by its
// windows: the main window and its controls found by class and text, the
// name typed as keys, "Make" clicked, message boxes found and answered.
// Used by the process tests and by the headless demo.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

std::wstring ClassOf(HWND window);
// Asked of the window itself: GetWindowText reads only the system's copy of
// another process's window text, never an edit box's content.
std::wstring TextOf(HWND window);

// The top-level windows (parent null) or the child windows of `parent`.
std::vector<HWND> WindowsBelow(HWND parent);
// The visible top-level windows of process `pid` (of every process for 0).
std::vector<HWND> VisibleWindowsOf(DWORD pid);
bool IsMessageBox(HWND window);

// The tool's main window of process `pid` (any process for 0) once it
// shows, within `ms`; null otherwise.
HWND WaitForMainWindow(DWORD pid, int ms);

// The first child window of `parent` whose class starts with `class_prefix`
// (the framework numbers classes that share a name) and, when given, whose
// text is `text`.
HWND FindChild(HWND parent, const wchar_t* class_prefix, const wchar_t* text = nullptr);

// The text of a message box.
std::wstring BoxText(HWND box);
// Presses the box's affirmative button (Yes when it has one, OK otherwise)
// and waits until it is gone.
void AnswerBox(HWND box);
// The next message box of process `pid` within `ms`, answered with
// AnswerBox; returns its text ("" when none came).
std::wstring AnswerNextBox(DWORD pid, int ms);
// The next message box of process `pid` within `ms`, or null.
HWND WaitForBox(DWORD pid, int ms);

// Until process `pid` waits for input with nothing pending: its window is
// made and shown, and stays as it is until someone acts.
void WaitUntilIdle(DWORD pid);

// The window as it waits for input, with its name box and its "Make" button.
struct ToolWindow {
  HWND window = nullptr;
  HWND name_box = nullptr;
  HWND make = nullptr;
};
// Of process `pid` (any process for 0), within 15 s.
ToolWindow WaitForToolWindow(DWORD pid);

// Types `name` into the name box, as keys would, and clicks "Make".
void TypeNameAndMake(const ToolWindow& window, std::wstring_view name);
