#pragma once
// Containers the framework draws itself, so that the windowless controls
// inside them are painted by them (a native group box window could not):
// TPanel, with bevels and a caption, and TGroupBox, a themed frame with a
// caption. Both show their parent's background through them while
// ParentBackground is on (the default), and fill with Color otherwise.

#include <cstdint>

#include "vcl/custom_controls.h"
#include "vcl/text_alignment.h"

RD_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)

class TCustomPanel : public TCustomControl {
  RD_CLASS(TCustomPanel, TCustomControl)
  explicit TCustomPanel(TComponent* owner);

  TBevelCut BevelOuter() const { return bevel_outer_; }
  void SetBevelOuter(TBevelCut value);
  TBevelCut BevelInner() const { return bevel_inner_; }
  void SetBevelInner(TBevelCut value);
  // Width of each bevel in pixels (at least 1).
  int32_t BevelWidth() const { return bevel_width_; }
  void SetBevelWidth(int32_t value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TVerticalAlignment VerticalAlignment() const { return vertical_alignment_; }
  void SetVerticalAlignment(TVerticalAlignment value);
  bool ShowCaption() const { return show_caption_; }
  void SetShowCaption(bool value);
  // On: every change of size repaints the whole panel. Off: only the
  // bevels are repainted (and what the size change uncovers), unless
  // there is a caption, which moves with the size.
  bool FullRepaint() const { return full_repaint_; }
  void SetFullRepaint(bool value) { full_repaint_ = value; }

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void WMEraseBkgnd(TMessage& message) override;
  void WMWindowPosChanged(TMessage& message) override;

 private:
  // The pixels the bevels take from each side.
  int32_t BevelPixels() const;

  TBevelCut bevel_outer_ = bvRaised;
  TBevelCut bevel_inner_ = bvNone;
  int32_t bevel_width_ = 1;
  TAlignment alignment_ = taCenter;
  TVerticalAlignment vertical_alignment_ = taVerticalCenter;
  bool show_caption_ = true;
  bool full_repaint_ = true;
};

class TPanel : public TCustomPanel {
  RD_CLASS(TPanel, TCustomPanel)
  using TCustomPanel::TCustomPanel;
};

class TCustomGroupBox : public TCustomControl {
  RD_CLASS(TCustomGroupBox, TCustomControl)
  explicit TCustomGroupBox(TComponent* owner);

 protected:
  // The frame starts half a text line down; the caption interrupts it at
  // the top left. Themed (the BUTTON class's group box part) when visual
  // styles are active, an etched edge otherwise.
  void Paint() override;
  void WMEraseBkgnd(TMessage& message) override;
};

class TGroupBox : public TCustomGroupBox {
  RD_CLASS(TGroupBox, TCustomGroupBox)
  using TCustomGroupBox::TCustomGroupBox;
};
