// Writes what the suite's locator finds, in UTF-8, into the file named by
// its argument; the Windows version is the one Wine reports for this
// program's name.
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "rtl/ustring.h"
#include "tool/product_locator.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  std::ofstream(std::filesystem::path(argv[1]), std::ios::binary) << StringToUtf8(GetProductInstallDir());
  return 0;
}
