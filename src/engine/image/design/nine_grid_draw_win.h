#pragma once
// Drawing a graphic into a rectangle by the rules of a design rect, on a
// DC: the planner (nine_grid_plan.h) cuts the picture into cells and each
// cell goes to the piece drawer of the graphic's class. Pieces of a
// TPngImage are drawn as its DrawEx draws them (its own filter and grey
// mode, opacity MulTrunc[options' opacity][its AlphaBlendValue]): where the
// DC's pixels can be reached, the whole plan in one pass through the pixel
// kernels, so that the cost does not grow with the number of cells and
// tiles; elsewhere each piece through DrawEx. Pieces of a 32-bit
// TBitmap are alpha-blended with the options, of a transparent TBitmap
// transparent-blitted with its transparent colour, of any other TBitmap
// stretch-copied, of any other engine graphic (TRdGraphic) drawn with its
// DrawEx at the options' opacity. Other graphics are not drawn by
// DrawNineGrid.

#include "vcl/win_api.h"

#include <cstdint>

#include "engine/image/design/design_rect.h"
#include "engine/image/design/draw_options.h"
#include "vcl/canvas.h"
#include "vcl/geometry.h"
#include "vcl/graphic.h"

// Draws `graphic` into `rect` of `dc` by its plan's cells; nothing for an opacity
// of 0 or a graphic of another class. The DC's stretch mode and the
// bitmap's alpha format are as before afterwards (a 32-bit bitmap whose
// alpha is ignored is blended as one whose alpha is defined).
void DrawNineGrid(const TDrawOptions& options, HDC dc, TGraphic* graphic, TSuperStretchMode mode, int32_t bottom,
                  int32_t right, int32_t top, int32_t left, const TRect& rect);

// Draws `graphic` into `rect` on `dc`, or on the canvas's handle when `dc` is
// 0 (then the canvas's Changed): through DrawNineGrid (full opacity) when a
// margin is set or the mode is sdmFill (graphics other than TBitmap and
// the engine's through a temporary TBitmap), otherwise stretched whole with the
// canvas (a temporary canvas on `dc` when none is given, the DC's state
// saved before and restored after). Nothing for an empty graphic.
void DrawDesign(TCanvas* canvas, const TRect& rect, TGraphic* graphic, HDC dc, TSuperStretchMode mode, int32_t bottom,
                int32_t right, int32_t top, int32_t left);

// DrawDesign with the design rect's values, when a DC or a canvas is given
// and the graphic is not empty.
void DrawWithDesignRect(TCanvas* canvas, TGraphic* graphic, const TRect& rect, HDC dc, const TDesignRect& design);

// Nothing without a DC and a canvas, without a graphic or at opacity 0.
// Without a canvas, or with a design rect that has a margin or sdmFill:
// DrawNineGrid with `options` on `dc` (or the canvas's handle, then its
// Changed). Otherwise the graphic is drawn whole, stretched into `rect`, on
// the canvas: at full opacity as it is, else with the graphic's own blended
// draw at the options' opacity.
void DrawBlended(const TDrawOptions& options, TCanvas* canvas, TGraphic* graphic, HDC dc, const TDesignRect* design,
                 const TRect& rect);
