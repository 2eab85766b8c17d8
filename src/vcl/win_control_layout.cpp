// TWinControl's part of the layout: aligning and anchoring the children,
// padding and the border frame, auto size from the children, the design
// size, and scaling a tree of controls.
#include "vcl/win_control.h"

#include <algorithm>

#include "rtl/reader.h"
#include "rtl/writer.h"
#include "vcl/control_access.h"
#include "vcl/replaceable.h"

namespace {

// DisableAlign for a scope; EnableAlign on every way out.
class TAlignDisabled {
 public:
  // Pairs DisableAlign with the destructor's EnableAlign, so even an exception leaving the scope
  // lowers align_level_ and lets a pending Realign run.
  explicit TAlignDisabled(TWinControl& control) : control_(control) { control.DisableAlign(); }
  ~TAlignDisabled() { control_.EnableAlign(); }
  TAlignDisabled(const TAlignDisabled&) = delete;
  TAlignDisabled& operator=(const TAlignDisabled&) = delete;

 private:
  TWinControl& control_;
};

// At run time a hidden control takes no room and adds nothing to auto size. At design time it
// still counts, unless its style holds csNoDesignVisible.
bool DesignVisible(const TControl& control) {
  return control.Visible() || (control.ComponentState().Contains(csDesigning) &&
                               !control.ControlStyle().Contains(csNoDesignVisible));
}

}  // namespace

// ---- Alignment

void TWinControl::EnableAlign() {
  // An unmatched EnableAlign is ignored, so the level never goes negative. Only the call that
  // brings it to zero realigns, and only if AlignControl was called meanwhile.
  if (align_level_ == 0) return;
  if (--align_level_ == 0 && ControlState().Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::AlignControl(TControl* control) {
  if (ComponentState().Contains(csDestroying)) return;
  // While disabled, the request is only recorded. The later Realign passes null, so which child
  // asked is dropped.
  if (align_level_ != 0) {
    SetControlState(ControlState() + TControlState{csAlignmentNeeded});
    return;
  }
  {
    TAlignDisabled disabled(*this);
    // Declared after `disabled`, so it is destroyed first. It clears csAlignmentNeeded, including
    // any set by children moved during this pass, before EnableAlign checks that flag. This keeps
    // the pass from triggering itself again.
    struct Aligning {
      TWinControl& control;
      ~Aligning() {
        control.SetControlState(control.ControlState() - TControlState{csAligning, csAlignmentNeeded});
      }
    } aligning{*this};
    SetControlState(ControlState() + TControlState{csAligning});
    TRect rect = GetClientRect();
    AlignControls(control, rect);
  }
  // After the children found their places (and outside the alignment, so
  // that a new size aligns them again).
  if (AutoSize()) AdjustSize();
}

void TWinControl::AlignControls(TControl* control, TRect& rect) {
  AdjustClientRect(rect);
  bool work = false;
  // If every child is unaligned and anchored left and top, nothing can move, so the pass ends
  // here.
  for (int32_t i = ControlCount() - 1; i >= 0 && !work; --i) {
    const TControl* child = Controls(i);
    work = child->Align() != alNone || child->Anchors() != TAnchors{akLeft, akTop};
  }
  if (!work) return;
  // A control that asked but is no longer a child is not put first in any group.
  if (control && control->Parent() != this) control = nullptr;
  std::vector<TControl*> list;
  // The rect shrinks from group to group. Top and bottom bars span the full width, left and right
  // ones share what they leave, and alClient gets the rest. alNone only re-anchors. `list` is
  // reused between groups.
  for (const TAlign align : {alTop, alBottom, alLeft, alRight, alClient, alCustom, alNone}) {
    AlignGroup(align, control, rect, list);
  }
}

void TWinControl::AlignGroup(TAlign align, TControl* first, TRect& rect, std::vector<TControl*>& list) {
  auto takes = [&](const TControl* child) {
    // Anchored children are taken even when hidden, so their positions keep following the parent.
    // Aligned ones need DesignVisible.
    return child->Align() == align && (align == alNone || DesignVisible(*child));
  };
  list.clear();
  if (first && takes(first)) list.push_back(first);
  for (int32_t i = 0; i < ControlCount(); ++i) {
    TControl* child = Controls(i);
    if (child == first || !takes(child)) continue;
    // The one that asked is in the list first, so it wins a tie: a bar
    // moved onto another one's place goes before it.
    auto at = list.begin();
    while (at != list.end() && !InsertBefore(child, *at, align)) ++at;
    // Keeps the list sorted by InsertBefore. A child goes before the first entry it precedes,
    // otherwise to the end.
    list.insert(at, child);
  }
  for (size_t i = 0; i < list.size(); ++i) {
    // `info` points into the shared list, so a custom handler can look at the controls before and
    // after this one.
    const TAlignInfo info{&list, static_cast<int32_t>(i), align};
    PositionControl(list[i], align, info, rect);
  }
}

bool TWinControl::InsertBefore(TControl* first, TControl* second, TAlign align) {
  const TRect a = first->MarginBounds();
  const TRect b = second->MarginBounds();
  switch (align) {
    case alTop: return a.Top < b.Top;
    // Bottom and right bars are placed from the far edge inward, so a larger Bottom or Right goes
    // first. alClient and alNone return false and keep the list order.
    case alBottom: return a.Bottom >= b.Bottom;
    case alLeft: return a.Left < b.Left;
    case alRight: return a.Right >= b.Right;
    case alCustom: return CustomAlignInsertBefore(first, second);
    default: return false;
  }
}

bool TWinControl::CustomAlignInsertBefore(TControl* first, TControl* second) {
  // Starts false. Only a handler that sets it puts `first` ahead.
  bool before = false;
  OnAlignInsertBefore(this, first, second, before);
  return before;
}

void TWinControl::CustomAlignPosition(TControl* control, int32_t& left, int32_t& top, int32_t& width,
                                      int32_t& height, TRect& align_rect, const TAlignInfo& info) {
  OnAlignPosition(this, control, left, top, width, height, align_rect, info);
}

TPoint TWinControl::AnchorArea() const {
  const TPoint size = ClientRect().BottomRight();
  // For example, a 200x100 client with Horizontal() 10 and Vertical() 10 gives (190, 90).
  return {size.X - padding_->Horizontal(), size.Y - padding_->Vertical()};
}

void TWinControl::UpdateControlOriginalParentSize(TControl* control, TPoint& size) {
  // While this control is being read, a run-time child's anchors measure against the streamed
  // design size. A zero design size falls back to the current area.
  if (ComponentState().Contains(csReading) && !control->ComponentState().Contains(csDesigning) &&
      design_size_ != TPoint{}) {
    size = {design_size_.X - padding_->Horizontal(), design_size_.Y - padding_->Vertical()};
  } else {
    size = AnchorArea();
  }
}

// Moves an anchored control as the client size changed since its anchor
// rules were taken: an edge anchored alone keeps its distance to that side,
// both edges stretch the control, neither keeps its centre in proportion.
void TWinControl::AnchorControl(TControl* control) {
  // During scaling, anchored children keep the bounds scaling gave them. Their rules are taken
  // again afterwards by UpdateAnchorRulesOfTree.
  if (Scaling()) return;
  const TPoint original = control->OriginalParentSize();
  const TPoint rules = control->AnchorRules();
  const TPoint now = AnchorArea();
  const TAnchors anchors = control->Anchors();
  int32_t left = control->Left();
  int32_t top = control->Top();
  int32_t width = control->Width();
  int32_t height = control->Height();
  auto place = [](bool near_edge, bool far_edge, int32_t original, int32_t rule, int32_t now, int32_t& pos,
                  int32_t& size) {
    // No original size means no rules yet; this also avoids dividing by zero below.
    if (original == 0) return;
    if (far_edge) {
      if (near_edge) {
        // For example, original 300, rule 250, now 400: with both edges the size becomes 350, and
        // with the far edge alone the position becomes 350. The near edge alone changes nothing.
        size = now - (original - rule);
      } else {
        pos = now - (original - rule);
      }
    } else if (!near_edge) {
      // The rule is the centre here. For example, rule 150, original 300, now 400 and size 40 give
      // 200 - 20 = 180.
      pos = MulDiv(rule, now, original) - size / 2;
    }
  };
  place(anchors.Contains(akLeft), anchors.Contains(akRight), original.X, rules.X, now.X, left, width);
  place(anchors.Contains(akTop), anchors.Contains(akBottom), original.Y, rules.Y, now.Y, top, height);
  SetBoundsByLayout(*control, left, top, width, height);
}

void TWinControl::PositionControl(TControl* control, TAlign align, const TAlignInfo& info, TRect& rect) {
  // An aligned control is anchored first when its anchors differ from what the alignment implies.
  // For alTop, for example, the height used below is the one its anchors just gave.
  if (align == alNone || control->Anchors() != AnchorAlign(align)) AnchorControl(control);
  if (align == alNone) return;
  const bool margins = control->AlignWithMargins();
  const int32_t ml = margins ? control->Margins()->Left() : 0;
  const int32_t mt = margins ? control->Margins()->Top() : 0;
  const int32_t mr = margins ? control->Margins()->Right() : 0;
  const int32_t mb = margins ? control->Margins()->Bottom() : 0;
  // Where no room is left the control gets none (never a negative size).
  int32_t width = align == alLeft || align == alRight || align == alCustom
                      ? control->Width()
                      : std::max(rect.Width() - ml - mr, 0);
  int32_t height = align == alTop || align == alBottom || align == alCustom
                       ? control->Height()
                       : std::max(rect.Height() - mt - mb, 0);
  int32_t left = rect.Left + ml;
  int32_t top = rect.Top + mt;
  switch (align) {
    case alBottom: top = rect.Bottom - mb - height; break;
    case alRight: left = rect.Right - mr - width; break;
    case alCustom:
      left = control->Left();
      top = control->Top();
      // The handler starts from the control's current place and size, and may change them and
      // `align_rect`.
      CustomAlignPosition(control, left, top, width, height, rect, info);
      break;
    default: break;
  }
  SetBoundsByLayout(*control, left, top, width, height);
  // A control that keeps another size (constraints, auto size) takes what
  // it kept, and one aligned to the far_edge side stays against it.
  if (align == alBottom && control->Height() != height) {
    // For example, rect.Bottom 300 and mb 4: a control asked for 50 but kept 40 moves from top 246
    // to 256.
    SetBoundsByLayout(*control, control->Left(), rect.Bottom - mb - control->Height(), control->Width(),
                      control->Height());
  } else if (align == alRight && control->Width() != width) {
    SetBoundsByLayout(*control, rect.Right - mr - control->Width(), control->Top(), control->Width(),
                      control->Height());
  }
  // The band used, margins included, is taken off the rect. For example, alTop height 30 with
  // margins 2 and 3 raises rect.Top by 35. alClient and alCustom take nothing.
  switch (align) {
    case alTop: rect.Top += mt + control->Height() + mb; break;
    case alBottom: rect.Bottom -= mt + control->Height() + mb; break;
    case alLeft: rect.Left += ml + control->Width() + mr; break;
    case alRight: rect.Right -= ml + control->Width() + mr; break;
    default: break;
  }
}

void TWinControl::AdjustClientRect(TRect& rect) { rect = padding_->Shrink(rect); }

void TWinControl::PaddingChanged(TObject*) { Realign(); }

// ---- Border frame

void TWinControl::SetBorderWidth(int32_t value) {
  // Negative widths become 0.
  value = std::max(value, 0);
  if (value == border_width_) return;
  border_width_ = value;
  if (HandleAllocated()) {
    // SWP_FRAMECHANGED makes the window compute its client area again through WMNCCalcSize,
    // without moving or resizing it.
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The client area changed size, so the children are placed again.
  Realign();
}

void TWinControl::WMNCCalcSize(TMessage& message) {
  DefaultHandler(message);
  if (border_width_ == 0 || !message.LParam) return;
  // Both forms of the message start with the new window rectangle.
  RECT& client = *reinterpret_cast<RECT*>(message.LParam);
  client.left += border_width_;
  client.top += border_width_;
  // The rectangle never inverts. For example, a 10-wide rect with border 8 gives left 8 and right
  // 8.
  client.right = std::max(client.right - border_width_, client.left);
  client.bottom = std::max(client.bottom - border_width_, client.top);
}

void TWinControl::WMNCPaint(TMessage& message) {
  DefaultHandler(message);
  if (border_width_ == 0 || !HandleAllocated()) return;
  HWND window = Handle();
  HDC dc = GetWindowDC(window);
  if (!dc) return;
  // The frame is the part of the window outside the client area.
  RECT window_rect{};
  GetWindowRect(window, &window_rect);
  POINT client_origin{0, 0};
  ::ClientToScreen(window, &client_origin);
  RECT client{};
  ::GetClientRect(window, &client);
  // GetWindowDC measures from the window's top-left, so the client rectangle is moved into those
  // coordinates.
  OffsetRect(&client, client_origin.x - window_rect.left, client_origin.y - window_rect.top);
  const RECT frame{client.left - border_width_, client.top - border_width_, client.right + border_width_,
                   client.bottom + border_width_};
  // Only the ring between client and frame is filled, in the control's brush.
  ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  FillRect(dc, &frame, Brush().Handle());
  ReleaseDC(window, dc);
}

// ---- Auto size

bool TWinControl::CanAutoSize(int32_t& width, int32_t& height) {
  bool any = false;
  TPoint extent;
  for (int32_t i = 0; i < ControlCount(); ++i) {
    const TControl* child = Controls(i);
    if (!DesignVisible(*child)) continue;
    const TRect bounds = child->MarginBounds();
    // Children's margin bounds are in client coordinates, so the extent is the furthest right and
    // bottom reached.
    extent.X = std::max(extent.X, bounds.Right);
    extent.Y = std::max(extent.Y, bounds.Bottom);
    any = true;
  }
  // With no visible child the sizes stay as they came.
  if (!any) return true;
  const TRect client = ClientRect();
  // The frame around the client area stays.
  const int32_t new_width = extent.X + padding_->Right() + (Width() - client.Width());
  const int32_t new_height = extent.Y + padding_->Bottom() + (Height() - client.Height());
  // An axis fixed by this control's own alignment is left alone; alClient changes neither.
  if (Align() == alNone || Align() == alLeft || Align() == alRight) width = new_width;
  if (Align() == alNone || Align() == alTop || Align() == alBottom) height = new_height;
  return true;
}

// ---- Streaming

void TWinControl::ReadState(TReader& reader) {
  // Children read one by one ask for alignment only once, when the scope ends. Loaded aligns
  // again.
  TAlignDisabled disabled(*this);
  TControl::ReadState(reader);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  Realign();
}

void TWinControl::DefineProperties(TFiler& filer) {
  TControl::DefineProperties(filer);
  const auto* ancestor = ObjectAs<TWinControl>(filer.Ancestor());
  const TPoint client = ClientRect().BottomRight();
  // Worth writing when a child's anchors measure against it.
  bool has_data = !ancestor || ancestor->design_size_ != client;
  if (has_data) {
    has_data = false;
    for (int32_t i = 0; i < ControlCount() && !has_data; ++i) {
      const TControl* child = Controls(i);
      has_data = child->Anchors() != AnchorAlign(child->Align());
    }
  }
  DefineDesignSize(filer, *this, design_size_, client, has_data);
}

void DefineDesignSize(TFiler& filer, TControl& control, TPoint& design_size, TPoint client, bool has_data) {
  filer.DefineProperty(
      u"DesignSize",
      [&control, &design_size](TReader& reader) {
        reader.ReadListBegin();
        const int32_t x = reader.ReadInteger();
        const int32_t y = reader.ReadInteger();
        reader.ReadListEnd();
        design_size = {x, y};
        // sfDesignSize lets ChangeScale scale the size just read.
        control.SetScalingFlags(control.ScalingFlags() + TScalingFlags{sfDesignSize});
      },
      [&design_size, client](TWriter& writer) {
        // The stored value is set to what is written, so memory and stream agree.
        design_size = client;
        writer.WriteListBegin();
        writer.WriteInteger(client.X);
        writer.WriteInteger(client.Y);
        writer.WriteListEnd();
      },
      has_data);
}

// ---- Scaling

void TWinControl::ChangeScale(int32_t m, int32_t d) {
  // Nested calls see a scaling parent, so only the outermost retakes the anchor rules, once the
  // whole tree is scaled.
  const bool outermost = !Scaling();
  {
    // Declared before `disabled`, so scaling_ is still set while the realign at the scope's end
    // runs. AnchorControl then leaves the anchored children where scaling put them.
    struct Scope {
      bool& flag;
      ~Scope() { flag = false; }
    } scope{scaling_};
    scaling_ = true;
    TAlignDisabled disabled(*this);
    for (int32_t i = 0; i < ControlCount(); ++i) Controls(i)->ChangeScale(m, d);
    // Skipped when m equals d (nothing changes) or when d is zero.
    if (m != d && d != 0) {
      if (ScalingFlags().Contains(sfDesignSize)) {
        // For example, 400x300 with m 120 and d 96 becomes 500x375.
        design_size_ = {MulDiv(design_size_.X, m, d), MulDiv(design_size_.Y, m, d)};
      }
      WithoutChangeEvent(*padding_, [&] { padding_->Scale(m, d); });
    }
    // This control's own scaling comes after all of its children.
    TControl::ChangeScale(m, d);
    // The alignment that follows (when `disabled` ends) places the aligned
    // controls; the anchored ones stay where they were scaled to.
    SetControlState(ControlState() + TControlState{csAlignmentNeeded});
  }
  // From now on the anchors measure against the new sizes.
  if (outermost) UpdateAnchorRulesOfTree(*this);
}

bool TWinControl::Scaling() const {
  // Checks this control and every parent up the chain.
  for (const TWinControl* control = this; control; control = control->Parent()) {
    if (control->scaling_) return true;
  }
  return false;
}

void TWinControl::UpdateAnchorRulesOfTree(TControl& control) {
  control.UpdateAnchorRules();
  if (auto* window = ObjectAs<TWinControl>(&control)) {
    for (int32_t i = 0; i < window->ControlCount(); ++i) UpdateAnchorRulesOfTree(*window->Controls(i));
  }
}

void TWinControl::ScaleBy(int32_t m, int32_t d) {
  const int32_t left = Left();
  const int32_t top = Top();
  // ChangeScale may move this control as well. Putting the saved Left and Top back keeps its place
  // with the new size.
  ChangeScale(m, d);
  SetBounds(left, top, Width(), Height());
}
