/*
 * Implements the text label. Setters store a setting, re-measure when the setting affects size,
 * and invalidate. Measuring runs DrawText with DT_CALCRECT on a screen context using the same
 * flags as painting, so AutoSize and Layout agree with what Paint draws. Transparency is not
 * stored in a field: it is the absence of csOpaque from the control style. AdjustSize also runs
 * after text and font change messages.
 */
#include "vcl/label.h"

#include "vcl/control_text.h"
#include "vcl/handle_owners.h"
#include "vcl/published_props.h"
#include "vcl/win_geometry.h"

RD_DEFINE_CLASS(TCustomLabel)
RD_DEFINE_CLASS(TLabel,
                RD_ENABLED_VISIBLE_PROPS(TLabel), RD_COLOR_PROPS(TLabel, true), RD_FONT_PROPS(TLabel), RD_MOUSE_EVENT_PROPS(TLabel),
                Prop(u"Caption", &TLabel::Caption, &TLabel::SetCaption),
                Prop(u"Alignment", &TLabel::Alignment, &TLabel::SetAlignment).Default(taLeftJustify),
                Prop(u"AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize).Default(true),
                Prop(u"Layout", &TLabel::Layout, &TLabel::SetLayout).Default(tlTop),
                Prop(u"ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar).Default(true),
                Prop(u"Transparent", &TLabel::Transparent, &TLabel::SetTransparent).Default(false),
                Prop(u"WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(false))

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  // Labels start opaque, which makes Transparent false by default.
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque, csReplicatable});
  SetBounds(0, 0, 65, 17);
  SetAutoSize(true);
}

void TCustomLabel::SetWordWrap(bool value) {
  if (value == word_wrap_) return;
  word_wrap_ = value;
  AdjustSize();
  Invalidate();
}

void TCustomLabel::SetAlignment(TAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout value) {
  if (value == layout_) return;
  layout_ = value;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool value) {
  // Transparency is compared against the style flag, the only place it is kept.
  if (value == Transparent()) return;
  TControlStyle style = ControlStyle();
  if (value) {
    style.Exclude(csOpaque);
  } else {
    style.Include(csOpaque);
  }
  SetControlStyle(style);
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
  if (value == show_accel_char_) return;
  show_accel_char_ = value;
  AdjustSize();
  Invalidate();
}

uint32_t TCustomLabel::DrawTextFlags() const {
  static constexpr uint32_t kAlignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  // The table is indexed by the alignment value, in the order left, right, centre.
  uint32_t flags = DT_EXPANDTABS | kAlignments[alignment_];
  // Wrapping and single-line drawing exclude each other.
  flags |= word_wrap_ ? DT_WORDBREAK : DT_SINGLELINE;
  // With accelerators off, an ampersand is drawn literally instead of underlining the next
  // character.
  if (!show_accel_char_) flags |= DT_NOPREFIX;
  return flags;
}

namespace {

// The rectangle DrawText needs for `text` in `font`, starting from `rect`
// (whose width bounds wrapped text), measured on a screen context so that
// no window is needed.
TRect MeasureText(const TFont& font, const String& text, TRect rect, uint32_t flags) {
  TWindowDC screen(nullptr);
  // Without a screen context the starting rectangle comes back unmeasured.
  if (!screen.Handle()) return rect;
  HGDIOBJ old_font = SelectObject(screen.Handle(), font.Handle());
  RECT r = ToWinRect(rect);
  DrawTextW(screen.Handle(), reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()), &r,
            flags | DT_CALCRECT);
  SelectObject(screen.Handle(), old_font);
  return FromWinRect(r);
}

// What the label measures: an empty caption (or a lone accelerator mark)
// still takes one line.
String MeasuredCaption(const String& caption, bool show_accel_char) {
  // Example: an empty caption, or "&" while accelerators show, measures as a single space, so the
  // label keeps one line's height.
  if (caption.empty() || (show_accel_char && caption == u"&")) return caption + u" ";
  return caption;
}

}  // namespace

bool TCustomLabel::CanAutoSize(int32_t& width, int32_t& height) {
  const TRect needed =
      MeasureText(Font(), MeasuredCaption(GetText(), show_accel_char_), Rect(0, 0, width, 0), DrawTextFlags());
  // A wrapped label keeps its proposed width, and DrawText grows only the height.
  if (!word_wrap_) width = needed.Width();
  height = needed.Height();
  return true;
}

void TCustomLabel::AdjustSize() {
  if (!AutoSize()) {
    TGraphicControl::AdjustSize();
    return;
  }
  // No measuring happens while the component is loading.
  if (ComponentState().Contains(csLoading)) return;
  int32_t width = Width();
  int32_t height = Height();
  if (!CanAutoSize(width, height)) return;
  // A right-aligned label keeps its right edge. Example: Left 10, Width 100, new width 60 gives
  // left 50.
  const int32_t left = alignment_ == taRightJustify ? Left() + Width() - width : Left();
  SetBounds(left, Top(), width, height);
}

void TCustomLabel::CMTextChanged(TMessage& message) {
  TGraphicControl::CMTextChanged(message);
  AdjustSize();
}

void TCustomLabel::CMFontChanged(TMessage& message) {
  TGraphicControl::CMFontChanged(message);
  AdjustSize();
}

void TCustomLabel::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client = ClientRect();
  if (!Transparent()) {
    canvas.Brush().SetColor(Color());
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(client);
  }
  canvas.SetFont(Font());
  const String text = GetText();
  const uint32_t flags = DrawTextFlags();
  TRect rect = client;
  // The text is shifted down by the full spare height for tlBottom and by half of it otherwise.
  // Example: client 40 high, text 16 gives an offset of 24, or 12 when centred. A text taller than
  // the client gives a negative offset.
  if (layout_ != tlTop) {
    const TRect needed = MeasureText(Font(), MeasuredCaption(text, show_accel_char_), client, flags);
    const int32_t offset = client.Height() - needed.Height();
    rect.Top += layout_ == tlBottom ? offset : offset / 2;
  }
  DrawControlText(canvas, rect, text, flags, Enabled());
}
