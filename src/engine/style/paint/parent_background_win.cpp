/*
 * Paints what lies behind a control into a DC, so translucent controls can blend over it. First
 * come the parent's background and paint, then each earlier sibling that overlaps the area and is
 * not hidden by a later opaque control. PaintParentBackground moves the viewport so that the
 * parent's client coordinates line up with the control's DC. When the parent is itself a
 * translucent skinned window, it recurses upward first. Windowed siblings go through
 * PaintWindowedInto, which paints the frame, the background and the client, then recurses into
 * windowed children. TPaintCopyMark flags each control painted this way with csPaintCopy, and
 * TSavedDC restores the DC after each step.
 */
#include "engine/style/paint/parent_background_win.h"

#include <algorithm>
#include <vector>

#include "engine/style/controls/skin_class_of_win.h"
#include "engine/style/paint/paint_buffers_win.h"
#include "vcl/canvas.h"
#include "vcl/colors.h"
#include "vcl/control_access.h"
#include "vcl/handle_owners.h"
#include "vcl/std_controls.h"
#include "vcl/win_control.h"
#include "vcl/win_geometry.h"

namespace {

bool Shown(const TControl& c) {
  if (c.Visible()) return true;
  // At design time a hidden control still counts as shown unless it has csNoDesignVisible.
  return c.ComponentState().Contains(csDesigning) && !c.ControlStyle().Contains(csNoDesignVisible);
}

bool Contains(const TRect& outer, const TRect& inner) {
  // Shared edges count as contained.
  return outer.Left <= inner.Left && outer.Top <= inner.Top && outer.Right >= inner.Right &&
         outer.Bottom >= inner.Bottom;
}

// A window shaped by a region that has a box of its own.
bool HasWindowRegion(TWinControl& window) {
  if (!window.HandleAllocated()) return false;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  const int kind = GetWindowRgn(window.Handle(), region);
  DeleteObject(region);
  // GetWindowRgn returns ERROR (0) for a window without a region, so only a simple or complex
  // region counts.
  return kind > NULLREGION;
}

// Whether a control listed after `index` and before `stop` hides all of
// `area`: shown, opaque, not a translucent skinned window, and windowless
// or a window with a region of its own.
bool CoveredByLater(const std::vector<TControl*>& list, size_t index, const TControl* stop, const TRect& area) {
  // The scan stops at `stop`, so that control and those after it never count as covering.
  for (size_t i = index + 1; i < list.size() && list[i] != stop; ++i) {
    TControl* c = list[i];
    if (!Shown(*c) || IsTransparentSkinnedWindow(c) || !c->ControlStyle().Contains(csOpaque)) continue;
    auto* windowed = ObjectAs<TWinControl>(c);
    // A windowed control without a region of its own never counts as covering.
    if (windowed && !HasWindowRegion(*windowed)) continue;
    if (Contains(c->BoundsRect(), area)) return true;
  }
  return false;
}

bool SkippedAtDesign(const TControl& c) {
  return c.ComponentState().Contains(csDesigning) && c.ControlStyle().Contains(csDisplayDragImage) &&
         c.ControlStyle().Contains(csMenuEvents);
}

// Adds csPaintCopy to a control's state for its lifetime, unless it was
// there already.
class TPaintCopyMark {
 public:
  explicit TPaintCopyMark(TControl& control)
      : control_(control), added_(!control.ControlState().Contains(csPaintCopy)) {
    if (added_) control_.SetControlState(control_.ControlState() + TControlState{csPaintCopy});
  }
  ~TPaintCopyMark() {
    if (added_) control_.SetControlState(control_.ControlState() - TControlState{csPaintCopy});
  }
  TPaintCopyMark(const TPaintCopyMark&) = delete;
  TPaintCopyMark& operator=(const TPaintCopyMark&) = delete;

 private:
  TControl& control_;
  bool added_;
};

// Whether a brush of this colour fills anything.
bool OpaqueBrush(TColor color) {
  if (color == clNone) return false;
  if (color == clDefault) return true;
  const uint32_t rgb = static_cast<uint32_t>(ColorToRGB(color));
  // Values up to 0xFFFFFF fill; above that, only a top byte of 0xFF does, so 0x80FF0000 does not
  // fill.
  return rgb <= 0xFFFFFF || (rgb >> 24) == 0xFF;
}

}  // namespace

void PaintParentBackground(TControl& control, TCanvas* canvas, HDC dc, int32_t x, int32_t y) {
  TWinControl* parent = control.Parent();
  if (!parent) return;
  struct TCanvasLock {
    TCanvas* canvas;
    explicit TCanvasLock(TCanvas* c) : canvas(c) {
      if (canvas) canvas->Lock();
    }
    ~TCanvasLock() {
      if (canvas) canvas->Unlock();
    }
  } lock{canvas};
  // The parent carries csPaintCopy for the whole routine.
  TPaintCopyMark parent_mark(*parent);
  // A canvas's handle replaces `dc`.
  if (canvas) dc = canvas->Handle();
  if (!dc) return;

  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  const TPoint client_origin = control.ClientOrigin();
  const TPoint corner = parent->ClientToScreen({control.Left(), control.Top()});
  RECT clip{};
  const int kind = GetClipBox(dc, &clip);
  // An error or an empty clip means the whole control.
  if (kind == ERROR || kind == NULLREGION) clip = {0, 0, control.Width(), control.Height()};
  // Adds the frame offset: with a 2-pixel border, the client origin lies 2 pixels past the outer
  // corner, so x grows by 2.
  x += client_origin.X - corner.X;
  y += client_origin.Y - corner.Y;
  // The area is in the parent's client coordinates, cut to the clip box's size.
  const TRect area = Bounds(control.Left() + x + clip.left, control.Top() + y + clip.top,
                            std::min(control.Width() - x, int32_t(clip.right - clip.left)),
                            std::min(control.Height() - y, int32_t(clip.bottom - clip.top)));
  // Shifts the viewport so that the parent's client point (Left + x, Top + y) lands on the DC's
  // origin.
  origin.x -= control.Left() + x;
  origin.y -= control.Top() + y;
  {
    TSavedDC saved(dc);
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    if (IsTransparentSkinnedWindow(parent)) {
      // Zero offsets and no canvas; the same DC is reused, now in the parent's coordinates.
      PaintParentBackground(*parent, nullptr, dc, 0, 0);
    } else {
      // WParam and LParam are both the DC; TRdLayerForm::WMEraseBkgnd clears to black only for
      // this pair.
      parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
    }
    // The parent's own paint goes on top of its background.
    TControlAccess::PaintWindow(*parent, dc);
  }

  std::vector<TControl*> siblings;
  for (int32_t i = 0; i < parent->ControlCount(); ++i) siblings.push_back(parent->Controls(i));
  // Only siblings listed before the control are painted.
  for (size_t i = 0; i < siblings.size() && siblings[i] != &control; ++i) {
    TControl* c = siblings[i];
    if (!c || control.Owner() == c) continue;
    if (c->ControlState().Contains(csCreating) || c->ControlState().Contains(csDesignerHide)) continue;
    if (RectIntersection(c->BoundsRect(), area).IsEmpty() || !Shown(*c)) continue;
    // Buttons are never painted behind a control, and neither are siblings fully hidden by a later
    // one before the control.
    if (ObjectAs<TCustomButton>(c) || CoveredByLater(siblings, i, &control, area)) continue;
    auto* windowed = ObjectAs<TWinControl>(c);
    if (windowed && (SkippedAtDesign(*c) || !windowed->HandleAllocated())) continue;
    TPaintCopyMark mark(*c);
    TSavedDC saved(dc);
    SetViewportOrgEx(dc, c->Left() + origin.x, c->Top() + origin.y, nullptr);
    // An empty clip skips the sibling, and the saved DC and the mark are undone.
    if (IntersectClipRect(dc, 0, 0, c->Width(), c->Height()) == NULLREGION) continue;
    if (windowed) {
      // Painting stops at the control, is limited to the area and uses the parent's coordinates.
      PaintWindowedInto(*windowed, dc, 0, 0, &control, &area, *parent);
    } else {
      c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    }
  }
}

void PaintWindowedInto(TWinControl& control, HDC dc, int32_t dx, int32_t dy, const TControl* stop,
                       const TRect* area, const TWinControl& coordinate_parent) {
  if (!control.HandleAllocated()) return;
  HWND window = control.Handle();
  RECT bounds{};
  if (!GetWindowRect(window, &bounds)) return;
  RECT client{};
  ::GetClientRect(window, &client);
  POINT client_corner{0, 0};
  ::ClientToScreen(window, &client_corner);
  // The client area's place inside the window.
  const int32_t frame_left = client_corner.x - bounds.left;
  const int32_t frame_top = client_corner.y - bounds.top;
  const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;

  RECT box{0, 0, width, height};
  {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(window, region);
    // A region's box replaces the whole-window box; ERROR (no region) keeps the whole window, and
    // an empty region paints nothing.
    if (kind != ERROR) GetRgnBox(region, &box);
    DeleteObject(region);
    if (kind == NULLREGION) return;
  }
  TPaintCopyMark mark(control);
  TSavedDC saved(dc);
  // The control's window point (0,0) lands at (dx,dy) in the DC.
  OffsetWindowOrgEx(dc, -dx, -dy, nullptr);
  if (IntersectClipRect(dc, box.left, box.top, box.right, box.bottom) == NULLREGION) return;
  const RECT client_in_window{frame_left, frame_top, frame_left + client.right, frame_top + client.bottom};
  // Only a window whose client area differs from the whole window has a frame to paint.
  if (frame_left != 0 || frame_top != 0 || client.right != width || client.bottom != height) {
    {
      TSavedDC frame(dc);
      // The frame is painted with the client area clipped out: a brush fill when the brush fills
      // anything, then WM_PRINT for the non-client part.
      if (ExcludeClipRect(dc, client_in_window.left, client_in_window.top, client_in_window.right,
                          client_in_window.bottom) != NULLREGION) {
        if (OpaqueBrush(control.Brush().Color())) {
          const RECT whole{0, 0, width, height};
          FillRect(dc, &whole, control.Brush().Handle());
        }
        control.Perform(WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT);
      }
    }
    // From here on, the origin is the client corner and drawing is clipped to the client area.
    OffsetWindowOrgEx(dc, -frame_left, -frame_top, nullptr);
    if (IntersectClipRect(dc, 0, 0, client.right, client.bottom) == NULLREGION) return;
  }
  // The erase carries LParam 0, so a TRdLayerForm does not clear here.
  control.Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  control.Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);

  std::vector<TControl*> children;
  for (int32_t i = 0; i < control.ControlCount(); ++i) {
    // Only windowed children are recursed into here.
    if (ObjectAs<TWinControl>(control.Controls(i))) children.push_back(control.Controls(i));
  }
  for (size_t i = 0; i < children.size(); ++i) {
    auto& child = static_cast<TWinControl&>(*children[i]);
    if (child.ControlState().Contains(csCreating) || child.ControlState().Contains(csDesignerHide)) continue;
    if (!Shown(child) || SkippedAtDesign(child)) continue;
    // The child's place is in coordinate_parent's client coordinates, the same space as `area`.
    const TPoint corner = coordinate_parent.ScreenToClient(child.ClientToScreen({0, 0}));
    TRect child_area = Bounds(corner.X, corner.Y, child.Width(), child.Height());
    if (area) {
      child_area = RectIntersection(child_area, *area);
      if (child_area.IsEmpty()) continue;
    }
    if (CoveredByLater(children, i, stop, child_area)) continue;
    // The child's Left and Top are added to the current client origin, which the saved DC keeps
    // for this level.
    PaintWindowedInto(child, dc, child.Left(), child.Top(), stop, area, coordinate_parent);
  }
}
