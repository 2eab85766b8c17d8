/*
 * Implements the base control: streamed properties, placement inside a parent window control,
 * coordinate conversion, inherited color, font and hint, text kept in the control, invalidation
 * and the mouse messages. Every change is announced by a message sent through Perform, which calls
 * WindowProc (wired to WndProc by the constructor). WndProc adjusts mouse messages and tracks the
 * left button, Dispatch routes known messages to handlers, and anything else reaches
 * DefaultHandler. Several members only forward to a ...Slot call, and the Default... functions
 * here implement those operations from the control's public members. Inherited properties keep a
 * flag that an explicit set clears and that the CM_PARENT... handlers set again after copying the
 * parent's value.
 */
#include "vcl/control.h"

#include <algorithm>

#include "vcl/application_hooks.h"
#include "vcl/control_access.h"
#include "vcl/handle_owners.h"
#include "vcl/replaceable.h"
#include "vcl/win_control.h"
#include "vcl/win_geometry.h"
#include "rtl/format.h"
#include "rtl/reader.h"

// Registers the properties that a stream reads and writes, each with its getter and setter; Cursor
// carries its own type info, and several declare a default value.
RD_DEFINE_CLASS(TControl,
                Prop(u"Left", &TControl::Left, &TControl::SetLeft),
                Prop(u"Top", &TControl::Top, &TControl::SetTop),
                Prop(u"Width", &TControl::Width, &TControl::SetWidth),
                Prop(u"Height", &TControl::Height, &TControl::SetHeight),
                Prop(u"Cursor", &TControl::Cursor, &TControl::SetCursor).Type(CursorTypeInfo()).Default(crDefault),
                Prop(u"Hint", &TControl::Hint, &TControl::SetHint),
                Prop(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone),
                Prop(u"AlignWithMargins", &TControl::AlignWithMargins, &TControl::SetAlignWithMargins).Default(false),
                Prop(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop}),
                Prop(u"AutoSize", &TControl::AutoSize, &TControl::SetAutoSize).Default(false),
                Prop(u"Constraints", &TControl::Constraints, &TControl::SetConstraints),
                Prop(u"Margins", &TControl::Margins, &TControl::SetMargins))

TShiftState KeysToShiftState(uint32_t keys) {
  TShiftState state;
  if (keys & MK_SHIFT) state.Include(ssShift);
  if (keys & MK_CONTROL) state.Include(ssCtrl);
  if (keys & MK_LBUTTON) state.Include(ssLeft);
  if (keys & MK_RBUTTON) state.Include(ssRight);
  if (keys & MK_MBUTTON) state.Include(ssMiddle);
  // Alt has no MK_ flag, so it is read from the keyboard state; a negative GetKeyState result
  // means the key is down.
  if (GetKeyState(VK_MENU) < 0) state.Include(ssAlt);
  return state;
}

// Reads only the modifier keys, as the keyboard state stands when the message is processed, with
// no mouse buttons.
TShiftState KeyboardShiftState() {
  TShiftState state;
  if (GetKeyState(VK_SHIFT) < 0) state.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) state.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) state.Include(ssAlt);
  return state;
}

TControl::TControl(TComponent* owner)
    : TComponent(owner),
      font_(std::make_unique<TFont>()),
      constraints_(std::make_unique<TSizeConstraints>()),
      margins_(std::make_unique<TMargins>()) {
  // Perform reaches WndProc through this event, so code that replaces WindowProc sees every
  // performed message first.
  WindowProc = MakeEvent<&TControl::WndProc>(this);
  // Changes made inside the owned font, constraints and margins are reported back to this control.
  font_->OnChange = MakeEvent<&TControl::FontChanged>(this);
  constraints_->OnChange = MakeEvent<&TControl::ConstraintsChanged>(this);
  margins_->OnChange = MakeEvent<&TControl::MarginsChanged>(this);
}

TControl::~TControl() {
  // Destroying runs first. Then a capture held by this control is dropped, so the capture no
  // longer points at it, and the control leaves its parent's list.
  Destroying();
  if (TControlAccess::CaptureControlField() == this) SetCaptureControl(nullptr);
  if (parent_) parent_->RemoveControl(this);
}

// ---- Parent and streaming

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // Walks up from the new parent; meeting this control means the change would form a cycle, such
  // as making a panel's own child its parent.
  for (const TControl* p = parent; p; p = p->parent_) {
    if (p == this) throw EInvalidOperation(u"A control cannot have itself as its parent");
  }
  // The control leaves the old parent before joining the new one.
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* parent) {
  // A parent that is not a window control is ignored.
  if (auto* window = ObjectAs<TWinControl>(parent)) SetParent(window);
}

void TControl::ReadState(TReader& reader) {
  // csReadingState marks the control while the reader sets its properties.
  control_state_.Include(csReadingState);
  // The bounds the stream sets add their flags; the font scales unless inherited.
  scaling_flags_ = TScalingFlags{sfFont};
  // The parent from the reader is set before the properties are read.
  if (auto* window = ObjectAs<TWinControl>(reader.Parent())) SetParent(window);
  TComponent::ReadState(reader);
  control_state_.Exclude(csReadingState);
  // After reading, the control takes its parent's color, font and hint wherever it inherits them.
  if (parent_) ParentChanged();
}

void TControl::Loaded() {
  // Inherited values are pulled first. Then the explicit bounds and anchor rules are taken from
  // the loaded bounds, and auto size runs last, on the final state.
  TComponent::Loaded();
  if (parent_) ParentChanged();
  UpdateExplicitBounds();
  UpdateAnchorRules();
  if (auto_size_) AdjustSize();
}

// A control streams its position as the published Left and Top: the
// designer position of plain components would collide with them.
void TControl::DefineProperties(TFiler& filer) { TPersistent::DefineProperties(filer); }

void TControl::SetName(const String& name) {
  // The caption follows the name only with csSetCaption, outside loading, and while the text still
  // equals the old name. Renaming Button1 to OK changes a caption of Button1 to OK but leaves a
  // caption of Cancel.
  const bool follow = control_style_.Contains(csSetCaption) && !ComponentState().Contains(csLoading) &&
                      Name() == GetText();
  TComponent::SetName(name);
  if (follow) SetText(name);
}

void TControl::ParentChanged() {
  // Each handler acts only when its matching inherit flag is set.
  Perform(CM_PARENTCOLORCHANGED, 0, 0);
  Perform(CM_PARENTFONTCHANGED, 0, 0);
  Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

// ---- Bounds

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  SetBoundsSlot(*this, left, top, width, height);
}

void DefaultSetBounds(TControl& control, int32_t left, int32_t top, int32_t width, int32_t height) {
  // Returns without change when CheckNewSize refuses the size, and also when nothing differs.
  if (!control.CheckNewSize(width, height)) return;
  if (left == control.Left() && top == control.Top() && width == control.Width() && height == control.Height()) {
    return;
  }
  // Computed before the fields change, since afterwards they hold the new size.
  const bool resized = width != control.Width() || height != control.Height();
  // The old area is invalidated before the fields change and the new one after, so the parent
  // repaints both where the control was and where it now is.
  control.InvalidateControl(control.Visible(), false);
  TControlAccess::SetBoundsFields(control, left, top, width, height);
  control.UpdateAnchorRules();
  TControlAccess::UpdateExplicitBounds(control);
  control.Invalidate();
  // Sends WM_WINDOWPOSCHANGED and asks for realignment; Resize is raised only on a size change
  // outside loading.
  control.Perform(WM_WINDOWPOSCHANGED, 0, 0);
  control.RequestAlign();
  if (resized && !control.ComponentState().Contains(csLoading)) control.Resize();
}

TRect TControl::BoundsRect() const { return GetBoundsRectSlot(*this); }
void TControl::SetBoundsRect(const TRect& rect) { SetBoundsRectSlot(*this, rect); }

TRect DefaultGetBoundsRect(const TControl& control) {
  return Bounds(control.Left(), control.Top(), control.Width(), control.Height());
}

void DefaultSetBoundsRect(TControl& control, const TRect& rect) {
  control.SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
}

// The client area is the control's own size, with its origin at (0,0).
TRect TControl::GetClientRect() const { return Rect(0, 0, width_, height_); }

TPoint TControl::ClientOrigin() const { return GetClientOrigin(); }
TPoint TControl::GetClientOrigin() const { return GetClientOriginSlot(*this); }

namespace {

[[noreturn]] void RaiseNoParent(const TControl& control) {
  throw EInvalidOperation(Format(u"Control '%s' has no parent window", {control.Name()}));
}

}  // namespace

TPoint DefaultGetClientOrigin(const TControl& control) {
  // Throws without a parent. Otherwise adds the position to the parent's client origin, which
  // climbs the parent chain: a parent origin of (200,100) with Left 10 and Top 20 gives (210,120).
  if (!control.Parent()) RaiseNoParent(control);
  const TPoint origin = control.Parent()->ClientOrigin();
  return {origin.X + control.Left(), origin.Y + control.Top()};
}

TPoint TControl::ClientToScreen(TPoint point) const { return ClientToScreenSlot(*this, point); }
TPoint TControl::ScreenToClient(TPoint point) const { return ScreenToClientSlot(*this, point); }

TPoint DefaultClientToScreen(const TControl& control, TPoint point) {
  // Both conversions shift by the client origin, so each throws wherever ClientOrigin does.
  const TPoint origin = control.ClientOrigin();
  return {point.X + origin.X, point.Y + origin.Y};
}

TPoint DefaultScreenToClient(const TControl& control, TPoint point) {
  const TPoint origin = control.ClientOrigin();
  return {point.X - origin.X, point.Y - origin.Y};
}

TPoint TControl::ParentToClient(TPoint point, TWinControl* ancestor) const {
  return ParentToClientSlot(*this, point, ancestor);
}
TPoint TControl::ClientToParent(TPoint point, TWinControl* ancestor) const {
  return ClientToParentSlot(*this, point, ancestor);
}

namespace {

// The offset from `ancestor`'s client coordinates (the parent's for null)
// to this control's: the positions of the controls on the way summed.
TPoint OffsetFromAncestor(const TControl& control, TWinControl* ancestor) {
  if (!control.Parent()) RaiseNoParent(control);
  if (!ancestor) ancestor = control.Parent();
  TPoint offset{control.Left(), control.Top()};
  // Adds each intermediate parent's position until the ancestor is reached: a control at (5,5) in
  // a panel at (10,20) on the ancestor form gives an offset of (15,25).
  for (const TWinControl* level = control.Parent(); level != ancestor; level = level->Parent()) {
    // Reaching a top-level control that is not the ancestor means the given ancestor is not above
    // this control.
    if (!level->Parent()) {
      throw EInvalidOperation(Format(u"Parent given is not a parent of '%s'", {control.Name()}));
    }
    offset.X += level->Left();
    offset.Y += level->Top();
  }
  return offset;
}

}  // namespace

TPoint DefaultParentToClient(const TControl& control, TPoint point, TWinControl* ancestor) {
  const TPoint offset = OffsetFromAncestor(control, ancestor);
  return {point.X - offset.X, point.Y - offset.Y};
}

TPoint DefaultClientToParent(const TControl& control, TPoint point, TWinControl* ancestor) {
  const TPoint offset = OffsetFromAncestor(control, ancestor);
  return {point.X + offset.X, point.Y + offset.Y};
}


TMouseActivate TControl::MouseActivate(TMouseButton button, TShiftState shift, int32_t x, int32_t y,
                                       int32_t hit_test) {
  // maDefault stands unless an OnMouseActivate handler changes it.
  TMouseActivate answer = maDefault;
  OnMouseActivate(this, button, shift, x, y, hit_test, answer);
  return answer;
}

bool TControl::DoContextPopup(TPoint mouse_pos) {
  // False unless the OnContextPopup handler marks the popup handled.
  bool handled = false;
  OnContextPopup(this, mouse_pos, handled);
  return handled;
}

void TControl::Resize() { ResizeSlot(*this); }
void DefaultResize(TControl& control) { control.OnResize(&control); }

// ---- State

void TControl::SetVisible(bool value) {
  if (value == visible_) return;
  // The visibility message repaints the area, and realigning lets the parent's layout account for
  // the change.
  visible_ = value;
  Perform(CM_VISIBLECHANGED, value, 0);
  RequestAlign();
}

// When an opaque control appears, the parent need not erase under it; hiding always erases.
void TControl::CMVisibleChanged(TMessage&) { InvalidateControl(true, visible_ && control_style_.Contains(csOpaque)); }

void TControl::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor value) {
  if (value == color_) return;
  color_ = value;
  // An explicit color ends inheriting of the parent's color.
  parent_color_ = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool value) {
  if (value == parent_color_) return;
  parent_color_ = value;
  if (value && parent_) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::CMParentColorChanged(TMessage& message) {
  if (!parent_color_) return;
  // A non-zero WParam carries the color in LParam; otherwise the color is read from the parent.
  // SetColor clears the inherit flag, so it is set again afterwards.
  if (message.WParam != 0) {
    SetColor(static_cast<TColor>(message.LParam));
  } else if (parent_) {
    SetColor(parent_->Color());
  }
  parent_color_ = true;
}

void TControl::ReplaceFont(std::unique_ptr<TFont> font) {
  // A null font, or the current one, is ignored.
  if (!font || font.get() == font_.get()) return;
  // Taking the attributes must not count as a change of the control's font.
  font->OnChange = nullptr;
  // The new font takes the current attributes, then reports its own changes to this control.
  font->Assign(font_.get());
  font->OnChange = MakeEvent<&TControl::FontChanged>(this);
  font_ = std::move(font);
}

void TControl::FontChanged(TObject*) {
  // Any font change, including one copied from the parent or the desktop, ends both kinds of
  // inheriting; their setters and handlers set their flags after the change.
  parent_font_ = false;
  desktop_font_ = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value) {
  if (value == parent_font_) return;
  parent_font_ = value;
  if (value && parent_) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::CMParentFontChanged(TMessage& message) {
  if (!parent_font_) return;
  if (message.WParam != 0) {
    SetFont(*reinterpret_cast<const TFont*>(message.LParam));
  } else if (parent_) {
    SetFont(parent_->Font());
  }
  parent_font_ = true;
}

void TControl::SetDesktopFont(bool value) {
  if (value == desktop_font_) return;
  if (value) {
    // The desktop font is applied before the flag is set, so a FontChanged it causes cannot clear
    // the flag.
    ApplyDesktopFont();
    desktop_font_ = true;
  } else {
    desktop_font_ = false;
  }
}

void TControl::ApplyDesktopFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // Without the system metrics, the font stays as it is.
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return;
  const LOGFONTW& lf = metrics.lfMessageFont;
  TFontAttributes attributes = font_->Attributes();
  attributes.Name = String(reinterpret_cast<const char16_t*>(lf.lfFaceName));
  // The height is copied unchanged, in LOGFONT's convention, where a negative value is the
  // character height.
  attributes.Height = lf.lfHeight;
  TFontStyles style;
  // Weights from FW_BOLD up count as bold; the style starts empty, so only bold and italic are
  // taken.
  if (lf.lfWeight >= FW_BOLD) style.Include(fsBold);
  if (lf.lfItalic) style.Include(fsItalic);
  attributes.Style = style.Bits();
  font_->SetAttributes(attributes);
}

String TControl::GetText() const {
  // The text goes through the messages, so a handler overriding WM_GETTEXT supplies it; Perform is
  // non-const, hence the cast.
  auto& self = const_cast<TControl&>(*this);
  // A negative length counts as zero, and the buffer gets one more character for the terminator: a
  // length of 5 gives a buffer of 6.
  const auto length = static_cast<size_t>(std::max<LRESULT>(self.Perform(WM_GETTEXTLENGTH, 0, 0), 0));
  String text(length + 1, u'\0');
  const auto copied = self.Perform(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  // The string is cut to the characters actually copied, kept between 0 and the reported length.
  text.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, static_cast<LRESULT>(length))));
  return text;
}

void TControl::SetText(const String& value) {
  // The same text sends nothing, so CM_TEXTCHANGED always means a real change.
  if (value == GetText()) return;
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool value) {
  if (value == show_hint_) return;
  show_hint_ = value;
  // An explicit setting ends inheriting of the parent's hint setting.
  parent_show_hint_ = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool value) {
  if (value == parent_show_hint_) return;
  parent_show_hint_ = value;
  if (value && parent_) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (!parent_show_hint_) return;
  if (parent_) SetShowHint(parent_->ShowHint());
  parent_show_hint_ = true;
}

void TControl::SetCursor(TCursor value) {
  if (value == cursor_) return;
  cursor_ = value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

// ---- Messages

LRESULT TControl::Perform(UINT msg, WPARAM wparam, LPARAM lparam) {
  // Result starts at 0, so a message that no handler answers returns 0.
  TMessage message{msg, wparam, lparam, 0};
  return Perform(message);
}

LRESULT TControl::Perform(TMessage& message) {
  WindowProc(message);
  return message.Result;
}

void TControl::WndProc(TMessage& message) {
  if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST) {
    // A control that takes no double clicks sees a second press.
    if (!control_style_.Contains(csDoubleClicks) &&
        (message.Msg == WM_LBUTTONDBLCLK || message.Msg == WM_RBUTTONDBLCLK || message.Msg == WM_MBUTTONDBLCLK)) {
      // Each button's double-click message lies the same distance (2) above its down message, so
      // one subtraction turns any of them into a press.
      message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    }
    switch (message.Msg) {
      case WM_MOUSEMOVE:
        // The hint hook, when installed, sees each mouse move before dispatch.
        if (HintMouseMessageHook) HintMouseMessageHook(*this, message);
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // csLButtonDown tracks the left button; WM_LBUTTONDBLCLK reaches this point only for
        // controls that take double clicks.
        control_state_.Include(csLButtonDown);
        break;
      case WM_LBUTTONUP:
        control_state_.Exclude(csLButtonDown);
        break;
      default:
        break;
    }
  }
  Dispatch(message);
}

void TControl::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_PAINT: WMPaint(message); break;
    case WM_MOUSEMOVE: WMMouseMove(message); break;
    case WM_LBUTTONDOWN: WMLButtonDown(message); break;
    case WM_LBUTTONUP: WMLButtonUp(message); break;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(message); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: WMOtherButton(message); break;
    // A wheel message turns into CM_MOUSEWHEEL, and its answer is copied back.
    case WM_MOUSEWHEEL: message.Result = Perform(CM_MOUSEWHEEL, message.WParam, message.LParam); break;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(message); break;
    case CM_HITTEST: CMHitTest(message); break;
    case CM_MOUSEENTER: CMMouseEnter(message); break;
    case CM_MOUSELEAVE: CMMouseLeave(message); break;
    case CM_MOUSEWHEEL: CMMouseWheel(message); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(message); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(message); break;
    case CM_COLORCHANGED: CMColorChanged(message); break;
    case CM_FONTCHANGED: CMFontChanged(message); break;
    case CM_TEXTCHANGED: CMTextChanged(message); break;
    case CM_SHOWHINTCHANGED: CMShowHintChanged(message); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(message); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(message); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(message); break;
    case CM_SYSCOLORCHANGE: CMSysColorChange(message); break;
    // Messages without a handler reach DefaultHandler, which keeps the text.
    default: DefaultHandler(message); break;
  }
}

void TControl::DefaultHandler(TMessage& message) {
  switch (message.Msg) {
    case WM_GETTEXTLENGTH:
      // The length excludes the terminator.
      message.Result = static_cast<LRESULT>(text_.size());
      break;
    case WM_GETTEXT: {
      // WParam: buffer size in characters, terminating zero included.
      const size_t capacity = static_cast<size_t>(message.WParam);
      // A zero capacity or a null buffer copies nothing and leaves Result at 0.
      if (capacity == 0 || message.LParam == 0) break;
      // Copies at most capacity-1 characters and always terminates: "Hello" with a capacity of 4
      // gives "Hel".
      const size_t count = std::min(text_.size(), capacity - 1);
      auto* buffer = reinterpret_cast<char16_t*>(message.LParam);
      std::copy_n(text_.data(), count, buffer);
      buffer[count] = 0;
      message.Result = static_cast<LRESULT>(count);
      break;
    }
    case WM_SETTEXT:
      // A null text clears the text.
      text_ = message.LParam ? String(reinterpret_cast<const char16_t*>(message.LParam)) : String();
      message.Result = TRUE;
      break;
    default:
      break;
  }
}

// ---- Painting

void TControl::InvalidateControl(bool visible, bool opaque) { InvalidateControlSlot(*this, visible, opaque); }

void DefaultInvalidateControl(TControl& control, bool visible, bool opaque) {
  TWinControl* parent = control.Parent();
  // Nothing is invalidated unless the control is visible and its parent window has a handle.
  if (!visible || !parent || !parent->HandleAllocated()) return;
  const TRect bounds = control.BoundsRect();
  // Erasing is skipped when the control or the parent is opaque, or when an opaque sibling beneath
  // covers the area.
  const bool erase = !(opaque || parent->ControlStyle().Contains(csOpaque) || CoveredBelow(control, bounds));
  const RECT rect = ToWinRect(bounds);
  // Bounds are in the parent's client coordinates, so they are invalidated on the parent's window.
  InvalidateRect(parent->Handle(), &rect, erase);
}

bool CoveredBelow(const TControl& control, const TRect& area) {
  const TWinControl* parent = control.Parent();
  // Scans the siblings before this control in the parent's list, which lie below it because
  // SetZOrder puts the top at the end; the scan stops at this control or at the first window
  // control.
  for (int32_t i = 0; parent && i < parent->ControlCount(); ++i) {
    const TControl* sibling = parent->Controls(i);
    if (sibling == &control || sibling->Is<TWinControl>()) break;
    if (!sibling->Visible() || !sibling->ControlStyle().Contains(csOpaque)) continue;
    const TRect other = sibling->BoundsRect();
    // Only a visible, opaque sibling that contains the whole area counts.
    if (other.Left <= area.Left && other.Top <= area.Top && other.Right >= area.Right && other.Bottom >= area.Bottom) {
      return true;
    }
  }
  return false;
}

void TControl::Repaint() {
  if (!visible_ || !parent_ || !parent_->HandleAllocated()) return;
  // An opaque control is painted at once on the parent's DC, clipped to its bounds; otherwise its
  // area is invalidated and painted by updating the parent.
  if (control_style_.Contains(csOpaque)) {
    TWindowDC dc(parent_->Handle());
    if (!dc.Handle()) return;
    const TRect bounds = BoundsRect();
    IntersectClipRect(dc.Handle(), bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
    parent_->PaintControls(dc.Handle(), this);
  } else {
    Invalidate();
    Update();
  }
}

void TControl::Update() {
  if (parent_) parent_->Update();
}

HDC TControl::GetDeviceContext(HWND& window) {
  if (!parent_) RaiseNoParent(*this);
  HDC dc = parent_->GetDeviceContext(window);
  // The origin moves to the control's position and clipping to its size, so drawing uses client
  // coordinates.
  SetViewportOrgEx(dc, left_, top_, nullptr);
  IntersectClipRect(dc, 0, 0, width_, height_);
  return dc;
}

void TControl::SetZOrder(bool top_most) {
  if (!parent_) return;
  // The end of the list is the top of the z order.
  auto& list = parent_->controls_;
  const auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  if (top_most) {
    list.push_back(this);
  } else {
    list.insert(list.begin(), this);
  }
  // Invalidated as opaque, so the parent does not erase under the control.
  InvalidateControl(visible_, true);
}

// ---- Mouse

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool value) {
  // When nothing changes, the capture is left untouched.
  if (value == MouseCapture()) return;
  SetCaptureControl(value ? this : nullptr);
}

void TControl::Click() { OnClick(this); }
void TControl::DblClick() { OnDblClick(this); }
void TControl::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  OnMouseDown(this, button, shift, x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  OnMouseUp(this, button, shift, x, y);
}
void TControl::MouseMove(TShiftState shift, int32_t x, int32_t y) { OnMouseMove(this, shift, x, y); }
void TControl::MouseEnter() { OnMouseEnter(this); }
void TControl::MouseLeave() { OnMouseLeave(this); }

bool TControl::DoMouseWheel(TShiftState shift, int32_t wheel_delta, TPoint mouse_pos) {
  bool handled = false;
  OnMouseWheel(this, shift, wheel_delta, mouse_pos, handled);
  // The directional events run only when OnMouseWheel leaves the wheel unhandled; a zero delta
  // raises neither.
  if (!handled) {
    if (wheel_delta < 0) {
      OnMouseWheelDown(this, shift, mouse_pos, handled);
    } else if (wheel_delta > 0) {
      OnMouseWheelUp(this, shift, mouse_pos, handled);
    }
  }
  return handled;
}

void TControl::CMMouseEnter(TMessage&) { MouseEnter(); }
void TControl::CMMouseLeave(TMessage&) { MouseLeave(); }

void TControl::CMMouseWheel(TMessage& message) { ControlCMMouseWheelSlot(*this, message); }

void DefaultControlCMMouseWheel(TControl& control, TMessage& message) {
  TControlAccess::MouseWheelOrPass(control, message, control.Parent());
}

void TControlAccess::MouseWheelOrPass(TControl& control, TMessage& message, TControl* next) {
  const TCMMouseWheel wheel{message};
  if (control.DoMouseWheel(KeysToShiftState(wheel.Keys()), wheel.WheelDelta(), wheel.Pos())) {
    message.Result = 1;
  } else if (next) {
    message.Result = next->Perform(CM_MOUSEWHEEL, message.WParam, message.LParam);
  }
}

TPoint TControl::MousePosition(const TMessage& message) const {
  // LParam holds 16-bit signed coordinates, too small beyond 32767, so larger controls take the
  // cursor position instead.
  if (width_ > 32767 || height_ > 32767) {
    POINT cursor{};
    GetCursorPos(&cursor);
    return ScreenToClient({cursor.x, cursor.y});
  }
  return PointFromLParam(message.LParam);
}

void TControl::WMMouseMove(TMessage& message) { ControlWMMouseMoveSlot(*this, message); }

void DefaultControlWMMouseMove(TControl& control, TMessage& message) {
  TControlAccess::MouseMoveAt(control, message, TControlAccess::MousePosition(control, message));
}

void TControlAccess::MouseMoveAt(TControl& control, TMessage& message, TPoint pos) {
  // DefaultHandler runs first; csNoStdEvents then suppresses the event.
  control.DefaultHandler(message);
  if (control.ControlStyle().Contains(csNoStdEvents)) return;
  control.MouseMove(KeysToShiftState(static_cast<uint32_t>(message.WParam)), pos.X, pos.Y);
}

void TControl::DoMouseDown(TMessage& message, TMouseButton button, TShiftState shift) {
  DoMouseDownSlot(*this, message, button, shift);
}

void DefaultDoMouseDown(TControl& control, TMessage& message, TMouseButton button, TShiftState shift) {
  TControlAccess::MouseDownAt(control, message, button, shift, TControlAccess::MousePosition(control, message));
}

void TControlAccess::MouseDownAt(TControl& control, TMessage& message, TMouseButton button, TShiftState shift,
                                 TPoint pos) {
  if (control.ControlStyle().Contains(csNoStdEvents)) return;
  // The shift state from the message's keys is combined with the caller's extra state, such as
  // ssDouble.
  control.MouseDown(button, KeysToShiftState(static_cast<uint32_t>(message.WParam)) + shift, pos.X, pos.Y);
}

void TControl::DoMouseUp(TMessage& message, TMouseButton button) { DoMouseUpSlot(*this, message, button); }

void DefaultDoMouseUp(TControl& control, TMessage& message, TMouseButton button) {
  TControlAccess::MouseUpAt(control, message, button, TControlAccess::MousePosition(control, message));
}

void TControlAccess::MouseUpAt(TControl& control, TMessage& message, TMouseButton button, TPoint pos) {
  if (control.ControlStyle().Contains(csNoStdEvents)) return;
  control.MouseUp(button, KeysToShiftState(static_cast<uint32_t>(message.WParam)), pos.X, pos.Y);
}

void TControl::WMLButtonDown(TMessage& message) {
  DefaultHandler(message);
  // Capture keeps the matching release coming even when it happens outside the control; csClicked
  // lets the release decide whether to raise Click.
  if (control_style_.Contains(csCaptureMouse)) SetMouseCapture(true);
  if (control_style_.Contains(csClickEvents)) control_state_.Include(csClicked);
  DoMouseDown(message, mbLeft, {});
}

void TControl::WMLButtonDblClk(TMessage& message) {
  DefaultHandler(message);
  if (control_style_.Contains(csCaptureMouse)) SetMouseCapture(true);
  // A double click raises DblClick and a mouse down with ssDouble but does not set csClicked, so
  // its release raises no Click.
  if (control_style_.Contains(csClickEvents)) DblClick();
  DoMouseDown(message, mbLeft, {ssDouble});
}

void TControl::WMLButtonUp(TMessage& message) { ControlWMLButtonUpSlot(*this, message); }

void DefaultControlWMLButtonUp(TControl& control, TMessage& message) {
  TControlAccess::LButtonUpAt(control, message, TControlAccess::MousePosition(control, message));
}

void TControlAccess::LButtonUpAt(TControl& control, TMessage& message, TPoint pos) {
  control.DefaultHandler(message);
  // Capture is released before the click is decided.
  if (control.ControlStyle().Contains(csCaptureMouse)) control.SetMouseCapture(false);
  // Click fires only for a press that began on this control and a release inside the client area:
  // an 80×20 control released at (90,5) gets none.
  if (control.ControlState().Contains(csClicked)) {
    control.SetControlState(control.ControlState() - TControlState{csClicked});
    if (control.ClientRect().Contains(pos)) control.Click();
  }
  // The mouse-up event goes through DoMouseUpSlot, as DoMouseUp does, so a replaced behaviour
  // takes effect here too.
  DoMouseUpSlot(control, message, mbLeft);
}

void TControl::WMOtherButton(TMessage& message) {
  DefaultHandler(message);
  // Right and middle buttons raise only mouse down and up events; a double click becomes a mouse
  // down with ssDouble.
  switch (message.Msg) {
    case WM_RBUTTONDOWN: DoMouseDown(message, mbRight, {}); break;
    case WM_RBUTTONDBLCLK: DoMouseDown(message, mbRight, {ssDouble}); break;
    case WM_RBUTTONUP: DoMouseUp(message, mbRight); break;
    case WM_MBUTTONDOWN: DoMouseDown(message, mbMiddle, {}); break;
    case WM_MBUTTONDBLCLK: DoMouseDown(message, mbMiddle, {ssDouble}); break;
    case WM_MBUTTONUP: DoMouseUp(message, mbMiddle); break;
    default: break;
  }
}
