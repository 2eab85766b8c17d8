/*
 * Keeps a borderless popup form's content as a layered-window image that it composes itself.
 * Window creation strips the caption and frame styles, adds the layered style and pushes a first
 * layer. After that, showing, resizing, some bounds changes and WM_PAINT recompose the layer
 * through UpdateLayer. UpdateLayer paints the form and its windowed children into a 32-bit scratch
 * image and hands it to UpdateLayeredWindow with blend_. layer_width_ and layer_height_ hold the
 * last pushed size so that UpdateLayerSize skips pushes at the same size, and layer_dc_ is set
 * only while composing.
 */
#include "engine/style/forms/rd_layer_form_win.h"

#include "engine/image/picture/platform_drawing_win.h"
#include "engine/image/picture/scratch_images_win.h"
#include "engine/style/controls/drawing_helpers_win.h"
#include "engine/style/controls/scale_support_win.h"
#include "engine/style/paint/parent_background_win.h"
#include "vcl/composition.h"
#include "vcl/control_access.h"
#include "vcl/published_props.h"

// AlphaBlend always reads true, ignores writes and is not stored; the default of AlphaBlendValue
// is 255, which matches the initial SourceConstantAlpha in blend_.
RD_DEFINE_CLASS(TRdLayerForm,
                Prop(u"AlphaBlend", [](const TRdLayerForm&) { return true; }, [](TRdLayerForm&, bool) {})
                    .Stored(false),
                Prop(u"AlphaBlendValue", &TRdLayerForm::AlphaBlendValue, &TRdLayerForm::SetAlphaBlendValue)
                    .Default(255),
                Prop(u"AllSkin", &TRdLayerForm::AllSkin, &TRdLayerForm::SetAllSkin))

TRdLayerForm::TRdLayerForm(TComponent* owner) : TForm(owner), skinned_(*this, true) { Initialize(); }

TRdLayerForm::TRdLayerForm(TComponent* owner, TCreateNew tag) : TForm(owner, tag), skinned_(*this, true) {
  Initialize();
}

// The skin class goes with this object, after the window: while the base
// destroys the window, its messages reach the base's handling only.
TRdLayerForm::~TRdLayerForm() { Destroying(); }

// With Color clNone, PaintWindow fills nothing, so only the children mark the otherwise
// transparent layer.
void TRdLayerForm::Initialize() {
  SetAutoScroll(false);
  SetDoubleBuffered(true);
  SetColor(clNone);
  SetControlStyle(ControlStyle() - TControlStyle{csNeedsBorderPaint});
}

void TRdLayerForm::SetAlphaBlendValue(uint8_t value) {
  // An equal value returns early, so no push happens.
  if (value == blend_.SourceConstantAlpha) return;
  blend_.SourceConstantAlpha = value;
  // Without a window the value is only kept; the UpdateLayer run by CreateWnd pushes it later with
  // blend_.
  if (!HandleAllocated()) return;
  // No size, DC or position is passed, so only the blend changes and the pushed image stays.
  Composition().UpdateLayeredWindow(Handle(), nullptr, nullptr, nullptr, nullptr, nullptr, 0, &blend_, ULW_ALPHA);
}

void TRdLayerForm::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  // WS_POPUP is cleared with the frame bits and then set again, so the result is a popup without a
  // caption or sizing frame, whatever the base chose.
  params.Style &= ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_THICKFRAME);
  params.Style |= WS_POPUP;
  params.ExStyle &= ~static_cast<DWORD>(WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME);
}

void TRdLayerForm::CreateWnd() {
  TForm::CreateWnd();
  // After the framework's own layered attributes (off), every time the
  // window is made again; a new window has no layer until one is pushed
  // (the framework shows it before it tells DoShow).
  if (ComponentState().Contains(csDesigning)) return;
  // Not reached at design time, so a designed form stays an ordinary window.
  MakeLayered();
  UpdateLayer();
}

void TRdLayerForm::MakeLayered() {
  const LONG ex_style = GetWindowLongW(Handle(), GWL_EXSTYLE);
  // The style is written only when it is missing.
  if (!(ex_style & WS_EX_LAYERED)) SetWindowLongW(Handle(), GWL_EXSTYLE, ex_style | WS_EX_LAYERED);
}

void TRdLayerForm::DoShow() {
  TForm::DoShow();
  // Pushes only if the size differs from the last push.
  UpdateLayerSize();
}

void TRdLayerForm::Resize() {
  // The layer follows the new size before the base Resize runs.
  UpdateLayerSize();
  TForm::Resize();
}

void TRdLayerForm::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TForm::SetBounds(left, top, width, height);
  // Only with GlassFrame on and ScreenSnap off; other bounds changes reach the layer through
  // Resize or a paint.
  if (!ScreenSnap() && GlassFrame() && HandleAllocated()) UpdateLayerSize();
}

void TRdLayerForm::UpdateLayerSize() {
  // For example, with 300x200 pushed and Width/Height still 300x200, nothing happens; at 301x200,
  // UpdateLayer runs.
  if (!HandleAllocated() || (Width() == layer_width_ && Height() == layer_height_)) return;
  UpdateLayer();
}

void TRdLayerForm::UpdateLayer() {
  if (!HandleAllocated()) return;
  // The window's own size now: a remembered one may be stale, and the push
  // would resize the window to it.
  RECT window{};
  if (!GetWindowRect(Handle(), &window)) return;
  const int32_t width = window.right - window.left, height = window.bottom - window.top;
  // An empty or inverted window rectangle pushes nothing and leaves the remembered size as it was.
  if (width <= 0 || height <= 0) return;
  layer_width_ = width;
  layer_height_ = height;
  TPngImagePtr image = AcquireScratch32({.Width = width, .Height = height, .WithDc = true});
  HDC dc = image->DeviceContext();
  if (!dc) return;
  // The guard clears layer_dc_ on every return after it is set, so LayerDC() returns a DC only
  // during composing.
  struct TLayerDC {
    HDC& field;
    ~TLayerDC() { field = nullptr; }
  } reset{layer_dc_};
  layer_dc_ = dc;
  // BLACKNESS sets every pixel to zero, which is fully transparent, so nothing left in the scratch
  // image can show through.
  PlatformBitBlt(dc, 0, 0, width, height, nullptr, 0, 0, BLACKNESS);
  // The form is its own coordinate parent, with no stop control and no area limit, so its whole
  // window tree is painted.
  PaintWindowedInto(*this, dc, 0, 0, nullptr, nullptr, *this);
  // Pending GDI drawing must be finished before the push reads the image.
  GdiFlush();
  POINT source{0, 0};
  SIZE size{width, height};
  // The position argument is null, so the window stays in place while the image and size are
  // replaced.
  Composition().UpdateLayeredWindow(Handle(), nullptr, nullptr, &size, dc, &source, 0, &blend_, ULW_ALPHA);
}

TRect TRdLayerForm::GetClientRect() const { return skinned_.ClientRect(TForm::GetClientRect()); }

void TRdLayerForm::AlignControls(TControl* control, TRect& rect) {
  // Alignment runs while the guard built from the form and its skin is alive.
  THiddenWhileScaled hidden(*this, AllSkin());
  TForm::AlignControls(control, rect);
}

void TRdLayerForm::WriteState(TWriter& writer) {
  TUnscaledSize unscaled(*this, AllSkin());
  TForm::WriteState(writer);
}

void TRdLayerForm::Loaded() {
  // Skin values are applied before the base Loaded runs.
  AllSkin()->ApplySkinValues(true);
  TForm::Loaded();
}

void TRdLayerForm::WndProc(TMessage& message) {
  // skinned_ sees each message first, and the record it returns lives until the base handling
  // returns.
  const TMousePosRecord unscaled = skinned_.BeforeMessage(message);
  TForm::WndProc(message);
}

void TRdLayerForm::PaintWindow(HDC dc) {
  // Only a real colour fills the client area; clNone leaves it transparent.
  if (Color() != clNone) {
    const RECT client{0, 0, Width(), Height()};
    FillRect(dc, &client, Brush().Handle());
  }
  TForm::PaintWindow(dc);
}

void TRdLayerForm::WMPaint(TMessage& message) {
  // A WM_PAINT that carries a DC is a request to paint into that DC, for example from
  // PaintWindowedInto. The translucency flag is set when the colour's alpha is below 255.
  if (TWMPaint{message}.DC()) {
    skinned_.Paint(message, ColorAlpha(Color()) < 255);
    return;
  }
  // The window's content is the pushed layer: nothing is painted the usual way.
  if (HandleAllocated()) {
    // Validating stops WM_PAINT from repeating; a minimized window is not recomposed.
    ValidateRect(Handle(), nullptr);
    if (!IsIconic(Handle())) UpdateLayer();
  }
  message.Result = 0;
}

void TRdLayerForm::WMEraseBkgnd(TMessage& message) {
  HDC dc = reinterpret_cast<HDC>(message.WParam);
  // Only an erase whose WParam equals its LParam (as PaintParentBackground sends it) clears the
  // clip box to black. PaintWindowedInto's erase, with LParam 0, draws nothing. Both report the
  // background as erased.
  if (dc && message.WParam == static_cast<WPARAM>(message.LParam)) {
    RECT clip{};
    GetClipBox(dc, &clip);
    PlatformBitBlt(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, nullptr, 0, 0,
                   BLACKNESS);
  }
  message.Result = 1;
}

// Returning 0 without changing the rectangle makes the client area the whole window.
void TRdLayerForm::WMNCCalcSize(TMessage& message) { message.Result = 0; }

// There is no non-client area to draw.
void TRdLayerForm::WMNCPaint(TMessage& message) { message.Result = 0; }
