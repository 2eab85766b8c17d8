// TRdGraphicControl as the container of windowless children: the parent
// control link, the children's order, finding the child under a point,
// alignment requests and the size limits the children set.
#include <algorithm>

#include "engine/style/controls/auto_align_win.h"
#include "engine/style/controls/graphic_control_win.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"
#include "rtl/reader.h"
#include "vcl/control_access.h"
#include "vcl/forms.h"
#include "vcl/win_geometry.h"

namespace {

// True at design time for a control not marked hidden in the designer; paired with Visible, so a
// hidden control still counts while designing.
bool DesignShown(const TControl& control) {
  return control.ComponentState().Contains(csDesigning) && !control.ControlStyle().Contains(csNoDesignVisible);
}

// While the form is streamed in, parent notifications and alignment are held back.
bool LoadingOrReading(const TControl& control) {
  return control.ComponentState().Contains(csLoading) || control.ComponentState().Contains(csReading);
}

}  // namespace

// Follows the parent_control_ links up to the outermost windowless container; SetParentControl
// refuses circles, so the walk ends.
TRdGraphicControl* TRdGraphicControl::TopControl() {
  TRdGraphicControl* top = this;
  while (top->parent_control_) top = top->parent_control_;
  return top;
}

const TRdGraphicControl* TRdGraphicControl::TopControl() const {
  return const_cast<TRdGraphicControl*>(this)->TopControl();
}

void TRdGraphicControl::SetParentControl(TRdGraphicControl* value) {
  // Setting the same container again does nothing, not even the notifications.
  if (value == parent_control_) return;
  // A descendant as the container would close a circle that every walk up
  // the tree would follow for ever.
  for (const TRdGraphicControl* c = value; c; c = c->parent_control_) {
    if (c == this) throw EInvalidOperation(u"A control cannot have itself as its parent");
  }
  // Leaving an old container: the area it covered is invalidated, it drops out of that container's
  // children and mouse tracking, and the old container realigns with parent_control_ already
  // pointing at the new one.
  if (TRdGraphicControl* old = parent_control_) {
    Invalidate();
    auto& list = old->children_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (old->mouse_control_ == this) old->mouse_control_ = nullptr;
    parent_control_ = value;
    old->Realign();
  } else if (value) {
    // Coming straight from a window, it leaves that window's control list; its Parent field is set
    // by hand below, so it does not rejoin that list.
    TGraphicControl::SetParent(nullptr);  // out of the window's control list
  }
  parent_control_ = value;
  if (value) {
    value->children_.push_back(this);
    // Parent is the top container's window. For example, with A in window W holding B, B's Parent
    // becomes W, and B's own children get W through PropagateParentWindow.
    TControlAccess::SetParentField(*this, value->TopControl()->Parent());
    PropagateParentWindow();
    if (!LoadingOrReading(*this)) {
      Perform(CM_PARENTCOLORCHANGED, 0, 0);
      Perform(CM_PARENTFONTCHANGED, 0, 0);
      Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
      Invalidate();
      value->AlignControl(this);
    }
    // Anchor rules are refreshed even while loading.
    UpdateAnchorRules();
  } else if (TWinControl* window = Parent()) {
    TControlAccess::SetParentField(*this, nullptr);
    TGraphicControl::SetParent(window);
    PropagateParentWindow();
  }
  // Any real change of container resets the mouse-inside state.
  mouse_inside_ = false;
}

// Works recursively: each descendant takes this control's Parent window, so a subtree moved under
// another window follows it.
void TRdGraphicControl::PropagateParentWindow() {
  for (TRdGraphicControl* child : children_) {
    TControlAccess::SetParentField(*child, Parent());
    child->PropagateParentWindow();
  }
}

// Setting a window first detaches the control from any windowless container.
void TRdGraphicControl::SetParent(TWinControl* parent) {
  if (parent_control_) SetParentControl(nullptr);
  TGraphicControl::SetParent(parent);
  PropagateParentWindow();
}

// A contained control reports its container as its parent component; otherwise the framework
// answers.
TComponent* TRdGraphicControl::GetParentComponent() const {
  if (parent_control_) return parent_control_;
  return TGraphicControl::GetParentComponent();
}

// A windowless container goes through SetParentControl; any other parent first clears the
// container and is then passed to the framework.
void TRdGraphicControl::SetParentComponent(TComponent* parent) {
  if (parent == parent_control_) return;
  if (auto* container = ObjectAs<TRdGraphicControl>(parent)) {
    SetParentControl(container);
    return;
  }
  SetParentControl(nullptr);
  TGraphicControl::SetParentComponent(parent);
}

bool TRdGraphicControl::HasParent() const { return parent_control_ || TGraphicControl::HasParent(); }

// Reports only the children owned by root, in children_ order.
void TRdGraphicControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (TRdGraphicControl* child : children_) {
    if (child->Owner() == root) proc(child);
  }
}

// The container comes from the reader before the properties are read, and alignment is suspended
// meanwhile. The guard re-enables it even if reading throws, realigning if a request arrived
// during the read.
void TRdGraphicControl::ReadState(TReader& reader) {
  if (auto* container = ObjectAs<TRdGraphicControl>(reader.Parent())) SetParentControl(container);
  DisableAlign();
  struct Enable {
    TRdGraphicControl& control;
    ~Enable() { control.EnableAlign(); }
  } enable{*this};
  TGraphicControl::ReadState(reader);
}

// ---- Order among siblings

void TRdGraphicControl::SetChildIndex(int32_t index) {
  // Without a container this does nothing, not even the framework's ordering.
  if (!parent_control_) return;
  auto& list = parent_control_->children_;
  const auto at = std::find(list.begin(), list.end(), this);
  if (at == list.end()) return;
  // Out-of-range indexes are clamped: with 3 children, 7 becomes 2 and -1 becomes 0. The last
  // index is the top one for SetZOrder and the first one ChildAtPos hits.
  index = std::clamp(index, 0, static_cast<int32_t>(list.size()) - 1);
  const auto current = static_cast<int32_t>(at - list.begin());
  if (index == current) return;
  list.erase(at);
  list.insert(list.begin() + index, this);
  InvalidateControl(Visible(), false);  // what lay behind it shows again
  if (!ComponentState().Contains(csLoading) && ControlState().Contains(csPalette)) {
    if (TCustomForm* form = GetParentForm(this)) form->Perform(WM_QUERYNEWPALETTE, 0, 0);
  }
}

void TRdGraphicControl::SetZOrder(bool top_most) {
  if (!parent_control_) {
    TGraphicControl::SetZOrder(top_most);
    return;
  }
  // Top-most means the last index; bottom means 0.
  SetChildIndex(top_most ? static_cast<int32_t>(parent_control_->children_.size()) - 1 : 0);
}

// ---- Hit testing

TRdGraphicControl* TRdGraphicControl::ChildAtPos(TPoint point, bool allow_disabled, bool client,
                                                 bool all_levels) const {
  // With client false the point is in this control's own coordinates and child_offset_ is added
  // first: (10,5) with an offset of (0,20) tests (10,25).
  if (!client) point = {point.X + child_offset_.X, point.Y + child_offset_.Y};
  const bool designing = ComponentState().Contains(csDesigning);
  // A hit-test handler may free a sibling: walk a copy, re-checking each.
  const std::vector<TRdGraphicControl*> children = children_;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    TRdGraphicControl* child = *it;
    if (std::find(children_.begin(), children_.end(), child) == children_.end()) continue;
    const TPoint own{point.X - child->Left(), point.Y - child->Top()};
    // Bounds are half-open: a child at Left 10 with Width 20 covers X 10 to 29.
    if (own.X < 0 || own.Y < 0 || own.X >= child->Width() || own.Y >= child->Height()) continue;
    // At design time, hidden children still hit unless they are marked hidden in the designer. At
    // run time a child must be visible, enabled (or allow_disabled) and answer CM_HITTEST with a
    // nonzero value.
    if (designing) {
      if (!child->Visible() && child->ControlStyle().Contains(csNoDesignVisible)) continue;
    } else {
      if (!child->Visible() || !(child->Enabled() || allow_disabled)) continue;
      if (child->Perform(CM_HITTEST, 0, PointToLParam(own)) == 0) continue;
    }
    // With all_levels the search goes down into the hit child, adding its offset, and returns the
    // deepest hit, or else the child itself.
    if (!all_levels) return child;
    const TPoint inner{own.X + child->child_offset_.X, own.Y + child->child_offset_.Y};
    TRdGraphicControl* deeper = child->ChildAtPos(inner, allow_disabled, true, true);
    return deeper ? deeper : child;
  }
  return nullptr;
}

// ---- Painting and device contexts of a contained control

void TRdGraphicControl::Update() {
  // A contained control has no paint pass of its own; the top container's Update flushes it.
  if (parent_control_) {
    TopControl()->Update();
    return;
  }
  TGraphicControl::Update();
}

void TRdGraphicControl::Repaint() {
  if (!parent_control_) {
    TGraphicControl::Repaint();
    return;
  }
  // Nothing is done unless the control is shown and its window has a handle.
  if (!(Visible() || DesignShown(*this)) || !Parent() || !Parent()->HandleAllocated()) return;
  Invalidate();
  Update();
}

// Returns the host window's DC with its origin moved to this control's bounds and clipped to its
// size, so drawing at (0,0) lands at the control's top-left corner.
HDC TRdGraphicControl::GetDeviceContext(HWND& window) {
  if (!parent_control_) return TGraphicControl::GetDeviceContext(window);
  TWinControl* host = TopControl()->Parent();
  if (!host) throw EInvalidOperation(Format(u"Control '%s' has no parent window", {Name()}));
  HDC dc = host->GetDeviceContext(window);
  const TRect at = BoundsRect();  // in the host's client coordinates
  SetViewportOrgEx(dc, at.Left, at.Top, nullptr);
  IntersectClipRect(dc, 0, 0, Width(), Height());
  return dc;
}

// ---- Alignment

void TRdGraphicControl::EnableAlign() {
  // An unmatched call cannot push the level below zero.
  if (align_level_ == 0) return;
  // A realign put off while alignment was disabled runs once, when the last level is released.
  if (--align_level_ == 0 && ControlState().Contains(csAlignmentNeeded)) Realign();
}

// Requests are dropped while loading or destroying; while alignment is disabled they only set
// csAlignmentNeeded for EnableAlign.
void TRdGraphicControl::AlignControl(TControl* child) {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  if (align_level_ > 0) {
    SetControlState(ControlState() + TControlState{csAlignmentNeeded});
    return;
  }
  // The guard clears csAlignmentNeeded before EnableAlign, so requests made during this pass do
  // not start a second one, even if the pass throws.
  DisableAlign();
  struct Done {
    TRdGraphicControl& control;
    ~Done() {
      control.SetControlState(control.ControlState() - TControlState{csAlignmentNeeded});
      control.EnableAlign();
    }
  } done{*this};
  TRect rect = ClientRect();
  AlignControls(child, rect);
}

// Does anything only when some child is aligned or anchored other than left and top. The rect then
// loses the padding and is shifted by this control's position: client (0,0,100,50) with padding 5
// at Left 20, Top 10 becomes (25,15,115,55).
void TRdGraphicControl::AlignControls(TControl*, TRect& rect) {
  const bool work = std::any_of(children_.rbegin(), children_.rend(), [](const TRdGraphicControl* c) {
    return c->Align() != alNone || c->Anchors() != TAnchors{akLeft, akTop};
  });
  if (!work) return;
  AdjustClientRect(rect);
  rect = {rect.Left + Left(), rect.Top + Top(), rect.Right + Left(), rect.Bottom + Top()};
}

void TRdGraphicControl::AdjustClientRect(TRect& rect) {
  rect.Left += padding_->Left();
  rect.Top += padding_->Top();
  rect.Right -= padding_->Right();
  rect.Bottom -= padding_->Bottom();
}

// While reading, a non-designing child uses the design size and a null or designing child leaves
// size as given; otherwise the current size is used. Padding comes off in every case: 200x100 with
// padding 10 on each side gives 180x80.
void TRdGraphicControl::UpdateControlOriginalParentSize(TControl* child, TPoint& size) {
  if (!ComponentState().Contains(csReading)) {
    size = {Width(), Height()};
  } else if (child && !child->ComponentState().Contains(csDesigning)) {
    size = design_size_;
  }
  size.X -= padding_->Left() + padding_->Right();
  size.Y -= padding_->Top() + padding_->Bottom();
}

// ---- Size limits from the children (0 = no limit)

namespace {

// How a child's limits bind the container along one axis: 0 not at all,
// 1 its own limits, 2 as the one filling the rest, 3 stacked beside the
// others (its size adds up).
int32_t LimitKind(const TControl& child, bool horizontal) {
  switch (child.Align()) {
    case alTop:
    case alBottom: return horizontal ? 1 : 3;
    case alLeft:
    case alRight: return horizontal ? 3 : 1;
    case alClient: return 2;
    case alCustom: return 3;
    // Unaligned children bind an axis only when anchored to both of its edges, for example akLeft
    // and akRight for width.
    default: {
      const TAnchors a = child.Anchors();
      const bool both = horizontal ? (a.Contains(akLeft) && a.Contains(akRight))
                                   : (a.Contains(akTop) && a.Contains(akBottom));
      return both ? 1 : 0;
    }
  }
}

struct TAxisLimits {
  int32_t raised_min = 0;   // largest minimum a child raised
  int32_t lowered_max = 0;  // largest maximum a child lowered to
  int32_t stacked = 0;      // sizes of the stacked children

  // Kinds 1 and 2 tighten the container's limits directly (0 means no limit) and record their
  // values; kind 3 only adds its size to the stack.
  void Take(int32_t kind, int32_t child_min, int32_t child_max, int32_t child_size, int32_t& min, int32_t& max) {
    if (kind == 1 || kind == 2) {
      if (child_min > 0 && min < child_min) {
        min = child_min;
        raised_min = std::max(raised_min, child_min);
      }
      if (child_max > 0 && (max == 0 || max > child_max)) {
        max = child_max;
        lowered_max = std::max(lowered_max, child_max);
      }
    } else if (kind == 3) {
      stacked += child_size;
    }
  }
  // Puts the stacked sizes on top of the binding limit. A client child with a minimum of 100
  // beside a 30-wide left panel gives a minimum width of 130; a maximum is only raised to
  // lowered_max plus stacked.
  void Finish(int32_t& min, int32_t& max) const {
    if (raised_min > 0 && raised_min + stacked > min) min = raised_min + stacked;
    if (lowered_max > 0 && (max == 0 || max < lowered_max + stacked)) max = lowered_max + stacked;
  }
};

}  // namespace

void TRdGraphicControl::ChildrenConstrainSize(int32_t& min_width, int32_t& min_height, int32_t& max_width,
                                              int32_t& max_height) {
  // No children, or an empty area after padding, leaves every limit untouched.
  if (children_.empty()) return;
  TRect area = ClientRect();
  AdjustClientRect(area);
  if (area.IsEmpty()) return;
  const TRect outer = MarginBounds();
  const int32_t chrome_w = outer.Width() - area.Width();
  const int32_t chrome_h = outer.Height() - area.Height();
  // The children's limits are on their area: the values set are taken
  // there while the children are asked, and every limit set afterwards,
  // by the caller or a child, is the area's plus the chrome around it.
  struct TLimit {
    int32_t& value;
    int32_t chrome;
  } limits[] = {{min_width, chrome_w}, {min_height, chrome_h}, {max_width, chrome_w}, {max_height, chrome_h}};
  for (TLimit& l : limits) {
    // For example, min_width 120 with chrome 20 becomes 100 while the children are asked; if a
    // child raises it to 130, it ends as 150. A positive limit never drops below 1, so it is not
    // read as no limit.
    if (l.value > 0) l.value = std::max(l.value - l.chrome, 1);
  }
  // Adds the chrome back on every exit, including a throw from a child.
  struct TRestore {
    TLimit (&all)[4];
    ~TRestore() {
      for (TLimit& l : all) {
        if (l.value > 0) l.value += l.chrome;
      }
    }
  } restore{limits};

  TAxisLimits horizontal, vertical;
  // The same copy-and-recheck walk as ChildAtPos.
  const std::vector<TRdGraphicControl*> children = children_;
  for (TRdGraphicControl* child : children) {
    if (std::find(children_.begin(), children_.end(), child) == children_.end()) continue;
    if (!(child->Visible() || DesignShown(*child))) continue;
    const TSizeConstraints* limits = child->Constraints();
    int32_t c_min_w = limits ? limits->MinWidth() : 0, c_min_h = limits ? limits->MinHeight() : 0;
    int32_t c_max_w = limits ? limits->MaxWidth() : 0, c_max_h = limits ? limits->MaxHeight() : 0;
    // With margins, a child's minimum grows by its margins; its maximum shrinks by them only when
    // the margins fit within it.
    if (child->AlignWithMargins()) {
      const TMargins& m = *child->Margins();
      const int32_t hm = m.Left() + m.Right(), vm = m.Top() + m.Bottom();
      if (c_min_w > 0) c_min_w += hm;
      if (hm <= c_max_w) c_max_w -= hm;
      if (c_min_h > 0) c_min_h += vm;
      if (vm <= c_max_h) c_max_h -= vm;
    }
    // Lets the child, and through this same method its own children, adjust the limits before they
    // are used.
    child->ConstrainedResize(c_min_w, c_min_h, c_max_w, c_max_h);
    const TRect child_outer = child->MarginBounds();
    const int32_t kind_w = LimitKind(*child, true), kind_h = LimitKind(*child, false);
    // A child anchored to both sides keeps its gap to the area, so its limit is moved to the
    // area's: with area 300 and a 200-wide child with a minimum of 150, the area's minimum is 250.
    if (child->Align() == alNone && kind_w == 1) {
      if (c_min_w > 0) c_min_w = area.Width() - child_outer.Width() + c_min_w;
      if (c_max_w > 0) c_max_w = area.Width() + c_max_w - child_outer.Width();
    }
    if (child->Align() == alNone && kind_h == 1) {
      if (c_min_h > 0) c_min_h = area.Height() - child_outer.Height() + c_min_h;
      if (c_max_h > 0) c_max_h = area.Height() + c_max_h - child_outer.Height();
    }
    horizontal.Take(kind_w, c_min_w, c_max_w, child_outer.Width(), min_width, max_width);
    vertical.Take(kind_h, c_min_h, c_max_h, child_outer.Height(), min_height, max_height);
  }
  horizontal.Finish(min_width, max_width);
  vertical.Finish(min_height, max_height);
}

void TRdGraphicControl::ConstrainedResize(int32_t& min_width, int32_t& min_height, int32_t& max_width,
                                          int32_t& max_height) {
  // The children's limits are applied before the framework's own.
  ChildrenConstrainSize(min_width, min_height, max_width, max_height);
  TGraphicControl::ConstrainedResize(min_width, min_height, max_width, max_height);
}
