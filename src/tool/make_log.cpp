/*
 * Writes the build log. The constructor renames an oversized file once. Each Write opens the file
 * for appending, adds one time-stamped UTF-8 line and closes the file again, so no handle is held
 * between lines.
 */
#include "tool/make_log.h"

#include <windows.h>

#include <string>

#include "rtl/datetime.h"
#include "rtl/numbers.h"
#include "rtl/wide_string.h"

namespace {

// Pads to two digits: 7 gives "07", 12 stays "12".
String TwoDigits(int32_t value) { return value < 10 ? u"0" + IntToStr(value) : IntToStr(value); }

}  // namespace

String LocalTimeStamp(char16_t time_separator, bool milliseconds) {
  const TDateTimeParts now = DecodeDateTime(Now());
  String stamp = IntToStr(now.Year) + u"-" + TwoDigits(now.Month) + u"-" + TwoDigits(now.Day) + u" " +
                 TwoDigits(now.Hour) + time_separator + TwoDigits(now.Minute) + time_separator + TwoDigits(now.Second);
  // Pads milliseconds to three digits: 7 gives "0" + "07" = "007", 45 gives "045", 123 stays
  // "123".
  if (milliseconds) stamp += u"-" + (now.MSec < 100 ? u"0" + TwoDigits(now.MSec) : IntToStr(now.MSec));
  return stamp;
}

TMakeLog::TMakeLog(String file_name) : file_name_(std::move(file_name)) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // No file yet, or its attributes cannot be read: there is nothing to rotate.
  if (!GetFileAttributesExW(WideCStr(file_name_), GetFileExInfoStandard, &data)) return;
  const int64_t size = int64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  if (size >= kMaxMakeLogBytes) {
    // If the rename fails, the same file is simply appended to.
    MoveFileExW(WideCStr(file_name_), WideCStr(file_name_ + u".old"), MOVEFILE_REPLACE_EXISTING);
  }
}

void TMakeLog::Write(const String& text) const {
  // FILE_APPEND_DATA puts every write at the end, OPEN_ALWAYS creates the file on first use, and
  // the sharing flags let the log be read while a build writes to it.
  const HANDLE file = CreateFileW(WideCStr(file_name_), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER size{};
  std::string bytes;
  // The byte order mark goes in only when the file is empty, that is when it has just been created
  // or rotated.
  if (GetFileSizeEx(file, &size) && size.QuadPart == 0) bytes = "\xEF\xBB\xBF";
  bytes += StringToUtf8(LocalTimeStamp(u':') + u"  " + text) + "\r\n";
  DWORD written = 0;
  // A short or failed write is not reported.
  WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(file);
}
