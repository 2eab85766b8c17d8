#pragma once
// Frame picture names of an animated RDG picture come from a pattern with
// one integer placeholder, printf style: "%d" or "%i" with optional flags
// ("-", "0", "+", " "), a width, and "%%" for a percent sign. The pattern is
// skin data, so it is never handed to a real formatter: anything else, or a
// second placeholder, makes it no pattern at all (the picture is then not
// animated).

#include <cstdint>
#include <optional>

#include "rtl/ustring.h"

// The name for frame `number`, or nothing when `pattern` is not a pattern.
std::optional<String> FormatRdgFrameName(StringView pattern, int32_t number);
