#pragma once
// The build log, NewSkin\make.log: what each "Make" did, one line per
// event, each with its local time. Lines are appended as they happen, so
// the log tells how far a build came even when the tool was ended midway.

#include <cstdint>
#include <functional>

#include "rtl/ustring.h"

// Where the pipeline's steps report what they did.
using TLogSink = std::function<void(const String& line)>;

// "2026-12-13 07:45:12" (`time_separator` ':'), or with '-' for a file
// name, followed by "-123" when `milliseconds` is asked for.
String LocalTimeStamp(char16_t time_separator, bool milliseconds = false);

// A log that reached this size is renamed to <name>.old (replacing the
// older one) when the next build opens it, so it never grows without bound.
inline constexpr int64_t kMaxMakeLogBytes = 1 << 20;

class TMakeLog {
 public:
  // Rotates the log first when it has reached kMaxMakeLogBytes.
  explicit TMakeLog(String file_name);

  // Appends "<time>  <text>" and a line end (UTF-8; a new file starts with a
  // byte order mark, so that every editor reads it right). A log that
  // cannot be written is skipped: it must never stop a build.
  void Write(const String& text) const;
  TLogSink Sink() const {
    return [this](const String& line) { Write(line); };
  }

 private:
  String file_name_;
};
