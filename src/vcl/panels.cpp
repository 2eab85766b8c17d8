/*
 * Provides two container controls, a panel and a group box, that paint themselves through the
 * TCustomControl Paint path and register their published properties for streaming. Both share one
 * control style and one erase routine. With ParentBackground on, erasing draws the parent's own
 * background and painting under the container's rectangle into the container's device context.
 * Paint then adds only the frame and caption on top. The panel also limits repaints after a
 * resize: its window class drops the redraw-on-resize styles, so WMWindowPosChanged chooses what
 * to invalidate.
 */
#include "vcl/panels.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>

#include "vcl/control_text.h"
#include "vcl/handle_owners.h"
#include "vcl/published_props.h"
#include "vcl/win_geometry.h"

// The Default values given for the panel's own properties match the field initializers in
// panels.h. DoubleBuffered is stored only while ParentDoubleBuffered is off, because otherwise its
// value comes from the parent.
RD_DEFINE_CLASS(TCustomPanel)
RD_DEFINE_CLASS(TPanel,
                RD_ENABLED_VISIBLE_PROPS(TPanel), RD_COLOR_PROPS(TPanel, false), RD_FONT_PROPS(TPanel),
                RD_WINDOWED_PROPS(TPanel), RD_MOUSE_EVENT_PROPS(TPanel),
                Prop(u"Caption", &TPanel::Caption, &TPanel::SetCaption),
                Prop(u"TabStop", &TPanel::TabStop, &TPanel::SetTabStop).Default(false),
                Prop(u"Alignment", &TPanel::Alignment, &TPanel::SetAlignment).Default(taCenter),
                Prop(u"VerticalAlignment", &TPanel::VerticalAlignment, &TPanel::SetVerticalAlignment)
                    .Default(taVerticalCenter),
                Prop(u"BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner).Default(bvNone),
                Prop(u"BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter).Default(bvRaised),
                Prop(u"BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth).Default(1),
                Prop(u"FullRepaint", &TPanel::FullRepaint, &TPanel::SetFullRepaint).Default(true),
                Prop(u"ParentBackground", &TPanel::ParentBackground, &TPanel::SetParentBackground).Default(true),
                Prop(u"ShowCaption", &TPanel::ShowCaption, &TPanel::SetShowCaption).Default(true),
                Prop(u"DoubleBuffered", &TPanel::DoubleBuffered, &TPanel::SetDoubleBuffered)
                    .Stored([](const TPanel& c) { return !c.ParentDoubleBuffered(); }),
                Prop(u"ParentDoubleBuffered", &TPanel::ParentDoubleBuffered, &TPanel::SetParentDoubleBuffered)
                    .Default(true))
RD_DEFINE_CLASS(TCustomGroupBox)
RD_DEFINE_CLASS(TGroupBox,
                RD_ENABLED_VISIBLE_PROPS(TGroupBox), RD_COLOR_PROPS(TGroupBox, true), RD_FONT_PROPS(TGroupBox),
                RD_WINDOWED_PROPS(TGroupBox), RD_MOUSE_EVENT_PROPS(TGroupBox),
                Prop(u"Caption", &TGroupBox::Caption, &TGroupBox::SetCaption),
                Prop(u"TabStop", &TGroupBox::TabStop, &TGroupBox::SetTabStop).Default(false),
                Prop(u"ParentBackground", &TGroupBox::ParentBackground, &TGroupBox::SetParentBackground)
                    .Default(true))

namespace {

// Shared by the panel and the group box: they take child controls, capture the mouse, get clicks
// and double clicks, and may show the parent's background.
constexpr TControlStyle kContainerStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                                        csDoubleClicks,    csReplicatable, csParentBackground};

// The parent's background and the windowless controls under this control,
// drawn into `dc` (which holds this control's client coordinates), as if
// this control were not there.
void PaintParentBackground(TWinControl& control, HDC dc) {
  TWinControl* parent = control.Parent();
  // With no parent window, or one without a handle, nothing is drawn and the DC is left as the
  // caller passed it.
  if (!parent || !parent->HandleAllocated()) return;
  // Restores the DC's window origin after the parent has drawn, so the caller keeps its own
  // coordinates.
  TSavedDC saved(dc);
  // Shifts the origin by the control's position so that the parent's coordinates land on this
  // control's client area. For example, with the control at (10, 20), the parent's point (10, 20)
  // becomes (0, 0) in `dc`.
  OffsetWindowOrgEx(dc, control.Left(), control.Top(), nullptr);
  // WParam equals LParam here, so a double-buffered container parent treats this as a buffer erase
  // and really paints instead of skipping.
  parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
  parent->Perform(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
}

// The erase of a container: the parent's background with ParentBackground
// on, the control's colour otherwise. A double-buffered control erases in
// its buffer only (WParam equal to LParam), as every windowed control does.
template <class Erase>
void EraseContainer(TWinControl& control, TMessage& message, Erase fill) {
  if (!control.ParentBackground()) {
    fill();
    return;
  }
  // With ParentBackground on, the background is reported as erased even when nothing is drawn
  // below, so the default handler does not fill it with a brush.
  message.Result = 1;
  // A system erase, whose LParam differs from WParam, is skipped for a double-buffered control.
  // The parent's background is drawn only in the buffer erase, which avoids drawing it twice on
  // screen.
  if (control.DoubleBuffered() && message.WParam != static_cast<WPARAM>(message.LParam)) return;
  PaintParentBackground(control, reinterpret_cast<HDC>(message.WParam));
}

// A bevel: `top_left` along the top and left edges, `bottom_right` along
// the others, `width` pixels deep; `rect` shrinks by the width.
void Frame3D(TCanvas& canvas, TRect& rect, TColor top_left, TColor bottom_right, int32_t width) {
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetStyle(psSolid);
  // Draws at most `width` rings, one pixel each, and stops early once the rect has collapsed.
  for (int32_t i = 0; i < width && !rect.IsEmpty(); ++i) {
    // Right and Bottom are exclusive, so the last pixel column and row are one less.
    const int32_t right = rect.Right - 1;
    const int32_t bottom = rect.Bottom - 1;
    canvas.Pen().SetColor(top_left);
    const TPoint upper[] = {{rect.Left, bottom}, {rect.Left, rect.Top}, {right, rect.Top}};
    canvas.Polyline(upper);
    canvas.Pen().SetColor(bottom_right);
    const TPoint lower[] = {{right, rect.Top}, {right, bottom}, {rect.Left - 1, bottom}};
    canvas.Polyline(lower);
    // Each ring moves every edge in by one pixel. For example, width 2 on (0,0,100,50) leaves
    // (2,2,98,48).
    rect = Rect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1);
  }
}

// bvNone leaves `rect` as it is. bvSpace draws both sides in the face colour, yet still takes its
// width from `rect`.
void DrawBevel(TCanvas& canvas, TRect& rect, TBevelCut cut, int32_t width) {
  switch (cut) {
    case bvNone: break;
    case bvLowered: Frame3D(canvas, rect, clBtnShadow, clBtnHighlight, width); break;
    case bvRaised: Frame3D(canvas, rect, clBtnHighlight, clBtnShadow, width); break;
    case bvSpace: Frame3D(canvas, rect, clBtnFace, clBtnFace, width); break;
  }
}

}  // namespace

// ---- TCustomPanel

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(kContainerStyle);
  // The default size of a new panel is 185 by 41 pixels.
  SetBounds(0, 0, 185, 41);
  SetParentColor(false);
  SetColor(clBtnFace);
}

// The whole panel is repainted on resizing only when FullRepaint says so.
void TCustomPanel::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // Without these styles, the system no longer invalidates the whole window on every resize.
  // WMWindowPosChanged decides instead how much to repaint.
  params.WindowClass.style &= ~static_cast<UINT>(CS_HREDRAW | CS_VREDRAW);
}

// Each setter here returns at once for an unchanged value and otherwise repaints the whole panel.
void TCustomPanel::SetBevelOuter(TBevelCut value) {
  if (value == bevel_outer_) return;
  bevel_outer_ = value;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
  if (value == bevel_inner_) return;
  bevel_inner_ = value;
  Invalidate();
}

void TCustomPanel::SetBevelWidth(int32_t value) {
  // Widths below 1 are clamped, so 0 or -3 both become 1.
  value = std::max(value, 1);
  if (value == bevel_width_) return;
  bevel_width_ = value;
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  Invalidate();
}

void TCustomPanel::SetVerticalAlignment(TVerticalAlignment value) {
  if (value == vertical_alignment_) return;
  vertical_alignment_ = value;
  Invalidate();
}

void TCustomPanel::SetShowCaption(bool value) {
  if (value == show_caption_) return;
  show_caption_ = value;
  Invalidate();
}

int32_t TCustomPanel::BevelPixels() const {
  // Each bevel that is present counts once. For example, a raised outer bevel and a lowered inner
  // bevel of width 2 give 4 pixels, and the outer bevel alone gives 2.
  return (bevel_outer_ != bvNone ? bevel_width_ : 0) + (bevel_inner_ != bvNone ? bevel_width_ : 0);
}

void TCustomPanel::WMEraseBkgnd(TMessage& message) {
  EraseContainer(*this, message, [&] { TCustomControl::WMEraseBkgnd(message); });
}

void TCustomPanel::WMWindowPosChanged(TMessage& message) {
  // The pointer is null when a windowless control sends the message to itself. No repaint is
  // chosen in that case.
  const WINDOWPOS* pos = TWMWindowPosMsg{message}.WindowPos();
  // Width() and Height() are read before the inherited handler, which is called last, processes
  // the new position. A difference from cx or cy therefore means the size is changing.
  if (pos && HandleAllocated() && !(pos->flags & SWP_NOSIZE) && (pos->cx != Width() || pos->cy != Height())) {
    // A caption is placed by its alignment, so a size change can move it anywhere and the whole
    // panel is invalidated.
    if (full_repaint_ || (show_caption_ && !GetText().empty())) {
      Invalidate();
    } else if (const int32_t bevel = BevelPixels(); bevel > 0) {
      // The old right and bottom bevels now lie inside: repaint them.
      if (pos->cx != Width()) {
        // The strip covers the bevel pixels plus one column. For example, with Width() 100 and
        // bevel 2, it spans x from 97 to 100.
        const RECT strip{Width() - bevel - 1, 0, Width(), Height()};
        InvalidateRect(Handle(), &strip, TRUE);
      }
      if (pos->cy != Height()) {
        const RECT strip{0, Height() - bevel - 1, Width(), Height()};
        InvalidateRect(Handle(), &strip, TRUE);
      }
    }
  }
  TCustomControl::WMWindowPosChanged(message);
}

void TCustomPanel::Paint() {
  TCanvas& canvas = Canvas();
  TRect rect = ClientRect();
  // The outer bevel is drawn first. Each call shrinks `rect`, so the inner bevel sits inside the
  // outer one and the caption inside both.
  DrawBevel(canvas, rect, bevel_outer_, bevel_width_);
  DrawBevel(canvas, rect, bevel_inner_, bevel_width_);
  // Only the area inside the bevels is filled. With ParentBackground on, the erase has already
  // painted the parent's background there.
  if (!ParentBackground()) {
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(rect);
  }
  const String caption = GetText();
  if (!show_caption_ || caption.empty()) return;
  // Both tables are indexed by the enum value, so their entry order has to follow the order in
  // which TAlignment and TVerticalAlignment are declared.
  static constexpr uint32_t kHorizontal[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  static constexpr uint32_t kVertical[] = {DT_TOP, DT_BOTTOM, DT_VCENTER};
  canvas.SetFont(Font());
  // DT_VCENTER takes effect only together with DT_SINGLELINE, so the caption is always drawn as a
  // single line.
  DrawControlText(canvas, rect, caption,
              DT_SINGLELINE | DT_EXPANDTABS | kHorizontal[alignment_] | kVertical[vertical_alignment_], Enabled());
}

// ---- TCustomGroupBox

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
  SetControlStyle(kContainerStyle);
  // The default size of a new group box is 185 by 105 pixels.
  SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::WMEraseBkgnd(TMessage& message) {
  EraseContainer(*this, message, [&] { TCustomControl::WMEraseBkgnd(message); });
}

void TCustomGroupBox::Paint() {
  TCanvas& canvas = Canvas();
  canvas.SetFont(Font());
  const String caption = GetText();
  // The height of one line of the font sets both where the frame starts and how tall the caption
  // gap is, even when there is no caption.
  const int32_t text_height = canvas.TextHeight(u"0");
  const TRect client = ClientRect();
  if (!ParentBackground()) {
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(client);
  }
  TRect caption_rect;
  if (!caption.empty()) {
    caption_rect = Rect(8, 0, 0, text_height);
    // DT_CALCRECT only measures the text, starting at x = 8. Right becomes 8 plus the caption's
    // width.
    canvas.TextRect(caption_rect, caption, DT_SINGLELINE | DT_CALCRECT);
    // The gap runs from x = 6 to two pixels past the text and is clamped to the client width. For
    // example, a caption 40 pixels wide gives a gap from 6 to 50.
    caption_rect = Rect(6, 0, std::min(caption_rect.Right + 2, client.Right), text_height);
  }
  HDC dc = canvas.Handle();
  // The top edge sits one pixel above half the text height. For example, text 16 pixels high puts
  // it at y = 7, through the middle of the caption.
  RECT frame = ToWinRect(Rect(0, text_height / 2 - 1, client.Right, client.Bottom));
  {
    // The clip exclusion below is undone when this block ends, so the caption text drawn
    // afterwards is not clipped away.
    TSavedDC saved(dc);
    if (!caption.empty()) {
      ExcludeClipRect(dc, caption_rect.Left, caption_rect.Top, caption_rect.Right, caption_rect.Bottom);
    }
    // Theme data is opened on each paint and closed right after use. Without a handle, or when
    // OpenThemeData returns null, the etched edge is drawn instead.
    HTHEME theme = HandleAllocated() ? OpenThemeData(Handle(), L"BUTTON") : nullptr;
    if (theme) {
      DrawThemeBackground(theme, dc, BP_GROUPBOX, Enabled() ? GBS_NORMAL : GBS_DISABLED, &frame, nullptr);
      CloseThemeData(theme);
    } else {
      DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    }
  }
  if (!caption.empty()) {
    canvas.Refresh();
    DrawControlText(canvas, Rect(8, 0, caption_rect.Right, text_height), caption, DT_SINGLELINE | DT_LEFT, Enabled());
  }
}
