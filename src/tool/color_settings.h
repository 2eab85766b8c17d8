#pragma once
// The skin's colour settings file (classic\color_setting.ini): the skin name
// stamped into [validate] skinname, and the optional swap of red and blue in
// every colour value. Portable.

#include <cstdint>
#include <functional>

#include "rtl/ustring.h"

// Exchanges bits 0-7 with bits 16-23 (RGB <-> BGR); bits 8-15 and 24-31 stay.
uint32_t SwapRedAndBlue(uint32_t value);

// A colour value as the file holds it: upper-case hexadecimal, at least six
// digits, no "$".
String ColorValueText(uint32_t value);

struct TColorSettingsRequest {
  String tool_dir;  // the tool folder, ending in a separator
  String name;      // the skin name to stamp
  bool swap_colors = false;  // the "rgb => bgr" box is ticked
  // Told "<section>  <key>=$<value>,  fail!" for a value that is no number.
  std::function<void(const String& message)> report_failure;
};

// Stamps the name and, when asked and classic\images\pavo9_title.png does
// not exist, swaps red and blue in every value of every section but
// [validate]. Does nothing when the file does not exist (it is not
// created). Every other byte of the file stays (see TIniTextFile). Errors
// of the file layer (a file that cannot be read or written) are raised.
void StampColorSettings(const TColorSettingsRequest& request);
