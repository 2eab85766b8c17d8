#include <algorithm>
#include <vector>

#include "engine/image/picture/device_surface_win.h"
#include "engine/image/pixels/drawing_post_passes.h"
#include "engine/style/redirection/alpha_drawing_win.h"
#include "engine/style/redirection/drawing_scratch_win.h"
#include "engine/style/redirection/platform_forward_win.h"
#include "engine/style/redirection/drawing_replacements_win.h"

namespace {

using TF = TRedirectedFunction;

// The DC's pen as the shapes need it, and copies of it in other colours.
class TPenInfo {
 public:
  explicit TPenInfo(HDC dc) {
    HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    const int size = GetObjectW(pen, 0, nullptr);
    if (size == int(sizeof(LOGPEN))) {
      GetObjectW(pen, sizeof logical_, &logical_);
      style_ = logical_.lopnStyle;
      width_ = logical_.lopnWidth.x;
      color_ = logical_.lopnColor;
    } else if (size >= int(sizeof(EXTLOGPEN) - sizeof(DWORD))) {
      extended_.resize(size_t(size));
      GetObjectW(pen, size, extended_.data());
      const EXTLOGPEN& pen_info = Extended();
      style_ = pen_info.elpPenStyle;
      width_ = int(pen_info.elpWidth);
      color_ = pen_info.elpColor;
    } else {
      style_ = PS_NULL;
    }
  }
  bool Null() const { return (style_ & PS_STYLE_MASK) == PS_NULL; }
  int Width() const { return std::max(width_, 1); }
  TColorAlpha Color() const { return ColorAlphaOf(color_); }
  // The pen in `rgb`; the caller deletes it.
  HPEN CreateInColor(COLORREF rgb) const {
    if (extended_.empty()) {
      LOGPEN copy = logical_;
      copy.lopnColor = rgb;
      return CreatePenIndirect(&copy);
    }
    const EXTLOGPEN& pen_info = Extended();
    const LOGBRUSH brush{UINT(pen_info.elpBrushStyle == BS_HATCHED ? BS_HATCHED : BS_SOLID), rgb, pen_info.elpHatch};
    return ExtCreatePen(pen_info.elpPenStyle, pen_info.elpWidth, &brush, pen_info.elpNumEntries,
                        pen_info.elpNumEntries ? pen_info.elpStyleEntry : nullptr);
  }

 private:
  const EXTLOGPEN& Extended() const { return *reinterpret_cast<const EXTLOGPEN*>(extended_.data()); }
  LOGPEN logical_{};
  std::vector<uint8_t> extended_;
  UINT style_ = PS_SOLID;
  int width_ = 1;
  COLORREF color_ = 0;
};

// Pen and brush put into a DC for one drawing, then taken out and deleted.
class TSelectedObjects {
 public:
  explicit TSelectedObjects(HDC dc) : dc_(dc) {}
  ~TSelectedObjects() {
    if (old_pen_) SelectObject(dc_, old_pen_);
    if (old_brush_) SelectObject(dc_, old_brush_);
    if (pen_) DeleteObject(pen_);
    if (brush_) DeleteObject(brush_);
  }
  TSelectedObjects(const TSelectedObjects&) = delete;
  TSelectedObjects& operator=(const TSelectedObjects&) = delete;
  // `pen` (owned) or, when null, the stock null pen.
  void SetPen(HPEN pen) {
    pen_ = pen;
    HGDIOBJ old = SelectObject(dc_, pen ? HGDIOBJ(pen) : GetStockObject(NULL_PEN));
    if (!old_pen_) old_pen_ = old;
  }
  // `brush` (owned) or, when null, the stock hollow brush.
  void SetBrush(HBRUSH brush) {
    brush_ = brush;
    HGDIOBJ old = SelectObject(dc_, brush ? HGDIOBJ(brush) : GetStockObject(NULL_BRUSH));
    if (!old_brush_) old_brush_ = old;
  }
  void SetStockBrush(int stock) {
    HGDIOBJ old = SelectObject(dc_, GetStockObject(stock));
    if (!old_brush_) old_brush_ = old;
  }

 private:
  HDC dc_;
  HGDIOBJ old_pen_ = nullptr, old_brush_ = nullptr;
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
};

// A shape or line to draw: its bounds (the rectangle it is drawn in, before
// the pen's width), whether its brush fills it, and the platform call that
// draws it on a given DC.
struct TShape {
  RECT Bounds;
  bool Filled;
  TScratchDrawing Draw;
};

// Draws the shape in colours that carry alpha. The pen and brush drawn on
// scratches apart when their alphas differ, so each is composed with its own.
BOOL DrawWithAlpha(HDC dc, const RECT& area, const TShape& shape, const TPenInfo& pen, bool pen_visible,
                   const LOGBRUSH& brush, bool hollow) {
  const TColorAlpha pen_color = pen.Color(), brush_color = ColorAlphaOf(brush.lbColor);
  // The shape in its own colours (RGB only), with or without its brush.
  const auto draw_with = [&](bool with_pen, bool with_brush, bool transparent_background) {
    return [&, with_pen, with_brush, transparent_background](HDC d) {
      TSelectedObjects objects(d);
      objects.SetPen(with_pen ? pen.CreateInColor(pen_color.Rgb) : nullptr);
      objects.SetBrush(with_brush ? CreateBrushInColor(brush, brush_color.Rgb) : nullptr);
      SetROP2(d, R2_COPYPEN);
      if (transparent_background) SetBkMode(d, TRANSPARENT);
      return shape.Draw(d);
    };
  };
  if (hollow) return DrawMasked(dc, area, pen_color.Alpha, draw_with(true, false, true));
  if (!pen_visible || pen_color.Alpha == brush_color.Alpha)
    return DrawMasked(dc, area, brush_color.Alpha, draw_with(pen_visible, true, false));
  // The brush's part is what the whole shape covers beyond the pen's.
  TDrawingScratch whole(dc, area), outline(dc, area);
  if (!whole || !outline) return FALSE;
  const BOOL result = whole.DrawMaskedHere(draw_with(true, true, false));
  outline.DrawMaskedHere(draw_with(true, false, false));
  ClearWhereCovered(whole.View(), outline.View());
  whole.DrawOnto(brush_color.Alpha);
  outline.DrawOnto(pen_color.Alpha);
  return result;
}

BOOL DrawShape(HDC dc, const TShape& shape) {
  RECT clip{};
  const int clip_kind = GetClipBox(dc, &clip);
  if (clip_kind == ERROR || clip_kind == NULLREGION) return FALSE;
  const TPenInfo pen(dc);
  LOGBRUSH brush{BS_NULL, 0, 0};
  if (shape.Filled) GetObjectW(GetCurrentObject(dc, OBJ_BRUSH), sizeof brush, &brush);
  const int rop = GetROP2(dc);
  const bool copy_pen = rop == R2_COPYPEN;
  bool hollow = brush.lbStyle == BS_NULL;
  const bool pattern = !hollow && brush.lbStyle != BS_SOLID && brush.lbStyle != BS_HATCHED;
  const uint8_t brush_alpha = pattern ? 255 : ColorAlphaOf(brush.lbColor).Alpha;
  const uint8_t pen_alpha = pen.Color().Alpha;
  bool pen_visible = !pen.Null() && (!copy_pen || pen_alpha != 0);
  if (!pen_visible && !hollow && brush_alpha == 0) {
    // Nothing to show: the shape clears its area to transparent black.
    TSelectedObjects objects(dc);
    objects.SetPen(nullptr);  // a clNone pen has no colour to draw in
    objects.SetStockBrush(BLACK_BRUSH);
    return shape.Draw(dc);
  }
  // A clNone brush or pen draws nothing, whatever the mix mode.
  if (brush_alpha == 0) hollow = true;
  if (pen_alpha == 0) pen_visible = false;
  if (rop == R2_NOP || (hollow && !pen_visible)) return TRUE;

  const int widen = pen.Width();
  const RECT bounds{shape.Bounds.left - widen, shape.Bounds.top - widen, shape.Bounds.right + widen,
                    shape.Bounds.bottom + widen};
  if (copy_pen && (!pen_visible || pen_alpha == 255) && (hollow || (!pattern && brush_alpha == 255))) {
    // Opaque colours: drawn inverted between two inversions of the area.
    InvertArea(dc, bounds);
    BOOL result;
    {
      TSelectedObjects objects(dc);
      objects.SetPen(pen_visible ? pen.CreateInColor(InvertedRgb(pen.Color().Rgb)) : nullptr);
      objects.SetBrush(hollow ? nullptr : CreateBrushInColor(brush, InvertedRgb(ColorAlphaOf(brush.lbColor).Rgb)));
      TInvertedBackground background(dc);
      result = shape.Draw(dc);
    }
    InvertArea(dc, bounds);
    return result;
  }
  RECT area{};
  if (!IntersectRect(&area, &bounds, &clip)) return FALSE;
  if (!copy_pen || pattern) {
    // Mix modes and patterns give colours of their own: the pixels the
    // drawing changed are taken, in the platform's colours (RGB only).
    return DrawComparing(dc, area, [&](HDC d) {
      TSelectedObjects objects(d);
      objects.SetPen(pen_visible ? pen.CreateInColor(pen.Color().Rgb) : nullptr);
      if (hollow) {
        objects.SetBrush(nullptr);
      } else if (!pattern) {
        objects.SetBrush(CreateBrushInColor(brush, ColorAlphaOf(brush.lbColor).Rgb));
      }
      return shape.Draw(d);
    });
  }
  return DrawWithAlpha(dc, area, shape, pen, pen_visible, brush, hollow);
}

RECT Normalized(int left, int top, int right, int bottom) {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// The rectangle of a run of points, including their last pixels.
RECT BoundsOfPoints(const POINT* points, int count) {
  RECT r{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < count; ++i) {
    r.left = std::min(r.left, points[i].x);
    r.top = std::min(r.top, points[i].y);
    r.right = std::max(r.right, points[i].x);
    r.bottom = std::max(r.bottom, points[i].y);
  }
  ++r.right;
  ++r.bottom;
  return r;
}

}  // namespace

BOOL WINAPI RedirectedRectangle(HDC dc, int left, int top, int right, int bottom) {
  const auto platform = Forward<&::Rectangle>(TF::Rectangle);
  if (!IsAlphaPreservingSurface(dc)) return platform(dc, left, top, right, bottom);
  return DrawShape(dc, {Normalized(left, top, right, bottom), true,
                        [&](HDC d) { return platform(d, left, top, right, bottom); }});
}

BOOL WINAPI RedirectedEllipse(HDC dc, int left, int top, int right, int bottom) {
  const auto platform = Forward<&::Ellipse>(TF::Ellipse);
  if (!IsAlphaPreservingSurface(dc)) return platform(dc, left, top, right, bottom);
  return DrawShape(dc, {Normalized(left, top, right, bottom), true,
                        [&](HDC d) { return platform(d, left, top, right, bottom); }});
}

BOOL WINAPI RedirectedRoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
  const auto platform = Forward<&::RoundRect>(TF::RoundRect);
  if (!IsAlphaPreservingSurface(dc)) return platform(dc, left, top, right, bottom, width, height);
  return DrawShape(dc, {Normalized(left, top, right, bottom), true,
                        [&](HDC d) { return platform(d, left, top, right, bottom, width, height); }});
}

BOOL WINAPI RedirectedLineTo(HDC dc, int x, int y) {
  const auto platform = Forward<&::LineTo>(TF::LineTo);
  if (!IsAlphaPreservingSurface(dc)) return platform(dc, x, y);
  POINT ends[2]{};
  GetCurrentPositionEx(dc, &ends[0]);
  ends[1] = {x, y};
  const BOOL result = DrawShape(dc, {BoundsOfPoints(ends, 2), false, [&](HDC d) {
                                       // A scratch starts where the target's line does.
                                       if (d != dc) MoveToEx(d, ends[0].x, ends[0].y, nullptr);
                                       return platform(d, x, y);
                                     }});
  // The line ends where the caller's current position goes, drawn or not.
  MoveToEx(dc, x, y, nullptr);
  return result;
}

BOOL WINAPI RedirectedPolyline(HDC dc, const POINT* points, int count) {
  const auto platform = Forward<&::Polyline>(TF::Polyline);
  if (!points || count < 2 || !IsAlphaPreservingSurface(dc)) return platform(dc, points, count);
  return DrawShape(dc, {BoundsOfPoints(points, count), false, [&](HDC d) { return platform(d, points, count); }});
}
