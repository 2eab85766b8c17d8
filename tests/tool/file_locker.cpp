// Holds a file open with read sharing only, as the suite holds its
// packages: file_locker.exe <path> <milliseconds>. Creates <path>.held once
// the file is open, then closes it after the given time and ends.
#include <windows.h>

#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  const HANDLE marker =
      CreateFileW((std::wstring(argv[1]) + L".held").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  Sleep(DWORD(wcstoul(argv[2], nullptr, 10)));
  CloseHandle(file);
  return 0;
}
