#pragma once
// A control's caption as the system draws one: in the canvas's font
// without background, and engraved (a light copy one pixel down and right
// under shadow-coloured text) when the control is disabled.

#include <cstdint>

#include "vcl/canvas.h"

void DrawControlText(TCanvas& canvas, const TRect& rect, const String& text, uint32_t flags, bool enabled);
