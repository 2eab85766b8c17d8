// TRdImageButton's Paint: the background chosen by state (or the hover
// cross-fade), the design-time outline, the hit mask, the font colour by
// state, the caption, the icon, the check box and the two paint events.

#include <cstdlib>
#include <exception>

#include "engine/button/caption_text_device_win.h"
#include "engine/button/image_button_win.h"
#include "engine/image/design/design_rect.h"
#include "engine/image/design/nine_grid_draw_win.h"
#include "engine/style/controls/drawing_helpers_win.h"
#include "rtl/scoped_flag.h"
#include "vcl/bitmap.h"

namespace {

bool HasWidth(const TPicture* picture) { return picture && picture->Width() > 0; }

bool Designing(const TComponent& c) { return c.ComponentState().Contains(csDesigning); }

}  // namespace

// The inputs hold only whether each optional picture has a width, not the picture itself, so a
// role with an empty picture is seen as absent. The over and normal results prefer the PNG copies
// that PictureChanged keeps.
TGraphic* TRdImageButton::ChosenBackground() const {
  TBackgroundInputs in;
  in.state = state_;
  in.hover = hover_;
  in.enabled = Enabled();
  in.expand = expand_;
  in.down = HasWidth(Picture(kImageDown));
  in.over = HasWidth(Picture(kImageOver));
  in.disabled = HasWidth(Picture(kImageDisabled));
  in.selected = HasWidth(Picture(kImageSelected));
  in.expand_image = HasWidth(Picture(kExpandImage));
  switch (ChooseBackground(in)) {
    case TBackground::kDown: return Picture(kImageDown)->Graphic();
    // The copy exists only for a non-RDG over picture; otherwise the picture's own graphic is
    // returned.
    case TBackground::kOver: return over_copy_ ? over_copy_.get() : Picture(kImageOver)->Graphic();
    case TBackground::kDisabled: return Picture(kImageDisabled)->Graphic();
    case TBackground::kSelected: return Picture(kImageSelected)->Graphic();
    case TBackground::kExpand: return Picture(kExpandImage)->Graphic();
    case TBackground::kNormal: break;
  }
  // kNormal breaks out of the switch to reach this line, so the normal picture (or its copy) is
  // also the result for that case.
  return normal_copy_ ? normal_copy_.get() : Picture(kImageNormal)->Graphic();
}

// Blends the over and normal pictures with the pair of alphas FadeAlphas gives for the current
// step. It returns false without drawing when either has no graphic, and Paint then draws the
// plain background instead.
bool TRdImageButton::DrawFade(TCanvas& canvas, const TRect& client) {
  TGraphic* over = over_copy_ ? over_copy_.get() : Picture(kImageOver)->Graphic();
  TGraphic* normal = normal_copy_ ? normal_copy_.get() : Picture(kImageNormal)->Graphic();
  if (!over || !normal) return false;
  // The drawing order follows the direction. With 1 the over picture is drawn first and normal is
  // blended on top of it; with any other value the order is reversed.
  TGraphic* first = fade_direction_ == 1 ? over : normal;
  TGraphic* second = fade_direction_ == 1 ? normal : over;
  const auto [first_alpha, second_alpha] = FadeAlphas(hover_effect_, fade_step_);
  for (const auto& [graphic, alpha] : {std::pair{first, first_alpha}, std::pair{second, second_alpha}}) {
    const TDrawOptions options{TDrawOptions::kSourceOver, 0, alpha, TDrawOptions::kSourceAlpha};
    DrawBlended(options, &canvas, graphic, nullptr, image_option_.get(), client);
  }
  return true;
}

// The mask follows the client size and is made again only when that
// changes. A client too large for one picture gets no mask (the whole
// button then hits), and a failure here never leaves the paint.
void TRdImageButton::UpdateRangeMask(const TRect& client) {
  TGraphic* range = Picture(kImageRange)->Graphic();
  // With an empty design rect MaskHitTest reads the range picture directly at client coordinates,
  // so no scaled mask is needed.
  if (Designing(*this) || !range || image_option_->GetEmpty()) return;
  const int32_t w = client.Width();
  const int32_t h = client.Height();
  if (range_mask_->Width() == w && range_mask_->Height() == h) return;
  try {
    // The old mask is dropped before the size check. A client refused by MaskSizeAllowed therefore
    // leaves an empty mask, which MaskHitTest reads as a hit everywhere.
    range_mask_.reset(new TPngImage());
    if (!MaskSizeAllowed(w, h)) return;
    range_mask_->CreateBlank(6, 8, true, false, h, w);
    TPngImageCanvas& mask_canvas = range_mask_->Canvas();
    // MaskHitTest counts a black pixel as a miss, so only what the range picture paints over this
    // fill becomes hittable.
    mask_canvas.Brush().SetColor(clBlack);
    mask_canvas.FillRect(mask_canvas.ClipRect());
    // The range picture is stretched with the same design rect as the background, so mask pixels
    // line up with the drawn button.
    DrawWithDesignRect(&mask_canvas, range, client, nullptr, *image_option_);
    range_mask_->ReleaseDeviceContext();
  } catch (const std::exception&) {
    range_mask_.reset(new TPngImage());
  }
}

// Icons sit in role order from a base chosen by expand_, with the state added as an offset. A
// disabled control always uses iisDisabled. When that slot has no graphic, the base normal icon is
// returned instead, and it may itself be empty.
TPicture* TRdImageButton::IconForState() const {
  const int base = expand_ ? kUpNormalIcon : kDnNormalIcon;
  const int state = Enabled() ? icon_state_ : iisDisabled;
  TPicture* icon = Picture(static_cast<TPictureRole>(base + state));
  return icon->Graphic() ? icon : Picture(static_cast<TPictureRole>(base));
}

// Starts from the stored caption settings and overlays the icon layout and the skin font's shadow,
// so the layout sees the current icon settings.
TCaptionSettings TRdImageButton::EffectiveCaptionSettings() const {
  TCaptionSettings s = caption_settings_;
  s.text_shadow = WithFontShadow(SkinFont(), 0) != 0;
  s.icon_visible = icon_layout_.visible;
  s.icon_align = icon_layout_.align;
  s.icon_align_y = icon_layout_.align_y;
  s.icon_align_y_by_text = icon_layout_.align_y_by_text;
  s.icon_offset_y = icon_layout_.offset_y;
  return s;
}

TFontLines TRdImageButton::FontLinesOfFont() const {
  const TRdFont& font = SkinFont();
  return TFontLines{font.FontHeight(), font.FontTopLine(), font.FontBaseLine()};
}

// The icon is placed against the text rect from the previous pass, and found_ is replaced only
// afterwards. The icon is returned so that DrawIcon starts from the same state choice.
TPicture* TRdImageButton::LayOutAndDrawCaption(TCanvas& canvas) {
  const TRect client = ClientRect();
  TPicture* icon = icon_layout_.visible ? IconForState() : nullptr;
  const TRect icon_rect =
      icon ? GetIconPlacement(icon_layout_, client, found_.text_rect, icon->Width(), icon->Height(), true) : TRect{};
  // Transparent mode keeps text output from filling a box over the background picture.
  SetBkMode(canvas.Handle(), TRANSPARENT);
  TCanvasTextDevice device(canvas);
  found_ = LayOutCaption(device, EffectiveCaptionSettings(), caption_, client, icon_rect);
  return icon;
}

// When enabled, the state icon is used, or the normal icon if the state icon is empty. When
// disabled, a dedicated disabled icon is used if one exists; otherwise a greyed copy of the normal
// icon is made. That copy lives in grey until the method returns.
void TRdImageButton::DrawIcon(TCanvas& canvas, TPicture* icon) {
  if (!icon_layout_.visible) return;
  TPicture* fallback = Picture(expand_ ? kUpNormalIcon : kDnNormalIcon);
  TGraphic* graphic = nullptr;
  std::unique_ptr<TBitmap> grey;
  if (Enabled()) {
    graphic = HasWidth(icon) ? icon->Graphic() : HasWidth(fallback) ? fallback->Graphic() : nullptr;
  } else if (HasWidth(icon) && icon != fallback) {
    graphic = icon->Graphic();
  } else if (HasWidth(fallback)) {
    // No disable icon: a grey copy of the normal one.
    grey = std::make_unique<TBitmap>();
    grey->Assign(fallback->Graphic());
    GrayBitmap(grey.get(), true);
    graphic = grey.get();
  }
  if (!graphic) return;
  // The final placement uses the chosen graphic's own size, which may differ from the icon used
  // during layout.
  const TRect r =
      GetIconPlacement(icon_layout_, ClientRect(), found_.text_rect, graphic->Width(), graphic->Height(), false);
  canvas.Draw(r.Left, r.Top, graphic);
}

void TRdImageButton::DrawCheckBox(TCanvas& canvas) {
  if (!show_check_box_) return;
  // Each check state owns three consecutive roles in the order normal, hover, grayed; they are
  // read below as first, first + 1 and first + 2.
  const int first = check_state_ == cbChecked   ? kCheckBoxCheckedImage
                    : check_state_ == cbGrayed ? kCheckBoxHalfCheckedImage
                                               : kCheckBoxNormalImage;
  TPicture* normal = Picture(static_cast<TPictureRole>(first));
  TPicture* hover = Picture(static_cast<TPictureRole>(first + 1));
  TPicture* grayed = Picture(static_cast<TPictureRole>(first + 2));
  TPicture* chosen = normal;
  // Grayed applies only when the control is disabled and that picture exists. Hover applies only
  // when enabled, hot and present. Every other case keeps the normal picture.
  if (!Enabled() && grayed->Graphic()) {
    chosen = grayed;
  } else if (Enabled() && check_box_hot_ && hover->Graphic()) {
    chosen = hover;
  }
  // The rect is stored even when nothing is drawn, so GetCheckBoxRect returns it until the next
  // Invalidate resets it.
  check_box_rect_ = GetCheckBoxPlacement(check_box_layout_, ClientRect(), found_.text_rect, chosen->Width(),
                                         chosen->Height(), FontLinesOfFont());
  if (chosen->Width() >= 1 && chosen->Height() > 0) canvas.Draw(check_box_rect_.Left, check_box_rect_.Top, chosen->Graphic());
}

void TRdImageButton::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  canvas.SetFont(Font());
  // ChooseFontColor gives no value when no override applies, and the colour from Font() then
  // stays.
  if (const auto color = ChooseFontColor(state_, hover_, Checked(), font_colors_)) canvas.Font().SetColor(*color);

  // While measuring_ is set, only the caption layout below runs: the background, the mask, the
  // icon, the check box and both events are skipped.
  if (!measuring_) {
    TGraphic* normal = Picture(kImageNormal)->Graphic();
    // The outline is drawn with the pen in not mode, so a button with no normal picture stays
    // visible on any form background.
    if (Designing(*this) && (!normal || normal->Empty())) {
      canvas.Pen().SetStyle(psDash);
      canvas.Pen().SetMode(pmNot);
      canvas.Brush().SetStyle(bsClear);
      canvas.Rectangle(0, 0, Width(), Height());
    }
    // A direction of 1 or 2 means a fade is running; FadeTick puts it back to 0 when the fade
    // ends.
    const bool fading = !Designing(*this) && (fade_direction_ == 1 || fade_direction_ == 2);
    if (!(fading && DrawFade(canvas, client))) {
      TGraphic* background = ChosenBackground();
      if (background && !background->Empty()) {
        DrawWithDesignRect(&canvas, background, client, nullptr, *image_option_);
      }
    }
    UpdateRangeMask(client);
    OnPaintImage(this);
  }
  TPicture* icon = LayOutAndDrawCaption(canvas);
  if (measuring_) return;
  DrawIcon(canvas, icon);
  DrawCheckBox(canvas);
  OnPaintEnd(this);
}
