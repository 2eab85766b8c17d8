/*
 * Top-level form windows: building the window's style and owner, reading the form's design from
 * resources, glass frame and alpha blending, placement on first show, and closing or modal
 * running. After construction, the resources of each derived class are read base-first. ReadState
 * scales the result to the screen's resolution, and Loaded applies the held client size, glass
 * marks and visibility. A change to the glass frame fires OnChange into UpdateGlassFrame, which
 * extends the window frame and re-marks the controls that lie on glass. Close and ShowModal share
 * modal_ and modal_result_: while modal, Close only sets a result that ends the modal loop.
 */
#include "vcl/forms.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "rtl/format.h"
#include "rtl/reader.h"
#include "rtl/streams.h"
#include "rtl/wide_string.h"
#include "vcl/application.h"
#include "vcl/application_hooks.h"
#include "vcl/composition.h"
#include "vcl/control_access.h"
#include "vcl/published_props.h"
#include "vcl/replaceable.h"
#include "vcl/screen.h"
#include "vcl/task_windows.h"
#include "vcl/win_geometry.h"

// In TForm's table below, Width and Height are Stored(false). A form's size travels as ClientWidth
// and ClientHeight, which are held while reading and applied in Loaded once the border is known.
RD_DEFINE_CLASS(TGlassFrame,
                Prop(u"Enabled", &TGlassFrame::Enabled, &TGlassFrame::SetEnabled).Default(false),
                Prop(u"Left", &TGlassFrame::Left, &TGlassFrame::SetLeft).Default(0),
                Prop(u"Top", &TGlassFrame::Top, &TGlassFrame::SetTop).Default(0),
                Prop(u"Right", &TGlassFrame::Right, &TGlassFrame::SetRight).Default(0),
                Prop(u"Bottom", &TGlassFrame::Bottom, &TGlassFrame::SetBottom).Default(0),
                Prop(u"SheetOfGlass", &TGlassFrame::SheetOfGlass, &TGlassFrame::SetSheetOfGlass).Default(false))

RD_DEFINE_CLASS(TCustomForm)

RD_DEFINE_CLASS(TForm,
                Prop(u"Width", &TForm::Width, &TForm::SetWidth).Stored(false),
                Prop(u"Height", &TForm::Height, &TForm::SetHeight).Stored(false),
                Prop(u"AlphaBlend", &TForm::AlphaBlend, &TForm::SetAlphaBlend).Default(false),
                Prop(u"AlphaBlendValue", &TForm::AlphaBlendValue, &TForm::SetAlphaBlendValue).Default(255),
                Prop(u"AutoScroll", &TForm::AutoScroll, &TForm::SetAutoScroll).Default(true),
                Prop(u"BorderIcons", &TForm::BorderIcons, &TForm::SetBorderIcons)
                    .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize}),
                Prop(u"BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle).Default(bsSizeable),
                Prop(u"Caption", &TForm::Caption, &TForm::SetCaption),
                Prop(u"ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight),
                Prop(u"ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth),
                Prop(u"Color", &TForm::Color, &TForm::SetColor).Type(ColorTypeInfo()).Default(clBtnFace),
                Prop(u"DoubleBuffered", &TForm::DoubleBuffered, &TForm::SetDoubleBuffered).Default(false),
                RD_ENABLED_VISIBLE_PROPS(TForm),
                Prop(u"Visible", &TForm::Visible, &TForm::SetVisible).Default(false),
                Prop(u"Font", [](const TForm& c) { return &c.Font(); },
                     [](TForm& c, TFont* font) { if (font) c.SetFont(*font); }),
                Prop(u"ParentFont", &TForm::ParentFont, &TForm::SetParentFont).Default(false),
                Prop(u"GlassFrame", &TForm::GlassFrame, &TForm::SetGlassFrame),
                Prop(u"PixelsPerInch", &TForm::PixelsPerInch, &TForm::SetPixelsPerInch),
                Prop(u"Position", &TForm::Position, &TForm::SetPosition).Default(poDefaultPosOnly),
                Prop(u"Scaled", &TForm::Scaled, &TForm::SetScaled).Default(true),
                Prop(u"ScreenSnap", &TForm::ScreenSnap, &TForm::SetScreenSnap).Default(false),
                Prop(u"SnapBuffer", &TForm::SnapBuffer, &TForm::SetSnapBuffer).Default(10),
                Prop(u"TextHeight", &TForm::TextHeight, &TForm::SetTextHeight),
                Prop(u"WindowState", &TForm::WindowState, &TForm::SetWindowState).Default(wsNormal),
                RD_MOUSE_EVENT_PROPS(TForm), RD_WINDOWED_PROPS(TForm),
                Prop(u"OnActivate", &TForm::OnActivate, &TForm::OnActivate),
                Prop(u"OnClose", &TForm::OnClose, &TForm::OnClose),
                Prop(u"OnCloseQuery", &TForm::OnCloseQuery, &TForm::OnCloseQuery),
                Prop(u"OnCreate", &TForm::OnCreate, &TForm::OnCreate),
                Prop(u"OnDeactivate", &TForm::OnDeactivate, &TForm::OnDeactivate),
                Prop(u"OnDestroy", &TForm::OnDestroy, &TForm::OnDestroy),
                Prop(u"OnHide", &TForm::OnHide, &TForm::OnHide),
                Prop(u"OnResize", &TForm::OnResize, &TForm::OnResize),
                Prop(u"OnShow", &TForm::OnShow, &TForm::OnShow))

namespace {

// A function of the desktop window manager's library, when the system has
// it (none before Windows 6.0).
HMODULE DwmLibrary() {
  // Loaded once per process and never freed. Null where the library is missing.
  static HMODULE const dwm = LoadLibraryW(L"dwmapi.dll");
  return dwm;
}

template <class Fn>
Fn DwmFunction(const char* name) {
  HMODULE dwm = DwmLibrary();
  // Null when either the library or the export is missing. The cast goes through void* to turn the
  // procedure address into the typed pointer.
  return dwm ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dwm, name))) : nullptr;
}

void ExtendFrameIntoClientArea(HWND window, const TGlassFrame& frame) {
  // Field order left, right, top, bottom as the DWM margins structure expects.
  struct Margins {
    int left, right, top, bottom;
  };
  using ExtendFn = HRESULT(WINAPI*)(HWND, const Margins*);
  static const auto extend = DwmFunction<ExtendFn>("DwmExtendFrameIntoClientArea");
  if (!extend) return;
  const bool on = frame.Enabled();
  // Disabled, zero margins take the extension away. A sheet uses -1 on every side, which makes the
  // whole window glass.
  const Margins margins = !on ? Margins{0, 0, 0, 0}
                          : frame.SheetOfGlass() ? Margins{-1, -1, -1, -1}
                                                 : Margins{frame.Left(), frame.Right(), frame.Top(), frame.Bottom()};
  extend(window, &margins);
}

bool RectInside(const TRect& inner, const TRect& outer) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}

// Marks the children of `parent` (at `offset` in the form's client area)
// and theirs.
void MarkGlassPaint(TWinControl& parent, TPoint offset, bool extended, bool sheet, const TRect& free_area) {
  for (int32_t i = 0; i < parent.ControlCount(); ++i) {
    TControl* control = parent.Controls(i);
    const TRect r = control->BoundsRect();
    // Bounds moved into the form's client coordinates, so they compare with the free area.
    const TRect in_form = Rect(r.Left + offset.X, r.Top + offset.Y, r.Right + offset.X, r.Bottom + offset.Y);
    TControlState state = control->ControlState();
    // A control is drawn as on glass when the frame is extended and the control is not wholly
    // inside the glass-free area. Example: free area (10,10,290,190) and a control at (5,20,50,40)
    // overlaps glass, since 5 < 10.
    if (extended && (sheet || !RectInside(in_form, free_area))) {
      state.Include(csGlassPaint);
    } else {
      state.Exclude(csGlassPaint);
    }
    control->SetControlState(state);
    if (auto* window = ObjectAs<TWinControl>(control)) {
      // Children of a windowed control are offset by its top-left in the form.
      MarkGlassPaint(*window, in_form.TopLeft(), extended, sheet, free_area);
    }
  }
}

}  // namespace

// ---- TGlassFrame

void TGlassFrame::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Changed();
}

// Values below -1 become -1; -1 stands for the whole window. Changed fires only on a real change.
#define RD_GLASS_MARGIN_SETTER(Name, field)  \
  void TGlassFrame::Set##Name(int32_t value) { \
    value = std::max(value, -1);               \
    if (value == field) return;                \
    field = value;                             \
    Changed();                                 \
  }
RD_GLASS_MARGIN_SETTER(Left, left_)
RD_GLASS_MARGIN_SETTER(Top, top_)
RD_GLASS_MARGIN_SETTER(Right, right_)
RD_GLASS_MARGIN_SETTER(Bottom, bottom_)
#undef RD_GLASS_MARGIN_SETTER

void TGlassFrame::SetSheetOfGlass(bool value) {
  if (value == sheet_of_glass_) return;
  sheet_of_glass_ = value;
  Changed();
}

// Enabled is not enough: without desktop composition the frame is not extended.
bool TGlassFrame::FrameExtended() const { return enabled_ && Composition().DesktopComposition(); }

// Example: client (0,0,300,200) with left 10, top 20, right 10, bottom 0 leaves (10,20,290,200)
// free of glass.
TRect TGlassFrame::ClientGlassFreeArea(const TRect& client) const {
  // A margin of -1 makes the whole window glass, as a sheet does.
  if (sheet_of_glass_ || left_ < 0 || top_ < 0 || right_ < 0 || bottom_ < 0) return {};
  return Rect(client.Left + left_, client.Top + top_, client.Right - right_, client.Bottom - bottom_);
}

void TGlassFrame::AssignTo(TPersistent* dest) const {
  // Other destinations fall back to TPersistent's assignment.
  auto* frame = ObjectAs<TGlassFrame>(dest);
  if (!frame) {
    TPersistent::AssignTo(dest);
    return;
  }
  // Fields are copied directly rather than through the setters, so the destination fires Changed
  // once instead of once per field.
  frame->enabled_ = enabled_;
  frame->left_ = left_;
  frame->top_ = top_;
  frame->right_ = right_;
  frame->bottom_ = bottom_;
  frame->sheet_of_glass_ = sheet_of_glass_;
  frame->Changed();
}

void MarkGlassPaintControls(TCustomForm& form, bool glass) {
  const TGlassFrame& frame = *form.GlassFrame();
  MarkGlassPaint(form, {0, 0}, glass, frame.SheetOfGlass(), frame.ClientGlassFreeArea(form.ClientRect()));
}

void DefaultUpdateGlassFrameControls(TCustomForm& form) {
  MarkGlassPaintControls(form, form.GlassFrame()->FrameExtended());
}

// ---- TCustomForm

TCustomForm::TCustomForm(TComponent* owner)
    : TScrollingWinControl(owner), glass_frame_(std::make_unique<TGlassFrame>()) {
  // A form starts hidden, with its own colour and font, at 320 by 240, taking the screen's
  // resolution as its own.
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
  SetVisible(false);
  SetParentColor(false);
  SetParentFont(false);
  SetColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
  pixels_per_inch_ = Screen()->PixelsPerInch();
  // From here on, every change to the glass frame updates the window and its controls.
  glass_frame_->OnChange = MakeEvent<&TCustomForm::UpdateGlassFrame>(this);
}

// A form created this way skips ReadResources.
TCustomForm::TCustomForm(TComponent* owner, TCreateNew) : TCustomForm(owner) { create_new_ = true; }

TCustomForm::~TCustomForm() = default;

void TCustomForm::AfterConstruction() {
  TScrollingWinControl::AfterConstruction();
  // Resources are read before OnCreate, so the handler sees the designed controls.
  if (!create_new_) ReadResources();
  DoCreate();
}

void TCustomForm::BeforeDestruction() {
  TScrollingWinControl::BeforeDestruction();
  try {
    // An exception from OnDestroy is handed to HandleApplicationError instead of leaving the
    // destruction.
    OnDestroy(this);
  } catch (...) {
    HandleApplicationError(this, std::current_exception());
  }
}

// Collects the classes from the actual one up to, but not including, TForm and TCustomForm.
void TCustomForm::ReadResources() {
  // Base classes first: a form derived from another form adds to its text.
  std::vector<TClass> chain;
  for (TClass c = ClassType(); c && c != &TForm::StaticClass() && c != &TCustomForm::StaticClass();
       c = c->ClassParent()) {
    chain.push_back(c);
  }
  bool found = false;
  HMODULE module = GetModuleHandleW(nullptr);
  // Read base-first. Example: TMyForm derived from TBaseForm derived from TForm reads TBaseForm's
  // resource, then TMyForm's.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    HRSRC resource = FindResourceW(module, WideCStr((*it)->ClassName()), MAKEINTRESOURCEW(10));  // RT_RCDATA
    // A class without its own resource adds nothing; only finding none at all is an error.
    if (!resource) continue;
    found = true;
    HGLOBAL loaded = LoadResource(module, resource);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) throw EResNotFound(Format(u"Resource %s cannot be loaded", {(*it)->ClassName()}));
    TResourceStream stream(data, SizeofResource(module, resource));
    TReader reader(stream);
    try {
      reader.ReadRootComponent(*this);
    } catch (Exception& error) {
      // The reader's error gets the form's class name in front and goes on.
      error.SetMessage(Format(u"Error reading form %s: %s", {ClassName(), error.Message()}));
      throw;
    }
  }
  // A plain TForm or TCustomForm has an empty chain, so it reads nothing and raises nothing.
  if (!found && !chain.empty()) throw EResNotFound(Format(u"Resource %s not found", {ClassName()}));
}

void TCustomForm::ReadState(TReader& reader) {
  // No realigning while properties arrive one by one.
  DisableAlign();
  const int32_t screen_ppi = Screen()->PixelsPerInch();
  // Preset to the screen's value, so text without PixelsPerInch leads to no scaling.
  pixels_per_inch_ = screen_ppi;
  try {
    TScrollingWinControl::ReadState(reader);
  } catch (...) {
    // Re-enabled before the error goes on, so DisableAlign and EnableAlign stay paired.
    EnableAlign();
    throw;
  }
  // Designed at another resolution: everything the text set scales by
  // the screen's over the form's.
  if (scaled_ && pixels_per_inch_ > 0 && pixels_per_inch_ != screen_ppi) {
    const int32_t form_ppi = pixels_per_inch_;
    ScaleBy(screen_ppi, form_ppi);
    // The held client sizes have not reached the bounds yet, so ScaleBy did not scale them.
    if (read_client_width_ >= 0) read_client_width_ = MulDiv(read_client_width_, screen_ppi, form_ppi);
    if (read_client_height_ >= 0) read_client_height_ = MulDiv(read_client_height_, screen_ppi, form_ppi);
    pixels_per_inch_ = screen_ppi;
  }
  EnableAlign();
}

void TCustomForm::Loaded() {
  TScrollingWinControl::Loaded();
  // The client size needs the border the whole text describes.
  const int32_t width = read_client_width_;
  const int32_t height = read_client_height_;
  // -1 marks that no client size is held.
  read_client_width_ = read_client_height_ = -1;
  if (width >= 0) SetClientWidth(width);
  if (height >= 0) SetClientHeight(height);
  // The frame's settings were read before the controls they concern.
  if (glass_frame_->Enabled()) UpdateGlassFrameControls();
  // CMVisibleChanged ignored the visibility read from the text, so the form is shown here.
  if (Visible()) Perform(CM_VISIBLECHANGED, 1, 0);
}

void TCustomForm::DoCreate() {
  try {
    // An exception from OnCreate is reported and construction goes on.
    OnCreate(this);
  } catch (...) {
    HandleApplicationError(this, std::current_exception());
  }
}

void TCustomForm::DoShow() { OnShow(this); }
void TCustomForm::DoHide() { OnHide(this); }
void TCustomForm::DoClose(TCloseAction& action) { OnClose(this, action); }

// ---- Window

void TCustomForm::CreateParams(TCreateParams& params) {
  TScrollingWinControl::CreateParams(params);
  // A form placed inside another window keeps the child-window parameters of its base class.
  if (Parent() || ParentWindow()) return;  // a form inside another window is a child window
  params.Style &= ~static_cast<DWORD>(WS_CHILD | WS_TABSTOP);
  params.Style |= WS_CLIPCHILDREN;
  switch (border_style_) {
    case bsNone: params.Style |= WS_POPUP; break;
    case bsSingle: params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      params.Style |= WS_POPUP | WS_CAPTION;
      params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case bsToolWindow:
      params.Style |= WS_CAPTION;
      params.ExStyle |= WS_EX_TOOLWINDOW;
      break;
    case bsSizeToolWin:
      params.Style |= WS_CAPTION | WS_THICKFRAME;
      params.ExStyle |= WS_EX_TOOLWINDOW;
      break;
  }
  if (border_style_ != bsNone && border_icons_.Contains(biSystemMenu)) {
    params.Style |= WS_SYSMENU;
    // Dialogs and tool windows never get minimize or maximize boxes.
    const bool buttons = border_style_ != bsDialog && border_style_ != bsToolWindow && border_style_ != bsSizeToolWin;
    if (buttons && border_icons_.Contains(biMinimize)) params.Style |= WS_MINIMIZEBOX;
    if (buttons && border_icons_.Contains(biMaximize)) params.Style |= WS_MAXIMIZEBOX;
    // The help button is added only when no minimize or maximize box was set.
    if (border_icons_.Contains(biHelp) && (!buttons || !(params.Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)))) {
      params.ExStyle |= WS_EX_CONTEXTHELP;
    }
  }
  // The system picks the place (and, below, the size) only before the first show, and only for
  // captioned, non-popup windows; so bsDialog and bsNone never get it.
  if (!positioned_ && (position_ == poDefault || position_ == poDefaultPosOnly) && (params.Style & WS_CAPTION) &&
      !(params.Style & WS_POPUP)) {
    params.X = params.Y = CW_USEDEFAULT;
  }
  if (!positioned_ && (position_ == poDefault || position_ == poDefaultSizeOnly) && (params.Style & WS_CAPTION) &&
      !(params.Style & WS_POPUP)) {
    params.Width = params.Height = CW_USEDEFAULT;
  }
  // The main form has the task-bar button (the hidden application window
  // never shows, so it is the main form's either way); with
  // MainFormOnTaskBar it belongs to no other window. The other forms belong
  // to the main form (or the application window).
  TApplication* application = Application();
  TCustomForm* main_form = application->MainForm();
  // With no main form yet, the form being created is treated as the main one.
  if (!main_form || main_form == this) {
    params.WndParent = application->MainFormOnTaskBar() ? nullptr : application->Handle();
    params.ExStyle |= WS_EX_APPWINDOW;
  } else {
    params.WndParent = application->MainFormOnTaskBar() ? main_form->Handle() : application->Handle();
  }
  // The window class icon is the MAINICON resource of the executable.
  params.WindowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
}

void TCustomForm::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  // A default place or size was chosen by the system.
  RECT window{};
  // Bounds from the system are written straight into the fields: SetBounds would move the window
  // again.
  if (GetWindowRect(Handle(), &window)) {
    const TRect bounds = FromWinRect(window);
    if (bounds != BoundsRect()) {
      TControlAccess::SetBoundsFields(*this, bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
      TControlAccess::UpdateExplicitBounds(*this);
    }
  }
  // Layered attributes are not applied while designing.
  if (!ComponentState().Contains(csDesigning)) ApplyLayeredAttributes();
  if (glass_frame_->FrameExtended()) ExtendFrameIntoClientArea(Handle(), *glass_frame_);
}

TPoint TCustomForm::FrameSize() const {
  // Handle() is not const, and without a handle CreateParams needs a mutable form.
  auto* self = const_cast<TCustomForm*>(this);
  if (HandleAllocated()) {
    RECT window{}, client{};
    GetWindowRect(self->Handle(), &window);
    ::GetClientRect(self->Handle(), &client);
    // Example: window 336 by 279 with client 320 by 240 gives a frame of 16 by 39.
    return {(window.right - window.left) - client.right, (window.bottom - window.top) - client.bottom};
  }
  TCreateParams params;
  self->CreateParams(params);
  RECT frame{0, 0, 0, 0};
  // Without a window, the frame is computed from the style and extended style the window would
  // get, with no menu.
  AdjustWindowRectEx(&frame, params.Style, FALSE, params.ExStyle);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

TRect TCustomForm::GetClientRect() const {
  if (HandleAllocated()) return TScrollingWinControl::GetClientRect();
  const TPoint frame = FrameSize();
  // Without a window, the client area is the bounds less the frame, never negative.
  return Rect(0, 0, std::max(Width() - frame.X, 0), std::max(Height() - frame.Y, 0));
}

void TCustomForm::SetClientWidth(int32_t value) {
  // While reading, the value is held for Loaded, which applies it once the whole border is known.
  if (ComponentState().Contains(csReading)) {
    read_client_width_ = value;
    return;
  }
  SetWidth(value + FrameSize().X);
}

void TCustomForm::SetClientHeight(int32_t value) {
  if (ComponentState().Contains(csReading)) {
    read_client_height_ = value;
    return;
  }
  SetHeight(value + FrameSize().Y);
}

void TCustomForm::SetPixelsPerInch(int32_t value) {
  // Zero and negative values are ignored.
  if (value > 0) pixels_per_inch_ = value;
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
  if (value == border_icons_) return;
  border_icons_ = value;
  // Border style and icons are window styles, so the window is created again.
  RecreateWnd();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  if (value == border_style_) return;
  border_style_ = value;
  RecreateWnd();
}

// Takes effect only at the first show, when ApplyPosition runs.
void TCustomForm::SetPosition(TPosition value) { position_ = value; }

TWindowState TCustomForm::WindowState() const {
  // Without a showing window, the stored state is returned; otherwise the window's own state.
  if (!HandleAllocated() || !Showing()) return window_state_;
  HWND window = const_cast<TCustomForm*>(this)->Handle();
  if (IsIconic(window)) return wsMinimized;
  if (IsZoomed(window)) return wsMaximized;
  return wsNormal;
}

void TCustomForm::SetWindowState(TWindowState value) {
  window_state_ = value;
  if (!HandleAllocated() || !Showing()) return;
  // Indexed by the state in the order normal, minimized, maximized.
  static constexpr int kCommands[] = {SW_RESTORE, SW_MINIMIZE, SW_MAXIMIZE};
  ShowWindow(Handle(), kCommands[value]);
}

void TCustomForm::SetAlphaBlend(bool value) {
  if (value == alpha_blend_) return;
  alpha_blend_ = value;
  if (HandleAllocated() && !ComponentState().Contains(csDesigning)) ApplyLayeredAttributes();
}

void TCustomForm::SetAlphaBlendValue(uint8_t value) {
  if (value == alpha_blend_value_) return;
  alpha_blend_value_ = value;
  if (HandleAllocated() && !ComponentState().Contains(csDesigning)) ApplyLayeredAttributes();
}

void TCustomForm::ApplyLayeredAttributes() {
  HWND window = Handle();
  const LONG ex_style = GetWindowLongW(window, GWL_EXSTYLE);
  if (alpha_blend_) {
    // The layered style is added only when missing, then the opacity is set.
    if (!(ex_style & WS_EX_LAYERED)) SetWindowLongW(window, GWL_EXSTYLE, ex_style | WS_EX_LAYERED);
    SetLayeredWindowAttributes(window, 0, alpha_blend_value_, LWA_ALPHA);
  } else if (ex_style & WS_EX_LAYERED) {
    SetWindowLongW(window, GWL_EXSTYLE, ex_style & ~WS_EX_LAYERED);
    // Dropping the layered style is followed by a full redraw of the window, its frame and all
    // children.
    RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  }
}

void TCustomForm::UpdateGlassFrame(TObject*) {
  // Without composition the window frame is left alone, but the controls are still re-marked and
  // repainted.
  if (HandleAllocated() && Composition().DesktopComposition()) ExtendFrameIntoClientArea(Handle(), *glass_frame_);
  UpdateGlassFrameControls();
  Invalidate();
}

void TCustomForm::UpdateGlassFrameControls() { UpdateGlassFrameControlsSlot(*this); }

void TCustomForm::Resize() {
  TScrollingWinControl::Resize();
  // The glass-free area depends on the client size, so the marks are redone on every resize.
  if (glass_frame_->Enabled()) UpdateGlassFrameControls();
}

// ---- Showing and closing

void TCustomForm::Show() {
  SetVisible(true);
  // Also brings an existing window to the top of the z-order.
  if (HandleAllocated()) SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TCustomForm::CMVisibleChanged(TMessage& message) {
  if (ComponentState().Contains(csLoading)) return;  // Loaded shows it
  if (!Visible()) {
    // Read before the base class hides the window, so OnHide fires only if the form had been
    // showing.
    const bool was_showing = Showing();
    TScrollingWinControl::CMVisibleChanged(message);
    if (was_showing) DoHide();
    return;
  }
  // OnShow runs before the window exists or is placed.
  DoShow();
  HandleNeeded();
  // Positioned once per form; later shows keep the place the form was moved to.
  if (!positioned_) {
    positioned_ = true;
    ApplyPosition();
  }
  static constexpr int kCommands[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
  ShowWindow(Handle(), kCommands[window_state_]);
  TScrollingWinControl::CMVisibleChanged(message);
}

void TCustomForm::ApplyPosition() {
  TRect area;
  // Centres on the work area of the monitor holding the form's window.
  auto center_on_screen = [&] { area = Screen()->MonitorWorkArea(Handle()); };
  TCustomForm* main_form = Application()->MainForm();
  switch (position_) {
    case poScreenCenter: center_on_screen(); break;
    case poDesktopCenter: area = Screen()->DesktopRect(); break;
    case poMainFormCenter:
      // The main form itself falls back to the screen.
      if (main_form && main_form != this) area = main_form->BoundsRect();
      else center_on_screen();
      break;
    case poOwnerFormCenter:
      if (auto* owner = ObjectAs<TCustomForm>(Owner()); owner && owner != this) area = owner->BoundsRect();
      else if (main_form && main_form != this) area = main_form->BoundsRect();
      else center_on_screen();
      break;
    default: return;
  }
  // Example: area (0,0,1920,1080) and a 320 by 240 form give left 800, top 420.
  SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2, Width(), Height());
}

bool TCustomForm::CloseQuery() {
  bool can_close = true;
  OnCloseQuery(this, can_close);
  return can_close;
}

void TCustomForm::Close() {
  if (modal_) {
    // The modal loop ends with it and hides the form.
    if (CloseQuery()) modal_result_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // Closing the main form ends the application whatever action OnClose chose, other than caNone.
  if (Application()->MainForm() == this) {
    Application()->Terminate();
  } else if (action == caHide) {
    Hide();
  } else if (action == caMinimize) {
    SetWindowState(wsMinimized);
  } else {
    // The remaining action frees the form later through CM_RELEASE.
    Release();
  }
}

TModalResult TCustomForm::ShowModal() {
  modal_result_ = mrNone;
  modal_ = true;
  // Held in an optional so the other windows can be re-enabled before Hide rather than at scope
  // exit.
  std::optional<TTaskWindowsDisabled> others;
  others.emplace(HandleAllocated() ? Handle() : nullptr);
  Show();
  TApplication* application = Application();
  while (modal_result_ == mrNone) {
    application->HandleMessage();
    // Termination ends the loop with mrCancel, without asking CloseQuery.
    if (application->Terminated()) {
      modal_result_ = mrCancel;
    } else if (modal_result_ != mrNone && !CloseQuery()) {
      modal_result_ = mrNone;
    }
  }
  modal_ = false;
  // Enabled before the form hides, so that activation goes back to them.
  others.reset();
  Hide();
  return modal_result_;
}

// The form is freed when the posted message is dispatched, after the current handler has returned.
void TCustomForm::Release() { PostMessageW(Handle(), CM_RELEASE, 0, 0); }

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::WMActivate(TMessage& message) {
  DefaultHandler(message);
  // Any activation other than WA_INACTIVE counts as active.
  const bool active = LOWORD(message.WParam) != WA_INACTIVE;
  // OnActivate and OnDeactivate fire only when the state actually changes.
  if (active == active_) return;
  active_ = active;
  if (active) {
    OnActivate(this);
  } else {
    OnDeactivate(this);
  }
}

void TCustomForm::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_CLOSE: WMClose(message); break;
    case WM_ACTIVATE: WMActivate(message); break;
    // The form is freed here.
    case CM_RELEASE: Free(this); break;
    case CM_MODALRESULT: modal_result_ = static_cast<TModalResult>(message.WParam); break;  // nothing of the form may be touched afterwards
    default: TScrollingWinControl::Dispatch(message); break;
  }
}

TCustomForm* GetParentForm(TControl* control) {
  // Climbs to the topmost parent; null when that is not a form.
  if (!control) return nullptr;
  while (control->Parent()) control = control->Parent();
  return ObjectAs<TCustomForm>(control);
}
