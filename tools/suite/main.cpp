// Pavo.exe: a stand-in for the Systavo suite, for tests and the demo. Like
// the real suite it reads the selected skin from its per-user Main.ini,
// opens its packages and keeps them open (share-read, mapped) while it
// runs, so that replacing them fails until it has ended. Its window shows
// the skin and the packaged files; each start is appended to Pavo.log
// beside it, for tests and the demo to read.

#include <windows.h>
#include <shlobj.h>
#include <zlib.h>

#include <cwchar>
#include <string>
#include <vector>

#include "package_reader.h"

namespace {

// The class name registered for the main window and given to CreateWindowExW below.
constexpr wchar_t kWindowClass[] = L"SystavoSuiteStandIn";
constexpr wchar_t kWindowTitle[] = L"Systavo";

// Returns the folder of the running executable, keeping its trailing separator, so callers can
// append a file name directly.
std::wstring ExeFolder() {
  std::wstring path(MAX_PATH, L'\0');
  // GetModuleFileNameW returns the full buffer size when the path was cut short, so the buffer
  // doubles (260, 520, 1040, ...) until the returned length is smaller than the buffer.
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  // If no separator is found, npos + 1 wraps to 0 and the result is empty.
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring SettingsFile() {
  wchar_t folder[MAX_PATH] = {};
  // Returns an empty path when the per-user application data folder cannot be found.
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) return std::wstring();
  return std::wstring(folder) + L"\\Corvane\\Systavo\\Main.ini";
}

std::wstring SelectedSkin() {
  const std::wstring settings = SettingsFile();
  wchar_t skin[MAX_PATH] = {};
  // A missing file, section or key yields the empty default, which wWinMain treats as no skin
  // selected.
  GetPrivateProfileStringW(L"Main", L"Skin", L"", skin, MAX_PATH, settings.c_str());
  return skin;
}

// A package held open for the whole run.
struct HeldPackage {
  std::wstring path;
  // The file, mapping and view are never closed, so the share-read lock on the package lasts until
  // the process exits.
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE mapping = nullptr;
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  std::vector<rcc::PackagedFile> files;
  std::string problem;  // why it could not be read, or ""

  void Open(const std::wstring& file_name) {
    path = file_name;
    // FILE_SHARE_READ without FILE_SHARE_WRITE or FILE_SHARE_DELETE makes other processes'
    // attempts to write, replace or delete the package fail while it is held.
    file = CreateFileW(file_name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      problem = "cannot be opened (error " + std::to_string(GetLastError()) + ")";
      return;
    }
    LARGE_INTEGER length{};
    GetFileSizeEx(file, &length);
    size = size_t(length.QuadPart);
    // An empty file is refused before mapping, because a zero-length file cannot be mapped.
    if (size == 0) {
      problem = "is empty";
      return;
    }
    mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping) bytes = static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    if (!bytes) {
      problem = "cannot be mapped (error " + std::to_string(GetLastError()) + ")";
      return;
    }
    // A parse failure leaves the reason in problem but keeps the view mapped, so the log still
    // records the size and checksum of the unreadable package.
    rcc::ReadResourcePackage(bytes, size, files, problem);
  }

  // A checksum of the whole mapped file, or 0 when nothing is mapped.
  uint32_t Crc() const { return bytes ? uint32_t(crc32(0, bytes, uInt(size))) : 0; }
};

std::wstring Widen(const std::string& text) {
  std::wstring wide;
  // Each byte becomes one wide unit with the same value, which is exact only for the ASCII reasons
  // written into problem.
  for (const char c : text) wide.push_back(wchar_t(static_cast<unsigned char>(c)));
  return wide;
}

std::wstring Describe(const HeldPackage& package) {
  // Shows only the file name; a path without a backslash is shown whole, because npos + 1 wraps to
  // 0.
  const std::wstring name = package.path.substr(package.path.find_last_of(L'\\') + 1);
  if (!package.problem.empty()) return name + L": " + Widen(package.problem) + L"\r\n";
  std::wstring text = name + L": " + std::to_wstring(package.files.size()) + L" files, " +
                      std::to_wstring(package.size) + L" bytes\r\n";
  for (const rcc::PackagedFile& file : package.files) {
    // Each UTF-16 unit of the packaged path is copied into a wchar_t unit unchanged.
    text += L"    " + std::wstring(file.path.begin(), file.path.end()) + L" (" + std::to_wstring(file.size) + L" bytes)\r\n";
  }
  return text;
}

void AppendToLog(const std::wstring& skin, const HeldPackage& skin_package, const HeldPackage& shared_package) {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  wchar_t stamp[64];
  // A UTC timestamp in ISO 8601 form with milliseconds.
  swprintf(stamp, 64, L"%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", now.wYear, now.wMonth, now.wDay, now.wHour,
           now.wMinute, now.wSecond, now.wMilliseconds);
  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  const auto package_text = [](const wchar_t* label, const HeldPackage& package) {
    wchar_t crc[16];
    swprintf(crc, 16, L"%08X", package.Crc());
    return std::wstring(L" ") + label + L"=" +
           (package.bytes ? std::to_wstring(package.size) + L"/" + crc : std::wstring(L"none"));
  };
  const std::wstring line = std::wstring(stamp) + L" pid=" + std::to_wstring(GetCurrentProcessId()) +
                            L" cmd=[" + GetCommandLineW() + L"] cwd=[" + folder + L"] skin=[" + skin + L"]" +
                            package_text(L"skin_package", skin_package) +
                            package_text(L"public_package", shared_package) + L"\r\n";
  // Appended in UTF-8; a test reads it while the program keeps running.
  const int length = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(size_t(length), '\0');
  // The first call measured the UTF-8 length and this second call fills the buffer.
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), bytes.data(), length, nullptr, nullptr);
  // With FILE_APPEND_DATA each write lands at the end, and the sharing flags let other processes
  // read or append to the log at the same time.
  const HANDLE log = CreateFileW((ExeFolder() + L"Pavo.log").c_str(), FILE_APPEND_DATA,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (log == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(log, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(log);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE: {
      const HWND text = GetWindow(window, GW_CHILD);
      // The edit child is resized to fill the whole client area. A WM_SIZE that arrives before the
      // child exists finds no child, which is why the handle is checked.
      if (text) MoveWindow(text, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
      return 0;
    }
    case WM_DESTROY:
      // Posting the quit message makes GetMessageW return 0, which ends the loop in wWinMain.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int show) {
  const std::wstring skin = SelectedSkin();
  const std::wstring skin_folder = ExeFolder() + L"Skin\\";
  HeldPackage skin_package;
  // Packages are opened and logged before any window exists, so a start is recorded even if window
  // creation fails.
  if (!skin.empty()) skin_package.Open(skin_folder + skin + L".dll");
  HeldPackage shared_package;
  shared_package.Open(skin_folder + L"public.dll");
  AppendToLog(skin, skin_package, shared_package);

  WNDCLASSW window_class{};
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  // The brush is the window system colour index plus one, as a window class expects.
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = kWindowClass;
  RegisterClassW(&window_class);
  const HWND window = CreateWindowExW(0, kWindowClass, kWindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                      520, 360, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  std::wstring text = L"Skin: " + (skin.empty() ? std::wstring(L"(none selected)") : skin) + L"\r\n";
  if (!skin.empty()) text += Describe(skin_package);
  text += Describe(shared_package);
  // The edit child is created with zero size; WindowProc gives it its size on the next WM_SIZE.
  const HWND contents = CreateWindowExW(0, L"EDIT", text.c_str(),
                                        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 0, 0, 0, 0,
                                        window, nullptr, instance, nullptr);
  SendMessageW(contents, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG message;
  // The loop stops on 0 (quit) and also on -1 (error).
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
