#pragma once
// TRdGraphicControl: the base of the engine's windowless controls. Besides
// what a framework TGraphicControl does it has
// - a skin class (AllSkin) whose drawing settings apply when it paints:
//   constant alpha, scale, grey, blur and smoothing; on a memory surface it
//   paints through a paint buffer, so that a repaint caused only by its
//   parent re-uses the last image without running Paint again (the
//   buffer's stamp is reset, and its dirty rectangle grown, whenever the
//   control itself is invalidated: windowless_invalidation_win.h);
// - a skin font (TRdFont) in place of the framework font, following the
//   control's skin class, and a canvas whose font is one (TRdControlCanvas);
// - an auto-align sub-component (TRdAutoAlign) with its size constraints;
// - a design size that streams as "DesignSize";
// - a list of windowless children, which it tells of colour, font and hint
//   changes, paints after itself on memory surfaces and frees with itself;
// - a guard that refuses its destruction while it is inside its own
//   message handling (freeing a button from its own OnClick), with
//   "[depth]Can't Destroy "Name" In Self.ProcessMsg!".
//
//   auto* button = new TMyControl(form);       // a TRdGraphicControl with a Paint
//   button->SetParent(form);
//   button->AllSkin()->SetDrawValue(0, 128);   // drawn at half opacity
//
// The edge positions Left_Right, Top_Bottom, Left_Invert and Top_Invert are
// in edge_positions_win.h.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/style/fonts/rd_font_win.h"
#include "engine/style/skin/skin_class_win.h"
#include "vcl/custom_controls.h"
#include "vcl/margins.h"

class TRdAutoAlign;
class TRdSizeConstraints;

// Sender, X, Y, hit result (in/out: not 0 is a hit).
using TOnMouseHitTest = TEventOf<TObject*, int32_t, int32_t, int32_t&>;

class TRdGraphicControl : public TGraphicControl {
  RD_CLASS(TRdGraphicControl, TGraphicControl)
  explicit TRdGraphicControl(TComponent* owner);
  ~TRdGraphicControl() override;

  TRdSkinClass* AllSkin() const { return all_skin_.get(); }
  // Takes `value` unless it already names the same skin.
  void SetAllSkin(TRdSkinClass* value);
  TRdAutoAlign* AutoAlign() const { return auto_align_; }
  // The control's font (Font()) as the skin font it is.
  TRdFont& SkinFont() const { return static_cast<TRdFont&>(Font()); }
  // For descendants that publish Font: stored unless inherited or the
  // desktop's.
  bool IsFontStored() const { return !ParentFont() && !DesktopFont(); }

  bool HitTest() const { return hit_test_; }
  void SetHitTest(bool value) { hit_test_ = value; }
  TOnMouseHitTest OnMouseHitTest;
  // After the control and its children painted into a memory surface.
  TNotifyEvent OnPaintFinally;
  TNotifyEvent OnPosChanged;

  // The windowless control containing this one (none: the parent window's).
  // Every control of such a tree keeps the parent-window field of the
  // window hosting the tree's top control, but only the top control is in
  // that window's control list; the others are reached through their
  // container's children.
  TRdGraphicControl* ParentControl() const { return parent_control_; }
  // Leaves the current container's children and joins `value`'s (on top),
  // taking its colour, font and hint settings; none puts the control back
  // into its window's control list. EInvalidOperation "A control cannot
  // have itself as its parent" for this control or one of its descendants.
  virtual void SetParentControl(TRdGraphicControl* value);
  // The outermost container of this control's tree (itself without one).
  TRdGraphicControl* TopControl();
  const TRdGraphicControl* TopControl() const;
  const std::vector<TRdGraphicControl*>& Children() const { return children_; }
  TPoint ChildOffset() const { return child_offset_; }
  // The children's scroll position: they are painted and hit shifted by
  // minus it. The client coordinates of the control are its own shifted by
  // it: a child's Left and Top are client coordinates.
  virtual void SetChildOffset(int32_t x, int32_t y);
  // Moves this control to `index` among its container's children (clamped;
  // first = bottom). Nothing without a container.
  void SetChildIndex(int32_t index);
  // The child under `point` (own coordinates, or client ones when
  // `client`), the topmost first; hidden ones never, disabled ones when
  // allowed, and only where the child's CM_HITTEST says so. With
  // `all_levels` the deepest descendant there. None when no child is hit.
  TRdGraphicControl* ChildAtPos(TPoint point, bool allow_disabled, bool client, bool all_levels) const;

  // Inner spacing of the children's area; a change realigns.
  TPadding* Padding() const { return padding_.get(); }
  // Alignment of the children, nested like the framework's: the last
  // EnableAlign runs what was asked meanwhile.
  void DisableAlign() { ++align_level_; }
  void EnableAlign();
  void Realign() { AlignControl(nullptr); }
  void AlignControl(TControl* child);
  // The area the children are placed in, in the container's parent's
  // coordinates (it moves no child).
  virtual void AlignControls(TControl* child, TRect& rect);
  // The client rectangle less the padding.
  virtual void AdjustClientRect(TRect& rect);
  // The container size a child's anchors are measured against: the
  // current size, the design size while a stream is read, less padding.
  virtual void UpdateControlOriginalParentSize(TControl* child, TPoint& size);

  // The direct child under the mouse (or holding the capture), told of
  // the mouse's entering and leaving; none while the mouse is elsewhere.
  TRdGraphicControl* MouseControl() const { return mouse_control_; }
  // Set by a mouse move over the control, cleared when the mouse leaves it.
  bool MouseInside() const { return mouse_inside_; }

  // The client size at design time (streamed as "DesignSize").
  TPoint DesignSize() const { return design_size_; }
  // Nested calls of WndProc running now.
  int32_t MessageDepth() const { return message_depth_; }

  // Drops the opaque style once the skin draws the control translucent,
  // scaled down or blurred (it is never put back here).
  virtual void DrawChanged(TObject* sender);
  // OnPosChanged; the engine's SetBounds calls it after a move or resize.
  virtual void DoPosChanged();

  void SetParent(TWinControl* parent) override;
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  bool HasParent() const override;
  // The children of `root`, in order: they stream inside their container.
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;
  void ReadState(TReader& reader) override;
  void SetZOrder(bool top_most) override;
  void Update() override;
  void Repaint() override;
  // Inside a container: the DC of the window hosting the tree, its origin
  // at this control's place there and clipped to it.
  HDC GetDeviceContext(HWND& window) override;
  // The children's size limits, then the framework's.
  void ConstrainedResize(int32_t& min_width, int32_t& min_height, int32_t& max_width, int32_t& max_height) override;

  // Mouse messages for a child under the mouse (or holding the capture)
  // go on to it in its coordinates (container_mouse_win.h), and its
  // entering and leaving are told; a transparent hit test (-1) becomes a
  // hit where a child is.
  void WndProc(TMessage& message) override;
  // Refuses (raises) while a message of this control, or of a windowless
  // child, is being handled; asks the children too.
  void BeforeDestruction() override;
  void Loaded() override;
  void DefineProperties(TFiler& filer) override;
  void ChangeScale(int32_t m, int32_t d) override;

 protected:
  void WMPaint(TMessage& message) override;
  void CMHitTest(TMessage& message) override;
  void CMColorChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  void CMShowHintChanged(TMessage& message) override;
  void CMParentColorChanged(TMessage& message) override;
  void CMParentFontChanged(TMessage& message) override;
  void CMParentShowHintChanged(TMessage& message) override;

  // Paints the children into `dc` (the control's own coordinates), each
  // at its place less the child offset.
  void PaintChildren(HDC dc);

 private:
  // The paint pipeline (graphic_control_paint_win.cpp).
  struct TPaintPlan;
  bool PlanBufferedPaint(const TRect& clip, TPaintPlan& plan);
  void PaintBuffered(HDC dc, TPaintPlan& plan);
  void PaintDirect(HDC dc, bool memory_surface);
  void PaintFinally(HDC dc);
  void SendToChildren(UINT msg);
  // The mouse among the children (windowless_children_mouse_win.cpp).
  bool RouteMouseToChildren(TMessage& message);
  // `capture`: the windowless control holding the capture of this tree's
  // window, none without.
  void TrackMouseChild(TPoint pos, TControl* capture);
  void LeaveMouseChild();
  // The child that is `control` or contains it; none outside this control.
  TRdGraphicControl* ChildHolding(TControl* control) const;
  void PaddingChanged(TObject*) { Realign(); }
  // Every descendant takes this control's parent-window field.
  void PropagateParentWindow();
  void ChildrenConstrainSize(int32_t& min_width, int32_t& min_height, int32_t& max_width, int32_t& max_height);
  bool NeedsDesignSize() const;

  TRdGraphicControl* parent_control_ = nullptr;
  std::vector<TRdGraphicControl*> children_;  // not owned
  TPoint child_offset_;
  TPoint design_size_;
  TRdGraphicControl* mouse_control_ = nullptr;  // one of children_, not owned
  bool mouse_inside_ = false;
  int32_t message_depth_ = 0;
  int32_t align_level_ = 0;
  std::unique_ptr<TPadding> padding_;
  bool hit_test_ = true;
  std::unique_ptr<TRdSkinClass> all_skin_;
  TRdAutoAlign* auto_align_ = nullptr;           // owned as a sub-component
  TRdSizeConstraints* constraints_ = nullptr;    // installed by the auto-align
};

// A DC whose selected bitmap is the system's default one-pixel bitmap: a
// window's or a paint's DC, which the control paints into directly.
bool IsPlainDC(HDC dc);

