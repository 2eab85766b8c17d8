// Windowless controls inside windowless controls: the container link and
// its refusals, where a tree with scroll offsets paints and is hit, the
// point conversions through it, order among siblings, padding, anchors,
// size limits from the children and the blurred background.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/engine_startup.h"
#include "engine/style/controls/container_coordinates_win.h"
#include "engine/style/controls/graphic_control_win.h"
#include "rtl/exceptions.h"
#include "rtl/reader.h"
#include "rtl/streams.h"
#include "rtl/writer.h"
#include "support/dib_surface.h"
#include "vcl/forms.h"
#include "vcl/handle_owners.h"
#include "vcl/panels.h"

namespace {

// A control that fills itself with one colour (none: paints nothing).
class TFilled : public TRdGraphicControl {
  // This gives the class the StaticClass that the streaming test registers so the reader can
  // create it.
  RD_CLASS(TFilled, TRdGraphicControl)
  explicit TFilled(TComponent* owner) : TRdGraphicControl(owner) {}

  // clNone paints nothing, so what lies under such a control shows through; the hit-test and blur
  // tests rely on this.
  TColor fill = clNone;

 protected:
  void Paint() override {
    if (fill == clNone) return;
    Canvas().Brush().SetColor(fill);
    Canvas().FillRect(Rect(0, 0, Width(), Height()));
  }
};

RD_DEFINE_CLASS(TFilled)

constexpr TColor kWhite = 0xFFFFFF, kBlue = 0xFF0000, kRed = 0x0000FF, kBlack = 0;
// The same colours as a DIB reads them (blue in the low byte).
constexpr uint32_t kRgbWhite = 0xFFFFFF, kRgbBlue = 0x0000FF, kRgbRed = 0xFF0000;

// Paints the control into the DC the way its parent would, clipped to its own size for the length
// of the call.
void PaintInto(TControl& control, HDC dc) {
  TSavedDC saved(dc);
  IntersectClipRect(dc, 0, 0, control.Width(), control.Height());
  control.Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
}

// The text of a thrown Exception, or "(no error)" when nothing is thrown; other exception types
// are not caught here.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.what();
  }
  return "(no error)";
}

class WindowlessChildren : public testing::Test {
 protected:
  // The engine starts once for the whole suite and stops after the last test.
  static void SetUpTestSuite() { ASSERT_TRUE(StartEngine()); }
  static void TearDownTestSuite() { StopEngine(); }

  void SetUp() override {
    form_.reset(new TForm(nullptr, TCreateNew{}));
    form_->SetBounds(0, 0, 400, 300);
    // The form gets its window before any control is made, so device contexts and screen points
    // have a window behind them.
    form_->HandleNeeded();
  }

  TFilled* Make(const char16_t* name, TRect bounds, TColor fill, TRdGraphicControl* container = nullptr) {
    auto* c = new TFilled(form_.get());
    c->SetName(name);
    c->fill = fill;
    c->SetParent(form_.get());
    // The window parent is set first and the container second; the bounds come last, so they are
    // taken in the container's coordinates.
    if (container) c->SetParentControl(container);
    c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    return c;
  }

  // outer (20, 30) scrolled by (0, 50) > middle at (10, 60) scrolled by
  // (5, 0) > inner at (20, 10): middle shows at (10, 10) of outer, inner at
  // (15, 10) of middle, (25, 20) of outer, (45, 50) of the form.
  void MakeTree() {
    outer_ = Make(u"Outer", Bounds(20, 30, 200, 200), kWhite);
    middle_ = Make(u"Middle", Bounds(10, 60, 150, 120), kBlue, outer_);
    inner_ = Make(u"Inner", Bounds(20, 10, 40, 40), kRed, middle_);
    // The offsets are set after the children are placed, which checks that already placed children
    // move with them.
    outer_->SetChildOffset(0, 50);
    middle_->SetChildOffset(5, 0);
  }

  std::unique_ptr<TForm, TFreeObject> form_;
  TFilled* outer_ = nullptr;
  TFilled* middle_ = nullptr;
  TFilled* inner_ = nullptr;
};

TEST_F(WindowlessChildren, ATreeWithOffsetsPaintsAndIsHitWhereItShows) {
  MakeTree();
  DibSurface dib(200, 200);
  PaintInto(*outer_, dib.dc());
  struct Case {
    TPoint at;
    uint32_t rgb;
    TRdGraphicControl* hit;
  };
  // (64, 59) is inner's last pixel: 25 + 40 - 1 and 20 + 40 - 1. (24, 20) and (9, 10) each lie one
  // pixel left of inner and of middle. The last argument set to true lets ChildAtPos go down every
  // level.
  for (const Case& c : {Case{{25, 20}, kRgbRed, inner_}, Case{{64, 59}, kRgbRed, inner_},
                        Case{{24, 20}, kRgbBlue, middle_}, Case{{10, 10}, kRgbBlue, middle_},
                        Case{{65, 20}, kRgbBlue, middle_}, Case{{9, 10}, kRgbWhite, nullptr},
                        Case{{10, 9}, kRgbWhite, nullptr}}) {
    SCOPED_TRACE(testing::Message() << c.at.X << "," << c.at.Y);
    EXPECT_EQ(dib.Rgb(c.at.X, c.at.Y), c.rgb);
    EXPECT_EQ(outer_->ChildAtPos(c.at, false, false, true), c.hit);
  }
  // One level only: the direct child.
  EXPECT_EQ(outer_->ChildAtPos({25, 20}, false, false, false), middle_);
}

TEST_F(WindowlessChildren, PointsConvertThroughTheTreeAndBack) {
  MakeTree();
  EXPECT_EQ(inner_->ClientToParent({0, 0}, form_.get()), Point(45, 50));
  EXPECT_EQ(inner_->ParentToClient({45, 50}, form_.get()), Point(0, 0));
  // BoundsRect is given in window coordinates: middle at 20 + 10 and 30 + (60 - 50), inner at 30 +
  // (20 - 5) and 40 + 10.
  EXPECT_EQ(inner_->BoundsRect(), Bounds(45, 50, 40, 40));
  EXPECT_EQ(middle_->BoundsRect(), Bounds(30, 40, 150, 120));
  const TPoint form_origin = form_->ClientOrigin();
  EXPECT_EQ(inner_->ClientOrigin(), Point(form_origin.X + 45, form_origin.Y + 50));
  // In the middle's client coordinates inner sits at its Left and Top.
  EXPECT_EQ(ClientToParentThrough(*inner_, {0, 0}, middle_), Point(20, 10));
    // Outer's client coordinates are its own shifted by its offset.
  EXPECT_EQ(ParentToClientThrough(*inner_, {25, 70}, outer_), Point(0, 0));
  // The points include negative ones and ones far outside the control, so each pair of conversions
  // must undo each other exactly, not just inside its area.
  for (const TPoint p : {Point(0, 0), Point(7, -3), Point(-100, 250)}) {
    EXPECT_EQ(inner_->ParentToClient(inner_->ClientToParent(p, form_.get()), form_.get()), p);
    EXPECT_EQ(inner_->ParentToClient(inner_->ClientToParent(p)), p);
    EXPECT_EQ(inner_->ScreenToClient(inner_->ClientToScreen(p)), p);
    EXPECT_EQ(ParentToClientThrough(*inner_, ClientToParentThrough(*inner_, p, outer_), outer_), p);
  }
  // Drawing outside a paint lands where the control shows in its window.
  HWND window = nullptr;
  // The window comes back through the out parameter and must be handed to ReleaseDC; the viewport
  // origin shows where inner's own (0, 0) lands in the form.
  HDC dc = inner_->GetDeviceContext(window);
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  ReleaseDC(window, dc);
  EXPECT_EQ(window, form_->Handle());
  EXPECT_EQ(Point(origin.x, origin.y), Point(45, 50));
  // Bounds set in window coordinates land back in the container's.
  inner_->SetBoundsRect(Bounds(50, 52, 30, 30));
  EXPECT_EQ(inner_->BoundsRect(), Bounds(50, 52, 30, 30));
  EXPECT_EQ(Point(inner_->Left(), inner_->Top()), Point(25, 12));
}

TEST_F(WindowlessChildren, AScaledSkinScalesPointsFromTheScreen) {
  TFilled* box = Make(u"Box", Bounds(10, 10, 100, 100), kWhite);
  // With draw value 1 at 50, a screen distance of 10 is 20 in client units, and the reverse holds
  // too.
  box->AllSkin()->SetDrawValue(1, 50);
  const TPoint origin = box->ClientOrigin();
  EXPECT_EQ(box->ScreenToClient({origin.X + 10, origin.Y + 10}), Point(20, 20));
  EXPECT_EQ(box->ClientToScreen({20, 20}), Point(origin.X + 10, origin.Y + 10));
}

TEST_F(WindowlessChildren, TheThreeErrorsAndEveryCircleAreRefusedLeavingTheTreeAsItWas) {
  MakeTree();
  TFilled* other = Make(u"Other", Bounds(0, 0, 10, 10), kWhite);
  auto* panel = new TPanel(form_.get());
  panel->SetParent(form_.get());
  std::unique_ptr<TFilled, TFreeObject> alone(CreateObject<TFilled>(nullptr));
  alone->SetName(u"Alone");
  const std::string circle = "A control cannot have itself as its parent";
  struct Case {
    std::function<void()> action;
    std::string message;
  };
  for (const Case& c : {
           // A control cannot take itself or any of its own descendants as a container, whether
           // one level down or two.
           Case{[&] { outer_->SetParentControl(outer_); }, circle},
           Case{[&] { outer_->SetParentControl(middle_); }, circle},
           Case{[&] { outer_->SetParentControl(inner_); }, circle},
           Case{[&] { middle_->SetParentControl(inner_); }, circle},
           Case{[&] { alone->ClientOrigin(); }, "Control 'Alone' has no parent window"},
           Case{[&] { alone->ParentToClient({0, 0}); }, "Control 'Alone' has no parent window"},
           Case{[&] { inner_->ParentToClient({0, 0}, panel); }, "Parent given is not a parent of 'Inner'"},
           Case{[&] { ParentToClientThrough(*inner_, {0, 0}, other); }, "Parent given is not a parent of 'Inner'"},
       }) {
    EXPECT_EQ(MessageOf(c.action), c.message);
  }
  // After every refusal the links are as MakeTree left them.
  EXPECT_EQ(outer_->ParentControl(), nullptr);
  EXPECT_EQ(middle_->ParentControl(), outer_);
  EXPECT_EQ(inner_->ParentControl(), middle_);
  EXPECT_EQ(inner_->TopControl(), outer_);
}

TEST_F(WindowlessChildren, OnlyTheTopControlIsInTheWindowsListAndEveryLevelKnowsTheWindow) {
  MakeTree();
  auto listed = [](TWinControl* window, TControl* c) {
    for (int32_t i = 0; i < window->ControlCount(); ++i) {
      if (window->Controls(i) == c) return true;
    }
    return false;
  };
  auto in_form = [&](TControl* c) { return listed(form_.get(), c); };
  // Only the top of the tree is listed in the form's controls, but every level reports the form as
  // its Parent.
  EXPECT_TRUE(in_form(outer_));
  EXPECT_FALSE(in_form(middle_));
  EXPECT_FALSE(in_form(inner_));
  EXPECT_EQ(inner_->Parent(), form_.get());
  auto* panel = new TPanel(form_.get());
  panel->SetParent(form_.get());
  // Moving the top of the tree to the panel carries the Parent of every level with it.
  outer_->SetParent(panel);
  EXPECT_EQ(middle_->Parent(), panel);
  EXPECT_EQ(inner_->Parent(), panel);
  // Leaving its container puts a control into its window's list, with its
  // own children following it.
  middle_->SetParentControl(nullptr);
  EXPECT_TRUE(listed(panel, middle_));
  EXPECT_EQ(inner_->TopControl(), middle_);
  // Once middle leaves, outer has no children left, and middle becomes the top of its own tree.
  EXPECT_EQ(outer_->Children().size(), 0u);
  // A contained control given a window leaves its container.
  inner_->SetParent(form_.get());
  EXPECT_EQ(inner_->ParentControl(), nullptr);
  EXPECT_TRUE(in_form(inner_));
  EXPECT_TRUE(middle_->Children().empty());
}

TEST_F(WindowlessChildren, ATreeStreamsInsideItsContainersAndIsReadBackAsATree) {
  MakeTree();
  TMemoryStream stream;
  {
    TWriter writer(stream);
    writer.WriteRootComponent(*form_);
  }
  stream.SetPosition(0);
  RegisterClasses({&TFilled::StaticClass()});
  std::unique_ptr<TForm, TFreeObject> copy(new TForm(nullptr, TCreateNew{}));
  TReader reader(stream);
  reader.ReadRootComponent(*copy);
  auto* outer = ObjectAs<TFilled>(copy->FindComponent(u"Outer"));
  auto* middle = ObjectAs<TFilled>(copy->FindComponent(u"Middle"));
  auto* inner = ObjectAs<TFilled>(copy->FindComponent(u"Inner"));
  ASSERT_TRUE(outer && middle && inner);
  EXPECT_EQ(outer->ParentControl(), nullptr);
  EXPECT_EQ(middle->ParentControl(), outer);
  EXPECT_EQ(inner->ParentControl(), middle);
  EXPECT_EQ(inner->Parent(), copy.get());
  // The position is read back in the container's coordinates, not the window's.
  EXPECT_EQ(Bounds(inner->Left(), inner->Top(), inner->Width(), inner->Height()), Bounds(20, 10, 40, 40));
}

TEST_F(WindowlessChildren, AMovedChildTakesItsNewContainersColour) {
  MakeTree();
  TFilled* other = Make(u"Other", Bounds(0, 0, 50, 50), kWhite);
  other->SetColor(0x00AA00);
  middle_->SetColor(0x0000AA);
  inner_->SetParentColor(true);
  inner_->SetParentControl(other);
  // With ParentColor set, moving the child makes it take the new container's colour, not middle's.
  EXPECT_EQ(inner_->Color(), 0x00AA00);
  // A moved child is appended as the last of the new container's children.
  EXPECT_EQ(other->Children().back(), inner_);
}

TEST_F(WindowlessChildren, TheLaterOfTwoOverlappingSiblingsIsOnTopUntilItsOrderChanges) {
  TFilled* box = Make(u"Box", Bounds(0, 0, 100, 100), kWhite);
  TFilled* first = Make(u"First", Bounds(10, 10, 40, 40), kBlue, box);
  TFilled* second = Make(u"Second", Bounds(30, 30, 40, 40), kRed, box);
  struct Case {
    std::function<void()> change;
    uint32_t rgb;
    TRdGraphicControl* hit;
  };
  // The changes add up from case to case. At (40, 40) first (10 to 50) and second (30 to 70)
  // overlap: SetZOrder(false) sends second to the back, an index of 99 puts it last and on top
  // again, and SetZOrder(true) brings first to the front.
  for (const Case& c : {Case{[] {}, kRgbRed, second}, Case{[&] { second->SetZOrder(false); }, kRgbBlue, first},
                        Case{[&] { second->SetChildIndex(99); }, kRgbRed, second},
                        Case{[&] { first->SetZOrder(true); }, kRgbBlue, first}}) {
    c.change();
    DibSurface dib(100, 100);
    PaintInto(*box, dib.dc());
    EXPECT_EQ(dib.Rgb(40, 40), c.rgb);
    EXPECT_EQ(box->ChildAtPos({40, 40}, false, false, true), c.hit);
  }
}

TEST_F(WindowlessChildren, AHandlerFreeingASiblingDuringTheWalkIsNoHarm) {
  TFilled* box = Make(u"Box", Bounds(0, 0, 100, 100), kWhite);
  TFilled* bottom = Make(u"Bottom", Bounds(0, 0, 100, 100), kBlue, box);
  TFilled* doomed = Make(u"Doomed", Bounds(0, 0, 10, 10), kRed, box);
  TFilled* top = Make(u"Top", Bounds(0, 0, 100, 100), clNone, box);
  struct THandler : TObject {
    TFilled* doomed = nullptr;
    int asked = 0;
    // The handler frees a sibling while the children are being walked and answers 0, so the hit
    // falls through to whatever lies below.
    void Test(TObject*, int32_t, int32_t, int32_t& result) {
      ++asked;
      delete doomed;
      doomed = nullptr;
      result = 0;  // transparent: what lies below is hit
    }
  } handler;
  handler.doomed = doomed;
  top->OnMouseHitTest = TOnMouseHitTest::Bind<&THandler::Test>(&handler);
  // `top` is the last child, so it is asked first. The walk must then skip the freed `doomed` and
  // reach `bottom` without asking the handler again.
  EXPECT_EQ(box->ChildAtPos({50, 50}, false, false, false), bottom);
  EXPECT_EQ(handler.asked, 1);  // not asked again after the list shrank
  EXPECT_EQ(box->Children().size(), 2u);
}

TEST_F(WindowlessChildren, PaddingNarrowsTheChildrensAreaAndTheirAnchorsMeasureIt) {
  TFilled* box = Make(u"Box", Bounds(0, 0, 100, 80), kWhite);
  box->Padding()->SetBounds(5, 6, 7, 8);
  TRect area = box->ClientRect();
  box->AdjustClientRect(area);
  // The padding is given as left, top, right and bottom: 100 - 7 = 93 and 80 - 8 = 72.
  EXPECT_EQ(area, Rect(5, 6, 93, 72));
  TFilled* child = Make(u"Child", Bounds(10, 10, 20, 20), kRed, box);
  child->SetAnchors({akLeft, akTop, akRight, akBottom});
  // An anchored child records the padded area (93 - 5 and 72 - 6) as its parent's size, not the
  // full 100 x 80.
  EXPECT_EQ(child->OriginalParentSize(), Point(88, 66));
}

TEST_F(WindowlessChildren, ChildrensSizeLimitsBindTheirContainer) {
  TFilled* box = Make(u"Box", Bounds(0, 0, 200, 200), kWhite);
  box->Padding()->SetBounds(5, 5, 5, 5);
  TFilled* bar = Make(u"Bar", Bounds(0, 0, 150, 20), kRed, box);
  bar->SetAlign(alTop);
  bar->Constraints()->SetMinWidth(120);
  TFilled* side = Make(u"Side", Bounds(0, 0, 30, 50), kBlue, box);
  side->SetAlign(alLeft);
  side->Constraints()->SetMaxHeight(90);
  box->SetBounds(0, 0, 50, 300);
  // Across: the bar's minimum beside the side's width; down: the side's
  // maximum (an alLeft control spans the height) below the bar; each with
  // the padding around.
  EXPECT_EQ(box->Width(), 120 + 30 + 10);
  EXPECT_EQ(box->Height(), 20 + 90 + 10);
  // Only the bar's minimum binds the width and only the side's maximum binds the height, so a
  // wide, short box is taken as asked.
  box->SetBounds(0, 0, 300, 50);
  EXPECT_EQ(box->Width(), 300);
  EXPECT_EQ(box->Height(), 50);
}

TEST_F(WindowlessChildren, AChildWithABackgroundBlurIsPaintedOverABlurredCopy) {
  TFilled* box = Make(u"Box", Bounds(0, 0, 100, 40), kWhite);
  Make(u"Black", Bounds(0, 0, 50, 40), kBlack, box);
  TFilled* glass = Make(u"Glass", Bounds(20, 0, 60, 40), clNone, box);
  // The glass child paints nothing itself; with draw value 2 at 10, the pixels under it are
  // replaced by a blurred copy of the box and the black child.
  for (const int32_t blur : {0, 10}) {
    glass->AllSkin()->SetDrawValue(2, blur);
    DibSurface dib(100, 40);
    PaintInto(*box, dib.dc());
    // (50, 20) lies on the black-and-white edge under the glass, where a blur gives a shade that
    // is neither black nor white.
    const uint32_t edge = dib.Rgb(50, 20);
    const bool grey = edge != kRgbWhite && edge != 0;
    EXPECT_EQ(grey, blur > 0) << blur;
    EXPECT_EQ(dib.Rgb(10, 20), 0u);         // outside the glass: as painted
    EXPECT_EQ(dib.Rgb(90, 20), kRgbWhite);
  }
}

}  // namespace
