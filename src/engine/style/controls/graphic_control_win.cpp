#include "engine/style/controls/graphic_control_win.h"

#include <algorithm>

#include "engine/image/picture/scratch_images_win.h"
#include "engine/style/controls/auto_align_win.h"
#include "engine/style/controls/edge_positions_win.h"
#include "engine/style/controls/rd_control_canvas_win.h"
#include "engine/style/controls/rd_size_constraints_win.h"
#include "rtl/exceptions.h"
#include "rtl/filer.h"
#include "rtl/numbers.h"
#include "vcl/control_access.h"
#include "vcl/handle_owners.h"
#include "vcl/published_props.h"
#include "vcl/win_geometry.h"

RD_DEFINE_CLASS(TRdGraphicControl,
                Prop(u"OnPosChanged", &TRdGraphicControl::OnPosChanged, &TRdGraphicControl::OnPosChanged),
                Prop(u"OnPaintFinally", &TRdGraphicControl::OnPaintFinally, &TRdGraphicControl::OnPaintFinally),
                Prop(u"OnMouseHitTest", &TRdGraphicControl::OnMouseHitTest, &TRdGraphicControl::OnMouseHitTest),
                Prop(u"OnMouseActivate", &TRdGraphicControl::OnMouseActivate,
                     &TRdGraphicControl::OnMouseActivate),
                Prop(u"OnResize", &TRdGraphicControl::OnResize, &TRdGraphicControl::OnResize),
                Prop(u"HitTest", &TRdGraphicControl::HitTest, &TRdGraphicControl::SetHitTest).Default(true),
                RD_EDGE_POSITION_PROPS(TRdGraphicControl))

TRdGraphicControl::TRdGraphicControl(TComponent* owner) : TGraphicControl(owner) {
  ReplaceCanvas(std::make_unique<TRdControlCanvas>(this));
  all_skin_ = std::make_unique<TRdSkinClass>(this, nullptr, nullptr);
  all_skin_->Draw()->OnChange = TNotifyEvent::Bind<&TRdGraphicControl::DrawChanged>(this);
  // The font's skin class is a child of the control's, so applying the
  // control's skin reaches the font (a skin class that goes first lets its
  // children go).
  ReplaceFont(std::make_unique<TRdFont>(this, all_skin_.get()));
  auto_align_ = new TRdAutoAlign(this);
  constraints_ = auto_align_->Constraints();
  SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
  padding_ = std::make_unique<TPadding>();
  padding_->OnChange = TNotifyEvent::Bind<&TRdGraphicControl::PaddingChanged>(this);
}

TRdGraphicControl::~TRdGraphicControl() {
  Destroying();
  if (parent_control_) {
    // Leaving the container must not put the control into the window.
    TControlAccess::SetParentField(*this, nullptr);
    SetParentControl(nullptr);
  }
  // Every child was asked in BeforeDestruction; each is taken off the list
  // before it goes, so the loop ends whatever a child's destructor does.
  while (!children_.empty()) {
    TRdGraphicControl* last = children_.back();
    children_.pop_back();
    last->parent_control_ = nullptr;
    TControlAccess::SetParentField(*last, nullptr);  // it is in no window's list
    delete last;
  }
  auto_align_ = nullptr;  // freed with the owned components
  constraints_ = nullptr;
}

void TRdGraphicControl::SetAllSkin(TRdSkinClass* value) {
  if (!all_skin_->SameSkin(value)) all_skin_->Assign(value);
}

void TRdGraphicControl::SetChildOffset(int32_t x, int32_t y) {
  if (child_offset_ == TPoint{x, y}) return;
  child_offset_ = {x, y};
  Invalidate();
}

void TRdGraphicControl::DrawChanged(TObject*) {
  const TRdSkinClass& skin = *all_skin_;
  if (ControlStyle().Contains(csOpaque) &&
      (skin.DrawScale() < 100 || skin.DrawAlpha() < 255 || skin.Draw()->DrawBlur() > 0)) {
    SetControlStyle(ControlStyle() - TControlStyle{csOpaque});
  }
}

void TRdGraphicControl::DoPosChanged() { OnPosChanged(this); }

// ---- Messages and the destroy guard

void TRdGraphicControl::WndProc(TMessage& message) {
  struct Depth {
    int32_t& depth;
    explicit Depth(int32_t& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } depth{message_depth_};
  if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST) {
    if (RouteMouseToChildren(message)) return;
  } else if (message.Msg == CM_MOUSELEAVE && message.WParam == 0 && message.LParam == 0) {
    LeaveMouseChild();
  }
  TGraphicControl::WndProc(message);
  if (message.Msg == CM_HITTEST && message.Result == -1 &&
      ChildAtPos(PointFromLParam(message.LParam), false, false, false)) {
    message.Result = 1;
  }
}

void TRdGraphicControl::BeforeDestruction() {
  // The depth is never reset here: after the handler unwinds it is exact
  // again, and a control freed while it handles a message would be used
  // after its release by the handler's callers.
  if (message_depth_ > 0) {
    throw Exception(u"[" + IntToStr(message_depth_) + u"]Can't Destroy \"" + Name() + u"\" In Self.ProcessMsg!");
  }
  TGraphicControl::BeforeDestruction();
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) (*it)->BeforeDestruction();
}

void TRdGraphicControl::CMHitTest(TMessage& message) {
  TGraphicControl::CMHitTest(message);
  if (!hit_test_) message.Result = 0;
  if (OnMouseHitTest) {
    const TPoint p = PointFromLParam(message.LParam);
    int32_t result = static_cast<int32_t>(message.Result);
    OnMouseHitTest(this, p.X, p.Y, result);
    message.Result = result;
  }
}

void TRdGraphicControl::SendToChildren(UINT msg) {
  // A child's handler may free a sibling: walk a copy, re-checking each.
  const std::vector<TRdGraphicControl*> children = children_;
  for (TRdGraphicControl* child : children) {
    if (std::find(children_.begin(), children_.end(), child) != children_.end()) child->Perform(msg, 0, 0);
  }
}

void TRdGraphicControl::CMColorChanged(TMessage& message) {
  TGraphicControl::CMColorChanged(message);
  SendToChildren(CM_PARENTCOLORCHANGED);
}

void TRdGraphicControl::CMFontChanged(TMessage& message) {
  TGraphicControl::CMFontChanged(message);
  // A shadow reaches past the text: it is drawn through the paint buffer.
  if (SkinFont().ShadowGlow()->Enabled()) all_skin_->EnsurePaintBuffers();
  SendToChildren(CM_PARENTFONTCHANGED);
}

void TRdGraphicControl::CMShowHintChanged(TMessage& message) {
  TGraphicControl::CMShowHintChanged(message);
  SendToChildren(CM_PARENTSHOWHINTCHANGED);
}

// Inside a windowless container the container is the parent whose colour,
// font and hint are inherited; the framework's handlers take them from the
// message when it carries one.
void TRdGraphicControl::CMParentColorChanged(TMessage& message) {
  if (message.WParam == 0 && parent_control_) {
    TMessage from_container{message.Msg, 1, static_cast<LPARAM>(parent_control_->Color()), 0};
    TGraphicControl::CMParentColorChanged(from_container);
    return;
  }
  TGraphicControl::CMParentColorChanged(message);
}

void TRdGraphicControl::CMParentFontChanged(TMessage& message) {
  if (message.WParam == 0 && parent_control_) {
    TMessage from_container{message.Msg, 1, reinterpret_cast<LPARAM>(&parent_control_->Font()), 0};
    TGraphicControl::CMParentFontChanged(from_container);
    return;
  }
  TGraphicControl::CMParentFontChanged(message);
}

void TRdGraphicControl::CMParentShowHintChanged(TMessage& message) {
  if (!parent_control_) {
    TGraphicControl::CMParentShowHintChanged(message);
    return;
  }
  if (!ParentShowHint()) return;
  SetShowHint(parent_control_->ShowHint());
  SetParentShowHint(true);
}

// ---- Streaming and scaling

void TRdGraphicControl::Loaded() {
  all_skin_->ApplySkinValues(true);
  TGraphicControl::Loaded();
}

bool TRdGraphicControl::NeedsDesignSize() const {
  for (const TRdGraphicControl* child : children_) {
    if (child->Align() == alNone && child->Anchors() != TAnchors{akLeft, akTop}) return true;
  }
  return false;
}

void TRdGraphicControl::DefineProperties(TFiler& filer) {
  TGraphicControl::DefineProperties(filer);
  const auto* ancestor = ObjectAs<TRdGraphicControl>(filer.Ancestor());
  const TPoint client = ClientRect().BottomRight();
  const bool has_data = (!ancestor || ancestor->design_size_ != client) && NeedsDesignSize();
  DefineDesignSize(filer, *this, design_size_, client, has_data);
}

void TRdGraphicControl::ChangeScale(int32_t m, int32_t d) {
  for (TRdGraphicControl* child : children_) child->ChangeScale(m, d);
  if (m != d && d != 0 && ScalingFlags().Contains(sfDesignSize)) {
    design_size_ = {MulDiv(design_size_.X, m, d), MulDiv(design_size_.Y, m, d)};
  }
  TGraphicControl::ChangeScale(m, d);
}

// ---- Painting

bool IsPlainDC(HDC dc) {
  // A memory DC made for nothing holds the default bitmap: the same object
  // every memory DC selects while no bitmap of its own is in it. A window's
  // DC is no memory DC; under Wine its selected bitmap is another object
  // of no size, so the DC's kind decides for it.
  static const HGDIOBJ default_bitmap = [] {
    HDC probe = CreateCompatibleDC(nullptr);
    const HGDIOBJ bitmap = probe ? GetCurrentObject(probe, OBJ_BITMAP) : nullptr;
    if (probe) DeleteDC(probe);
    return bitmap;
  }();
  return GetObjectType(dc) != OBJ_MEMDC || GetCurrentObject(dc, OBJ_BITMAP) == default_bitmap;
}

namespace {

// Blurs what `dc` shows inside its clip box, `passes` times, so that a
// child with a background blur is painted over a blurred copy of what lies
// behind it.
void BlurBackground(HDC dc, int32_t passes) {
  RECT box{};
  const int kind = GetClipBox(dc, &box);
  if (kind != SIMPLEREGION && kind != COMPLEXREGION) return;
  const int32_t width = box.right - box.left, height = box.bottom - box.top;
  TPngImagePtr scratch = AcquireScratch32({.Width = width, .Height = height, .WithDc = true});
  HDC scratch_dc = scratch->DeviceContext();
  if (!scratch_dc) return;
  BitBlt(scratch_dc, 0, 0, width, height, dc, box.left, box.top, SRCCOPY);
  scratch->Blur(passes, width, 0, 0, height);
  BitBlt(dc, box.left, box.top, width, height, scratch_dc, 0, 0, SRCCOPY);
}

}  // namespace

void TRdGraphicControl::PaintChildren(HDC dc) {
  const bool copy = ControlState().Contains(csPaintCopy);
  // A child's handlers may free a sibling: walk a copy, re-checking each.
  const std::vector<TRdGraphicControl*> children = children_;
  for (TRdGraphicControl* child : children) {
    if (std::find(children_.begin(), children_.end(), child) == children_.end()) continue;
    const TControlStyle style = child->ControlStyle();
    if (child->ControlState().Contains(csDesignerHide)) continue;
    const bool shown = child->Visible() || (child->ComponentState().Contains(csDesigning) &&
                                            !style.Contains(csNoDesignVisible));
    if (!shown) continue;
    const TRect bounds = Bounds(child->Left() - child_offset_.X, child->Top() - child_offset_.Y, child->Width(),
                                child->Height());
    const RECT rect = ToWinRect(bounds);
    if (!RectVisible(dc, &rect)) continue;
    if (copy) child->SetControlState(child->ControlState() + TControlState{csPaintCopy});
    struct TCopyMark {
      TRdGraphicControl& child;
      ~TCopyMark() { child.SetControlState(child.ControlState() - TControlState{csPaintCopy}); }
    } mark{*child};
    if (const int32_t blur = child->AllSkin()->DrawBkgBlur(); blur > 0) {
      TSavedDC saved(dc);
      IntersectClipRect(dc, bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
      BlurBackground(dc, blur);
    }
    PaintChildAt(dc, *child, bounds);
  }
}

void TRdGraphicControl::PaintFinally(HDC dc) {
  PaintChildren(dc);
  OnPaintFinally(this);
}
