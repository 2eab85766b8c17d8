// A resource compiler that misbehaves as told, placed as rcc.exe in a test's
// tool folder. The first word of fake_rcc_mode.txt beside it chooses:
//   no-list     ends at once and writes nothing
//   no-package  writes the resource list of the project step, but no package
//   hang        never ends on its own (ten minutes at most)
//   slow        takes four seconds, then ends like no-list
// It writes its process id to fake_rcc_pid.txt beside it.
#include <windows.h>

#include <string>

namespace {

std::wstring BesideMe(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

std::string ReadMode() {
  const HANDLE file = CreateFileW(BesideMe(L"fake_rcc_mode.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::string();
  char buffer[64] = {};
  DWORD read = 0;
  ReadFile(file, buffer, sizeof buffer - 1, &read, nullptr);
  CloseHandle(file);
  std::string mode(buffer, read);
  return mode.substr(0, mode.find_first_of(" \r\n"));
}

void WriteText(const std::wstring& path, const std::string& text) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  WriteText(BesideMe(L"fake_rcc_pid.txt"), std::to_string(GetCurrentProcessId()));
  const std::string mode = ReadMode();
  if (mode == "hang") {
    Sleep(10 * 60 * 1000);
    return 3;
  }
  if (mode == "slow") Sleep(4000);
  if (mode == "no-package" && argc == 4 && std::wstring(argv[1]) == L"-o" && std::wstring(argv[3]) == L"-project") {
    WriteText(argv[2], "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource>\n</qresource>\n</RCC>\n");
  }
  return 1;
}
