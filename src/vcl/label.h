#pragma once
// TLabel: windowless text. The caption is drawn with the control's font in
// its bounds, aligned horizontally (Alignment) and vertically (Layout),
// optionally word-wrapped; "&x" underlines x unless ShowAccelChar is off.
// An opaque label (Transparent off) fills its area with Color first; a
// transparent one lets its parent show through. With AutoSize the label
// takes the size its text needs whenever caption, font or wrapping change
// (a wrapped label keeps its width; a right-aligned one its right edge).

#include <cstdint>

#include "vcl/custom_controls.h"
#include "vcl/text_alignment.h"

class TCustomLabel : public TGraphicControl {
  RD_CLASS(TCustomLabel, TGraphicControl)
  explicit TCustomLabel(TComponent* owner);

  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout value);
  bool Transparent() const { return !ControlStyle().Contains(csOpaque); }
  void SetTransparent(bool value);
  bool ShowAccelChar() const { return show_accel_char_; }
  void SetShowAccelChar(bool value);

  // The size the caption needs: the proposed width when wrapping, else the
  // widest line; the height of all lines (an empty caption measures as one
  // line). True: the label can take it.
  bool CanAutoSize(int32_t& width, int32_t& height) override;
  // With AutoSize on, takes the size CanAutoSize gives; a right-aligned
  // label keeps its right edge.
  void AdjustSize() override;

 protected:
  void Paint() override;
  void CMTextChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;

 private:
  // DrawText flags for the current settings (without DT_CALCRECT).
  uint32_t DrawTextFlags() const;

  bool word_wrap_ = false;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool show_accel_char_ = true;
};

class TLabel : public TCustomLabel {
  RD_CLASS(TLabel, TCustomLabel)
  using TCustomLabel::TCustomLabel;
};
