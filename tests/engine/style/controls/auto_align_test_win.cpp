// Controls that follow other controls: chains, refused circles, moves and
// resizes told through the framework's bounds operations (installed here
// as the engine installs them), framework sources, streaming and the edge
// limits of the replaced size constraints.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/style/controls/auto_align_win.h"
#include "engine/style/controls/rd_size_constraints_win.h"
#include "engine/style/controls/windowless_container_hooks_win.h"
#include "rtl/objtext.h"
#include "rtl/writer.h"
#include "vcl/custom_controls.h"
#include "vcl/forms.h"
#include "vcl/panels.h"
#include "vcl/replaceable.h"
#include "vcl/std_controls.h"

namespace {

// Formats a rectangle as "left,top widthxheight", so Bounds(0, 210, 100, 20) reads "0,210 100x20",
// the form that every expected place below uses.
std::string Text(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + " " + std::to_string(r.Width()) + "x" +
         std::to_string(r.Height());
}

// Builds the rectangle from the control's own left, top, width and height, so a place compares as
// one string and a failed check shows all four numbers.
std::string Place(const TControl& c) { return Text(Bounds(c.Left(), c.Top(), c.Width(), c.Height())); }

// A windowless control that counts its OnResize and may run a hook there;
// with `follows`, it owns an auto-align, published as a skinned control
// publishes its own.
class TBox : public TGraphicControl {
  RD_CLASS(TBox, TGraphicControl)
  explicit TBox(TComponent* owner) : TGraphicControl(owner) { OnResize = MakeEvent<&TBox::Resized>(this); }
  // Names, parents and places the box before any auto-align exists, so the given bounds are the
  // follower's starting place; the auto-align made with `follows` is not kept here but is found
  // again through AutoAlignOf.
  TBox(TWinControl* parent, const char16_t* name, TRect bounds, bool follows = false) : TBox(parent) {
    SetName(name);
    SetParent(parent);
    SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    if (follows) new TRdAutoAlign(this);
  }
  // Null for a box built without `follows`; the chain test checks this for the plain source C.
  TRdAutoAlign* AutoAlign() const { return AutoAlignOf(*this); }

  // Counts every OnResize, including those fired while the box is built, so tests zero it before
  // measuring.
  int resizes = 0;
  // Runs after the count inside Resized, which lets a test free controls or drop a source while
  // the followers are being told of a change.
  std::function<void()> on_resize;

 private:
  void Resized(TObject*) {
    ++resizes;
    if (on_resize) on_resize();
  }
};

// The published name makes the follower's settings stream as "AutoAlign." lines, which the anchors
// test looks for in the text.
RD_DEFINE_CLASS(TBox, Prop(u"AutoAlign", &TBox::AutoAlign))

// Each test runs with the engine's framework operations replaced, inside a windowless
// host panel that owns its controls.
class AutoAlign : public testing::Test {
 protected:
  // The hooks go in before the host is made, so the host and every control put in it already use
  // the replaced bounds operations.
  void SetUp() override {
    ASSERT_TRUE(InstallWindowlessContainerHooks());
    host_.reset(CreateObject<TPanel>(nullptr));
    host_->SetBounds(0, 0, 600, 400);
  }
  // The reverse of SetUp: freeing the host frees the boxes it owns while the hooks are still
  // installed, and only then are the hooks removed.
  void TearDown() override {
    host_.reset();
    RemoveWindowlessContainerHooks();
  }

  // A plain box with no auto-align; host_ is both its owner and its parent.
  TBox* Box(const char16_t* name, TRect bounds) { return new TBox(host_.get(), name, bounds); }
  // A follower of `source` placed by `align` (default anchors).
  TBox* Follower(const char16_t* name, TRect bounds, TControl* source, TAlign align = alBottom) {
    // The way is set before the source because setting the source places the follower at once; a
    // null source gives an auto-align that follows nothing.
    auto* box = new TBox(host_.get(), name, bounds, true);
    box->AutoAlign()->SetAlign(align);
    box->AutoAlign()->SetSource(source);
    return box;
  }

  // Freed through TFreeObject, taking the boxes it owns with it.
  std::unique_ptr<TPanel, TFreeObject> host_;
};

TEST_F(AutoAlign, FollowersHugTheSourceOnEachSideAsItMovesAndResizes) {
  // The source spans 200..300 across and 150..210 down, so each follower's pinned edge is one of
  // these numbers.
  TBox* source = Box(u"Source", Bounds(200, 150, 100, 60));
  TBox* below = Follower(u"Below", Bounds(0, 0, 100, 20), source, alBottom);
  TBox* above = Follower(u"Above", Bounds(0, 0, 100, 20), source, alTop);
  TBox* left = Follower(u"Left", Bounds(0, 0, 30, 60), source, alLeft);
  TBox* right = Follower(u"Right", Bounds(0, 0, 30, 60), source, alRight);
  below->AutoAlign()->SetAnchors({akLeft, akTop, akRight});  // also takes the width
  // Below: top 150 + 60 = 210; above: 150 - 20 = 130; left: 200 - 30 = 170; right: 200 + 100 =
  // 300; on the other axis each follower keeps its own 0.
  EXPECT_EQ(Place(*below), "0,210 100x20") << "placed when the source is set: right below, left kept";
  EXPECT_EQ(Place(*above), "0,130 100x20");
  EXPECT_EQ(Place(*left), "170,0 30x60");
  EXPECT_EQ(Place(*right), "300,0 30x60");

  source->SetBounds(220, 160, 140, 60);  // right by 20, down by 10, 40 wider
  // Below: left 0 + 20 = 20, top 160 + 60 = 220, width 140 through akRight; above keeps width 100
  // under the default anchors; left lands at 220 - 30 = 190 and right at 220 + 140 = 360, both
  // shifted 0 to 10 down.
  EXPECT_EQ(Place(*below), "20,220 140x20");
  EXPECT_EQ(Place(*above), "20,140 100x20");
  EXPECT_EQ(Place(*left), "190,10 30x60");
  EXPECT_EQ(Place(*right), "360,10 30x60");

  // The follower itself moved along the source's side is pulled back to it.
  below->SetTop(300);
  EXPECT_EQ(Place(*below), "20,220 140x20");
}

TEST_F(AutoAlign, APureMoveFiresNoResizeButReplacesTheFollowers) {
  TBox* source = Box(u"Source", Bounds(10, 10, 50, 50));
  TBox* follower = Follower(u"Follower", Bounds(10, 60, 50, 20), source);
  follower->AutoAlign()->SetAnchors({akLeft, akTop, akRight});
  // Building the boxes already fired OnResize, so both counts are zeroed to measure only the calls
  // that follow.
  source->resizes = follower->resizes = 0;

  // A move of +30 across and +20 down with the size unchanged: the follower goes to left 40 and
  // top 30 + 50 = 80, and neither control sees OnResize.
  source->SetBounds(40, 30, 50, 50);
  EXPECT_EQ(source->resizes, 0);
  EXPECT_EQ(follower->resizes, 0);
  EXPECT_EQ(Place(*follower), "40,80 50x20");

  // Only a size change resizes the source; through akRight the follower takes the new width 80 and
  // gets its single OnResize.
  source->SetWidth(80);
  EXPECT_EQ(source->resizes, 1);
  EXPECT_EQ(follower->resizes, 1) << "the follower took the width";
  EXPECT_EQ(Place(*follower), "40,80 80x20");
}

TEST_F(AutoAlign, WithoutFollowersTheFrameworksOperationsAreUnchanged) {
  // Installed or not, a plain control moves, resizes, aligns and limits alike.
  auto run = [](TPanel& host) {
    // The same steps run once in the hooked host_ and once in a host made after the hooks are
    // removed, and both runs must report the same places and resize counts.
    auto* plain = new TBox(&host, u"Plain", Bounds(5, 5, 40, 40));
    auto* bar = new TBox(&host, u"Bar", Bounds(0, 0, 10, 30));
    bar->SetAlign(alTop);
    plain->Constraints()->SetMaxWidth(60);
    // MaxWidth caps the requested 90 to 60, and SetLeft(11) then gives "11,9 60x30"; the alTop bar
    // stretches to the host's new width 300 at 0,0 with its height of 30.
    plain->SetBounds(7, 9, 90, 30);
    plain->SetLeft(11);
    host.SetWidth(300);
    return Place(*plain) + " " + Place(*bar) + " resizes " + std::to_string(plain->resizes) + "/" +
           std::to_string(bar->resizes);
  };
  const std::string with_hooks = run(*host_);
  // The hooks are removed before plain_host is created, so that host uses the framework's own
  // operations.
  RemoveWindowlessContainerHooks();
  std::unique_ptr<TPanel, TFreeObject> plain_host(CreateObject<TPanel>(nullptr));
  plain_host->SetBounds(0, 0, 600, 400);
  const std::string without = run(*plain_host);
  // Reinstalled before comparing so that TearDown's removal still pairs with an install.
  ASSERT_TRUE(InstallWindowlessContainerHooks());
  EXPECT_EQ(with_hooks, without);
  // Only the first 24 characters, the two places, are held to fixed values; the resize counts are
  // checked only for equality between the two runs.
  EXPECT_EQ(without.substr(0, 24), "11,9 60x30 0,0 300x30 re");
}

TEST_F(AutoAlign, FreeingTheMiddleOfAChainMakesItsFollowerFollowWhatItFollowed) {
  TBox* c = Box(u"C", Bounds(100, 100, 80, 40));
  TBox* b = Follower(u"B", Bounds(100, 0, 80, 20), c);
  TBox* a = Follower(u"A", Bounds(100, 0, 80, 20), b);
  // B sits at C's bottom 100 + 40 = 140, and A at B's bottom 140 + 20 = 160.
  EXPECT_EQ(Place(*b), "100,140 80x20");
  EXPECT_EQ(Place(*a), "100,160 80x20");
  ASSERT_EQ(c->AutoAlign(), nullptr);
  // B's Childs holds the auto-aligns that follow B, here only A's.
  ASSERT_EQ(b->AutoAlign()->Childs().size(), 1u);
  EXPECT_EQ(b->AutoAlign()->Childs()[0], a->AutoAlign());

  // Freeing B hands its follower to B's own source, and A is placed at once at C's bottom, 140.
  Free(b);
  EXPECT_EQ(a->AutoAlign()->Source(), c);
  EXPECT_EQ(Place(*a), "100,140 80x20") << "re-placed against C";
  // C's left goes from 100 to 130, and A, now following C, moves with it.
  c->SetLeft(130);
  EXPECT_EQ(Place(*a), "130,140 80x20");

  // The last link going leaves the follower where it is.
  Free(c);
  EXPECT_EQ(a->AutoAlign()->Source(), nullptr);
  EXPECT_EQ(Place(*a), "130,140 80x20");
}

TEST_F(AutoAlign, FreeingTheMiddleAutoAlignAloneRelinksItsDependents) {
  TBox* c = Box(u"C", Bounds(100, 100, 80, 40));
  TBox* b = Follower(u"B", Bounds(100, 0, 80, 20), c);
  TBox* a = Follower(u"A", Bounds(100, 0, 80, 20), b);
  // Only B's auto-align is freed: B stays, AutoAlignOf then finds nothing for it, and A is
  // relinked to C just as when B itself goes.
  Free(b->AutoAlign());
  EXPECT_EQ(b->AutoAlign(), nullptr);
  EXPECT_EQ(a->AutoAlign()->Source(), c);
}

TEST_F(AutoAlign, ASourceThatWouldCloseACircleOrLiesInsideTheFollowerIsRefused) {
  TBox* a = Follower(u"A", Bounds(0, 0, 50, 20), nullptr);
  TBox* b = Follower(u"B", Bounds(0, 100, 50, 20), a);
  TBox* c = Follower(u"C", Bounds(0, 200, 50, 20), b);
  const std::string before = Place(*a);

  a->AutoAlign()->SetSource(b);  // B follows A
  // Each refused SetSource leaves the source null rather than linking it.
  EXPECT_EQ(a->AutoAlign()->Source(), nullptr);
  a->AutoAlign()->SetSource(c);  // C follows B follows A
  EXPECT_EQ(a->AutoAlign()->Source(), nullptr);
  a->AutoAlign()->SetSource(a);
  EXPECT_EQ(a->AutoAlign()->Source(), nullptr);
  EXPECT_EQ(Place(*a), before) << "a refusal changes nothing";

  // A panel following a control inside itself would move what it follows.
  auto* panel = CreateObject<TPanel>(host_.get());
  panel->SetParent(host_.get());
  panel->SetBounds(300, 0, 200, 200);
  new TRdAutoAlign(panel);
  auto* inner = new TBox(panel, u"Inner", Bounds(0, 0, 40, 40));
  auto* deeper = CreateObject<TPanel>(host_.get());
  deeper->SetParent(panel);
  auto* deepest = new TBox(deeper, u"Deepest", Bounds(0, 0, 10, 10));
  // Inner is a direct child of the panel and deepest is a grandchild through `deeper`; both are
  // refused.
  AutoAlignOf(*panel)->SetSource(inner);
  EXPECT_EQ(AutoAlignOf(*panel)->Source(), nullptr);
  AutoAlignOf(*panel)->SetSource(deepest);
  EXPECT_EQ(AutoAlignOf(*panel)->Source(), nullptr);
  // Nor through a chain: B follows the inner box.
  b->AutoAlign()->SetSource(inner);
  ASSERT_EQ(b->AutoAlign()->Source(), inner);
  // C follows B, which follows inner inside the panel, so following C would make the panel depend
  // on a control inside itself.
  AutoAlignOf(*panel)->SetSource(c);
  EXPECT_EQ(AutoAlignOf(*panel)->Source(), nullptr);
  // Moves everywhere end: no follower loops.
  inner->SetLeft(5);
  panel->SetLeft(310);
  EXPECT_EQ(b->Left(), 5);
}

TEST_F(AutoAlign, FollowersTakenOffTheListByAHandlerAreSkippedAndTheOthersStillPlaced) {
  TBox* source = Box(u"Source", Bounds(0, 0, 100, 50));
  TBox* first = Follower(u"First", Bounds(0, 0, 100, 10), source);
  TBox* second = Follower(u"Second", Bounds(0, 0, 100, 10), source);
  TBox* third = Follower(u"Third", Bounds(0, 0, 100, 10), source);
  TBox* fourth = Follower(u"Fourth", Bounds(0, 0, 100, 10), source);
  TBox* fifth = Follower(u"Fifth", Bounds(0, 0, 100, 10), source);
  // akRight makes each follower take the source's width, so a width change resizes every follower
  // and fires its hook.
  for (TBox* f : {first, second, third, fourth, fifth}) f->AutoAlign()->SetAnchors({akLeft, akTop, akRight});

  // The first, once resized, stops following; the third frees the fourth.
  first->on_resize = [&] { first->AutoAlign()->SetSource(nullptr); };
  third->on_resize = [&] {
    Free(fourth);
    fourth = nullptr;
  };
  // Notifying goes on past first, which stops following inside its own handler, and past fourth,
  // which third frees partway through.
  source->SetWidth(140);
  EXPECT_EQ(first->Width(), 140);
  EXPECT_EQ(second->Width(), 140) << "the follower after one that left was told";
  EXPECT_EQ(third->Width(), 140);
  EXPECT_EQ(fourth, nullptr);
  EXPECT_EQ(fifth->Width(), 140);
  first->on_resize = third->on_resize = nullptr;
  // With the hooks cleared, the second change shows that first kept 140 while the remaining
  // followers take 160.
  source->SetWidth(160);
  EXPECT_EQ(first->Width(), 140) << "no longer follows";
  EXPECT_EQ(second->Width(), 160);
  EXPECT_EQ(fifth->Width(), 160);
}

TEST_F(AutoAlign, AFrameworkButtonWithItsWindowLeadsFollowers) {
  std::unique_ptr<TForm, TFreeObject> form(CreateObject<TForm>(nullptr, TCreateNew{}));
  form->SetBounds(0, 0, 400, 300);
  auto* button = CreateObject<TButton>(form.get());
  button->SetParent(form.get());
  button->SetBounds(50, 50, 90, 30);
  // HandleNeeded gives the button its window before any follower attaches, so a windowed framework
  // control serves as the source here.
  button->HandleNeeded();
  ASSERT_TRUE(button->HandleAllocated());
  auto* below = new TBox(form.get(), u"Below", Bounds(50, 0, 90, 20), true);
  below->AutoAlign()->SetSource(button);
  auto* panel = CreateObject<TPanel>(form.get());
  panel->SetParent(form.get());
  new TRdAutoAlign(panel);
  AutoAlignOf(*panel)->SetAlign(alRight);
  AutoAlignOf(*panel)->SetSource(button);
  // Below sits at the button's bottom, 50 + 30 = 80; the panel, aligned right, sits at 50 + 90 =
  // 140.
  EXPECT_EQ(Place(*below), "50,80 90x20");
  EXPECT_EQ(panel->Left(), 140);

  button->SetBounds(70, 40, 90, 30);  // the window moves; its message brings the new place
  EXPECT_EQ(Place(*below), "70,70 90x20");
  // The panel's left becomes 70 + 90 = 160, and its top shifts from 0 by the button's -10.
  EXPECT_EQ(Place(*panel), "160,-10 185x41");
  button->SetWidth(120);
  // A wider button pushes the panel to 70 + 120 = 190.
  EXPECT_EQ(panel->Left(), 190);

  Free(button);
  EXPECT_EQ(below->AutoAlign()->Source(), nullptr);
  EXPECT_EQ(AutoAlignOf(*panel)->Source(), nullptr);
}

TEST_F(AutoAlign, AnchorsAreStoredOnlyWhenNotTheDefaultOfTheWay) {
  TBox* source = Box(u"Source", Bounds(0, 0, 50, 50));
  TBox* follower = Follower(u"Follower", Bounds(0, 0, 50, 10), source);
  // Writes the follower as a root component in binary form, converts that to text, and returns the
  // whole text.
  auto text_of = [&] {
    TMemoryStream binary;
    TWriter(binary).WriteRootComponent(*follower);
    binary.SetPosition(0);
    TMemoryStream text;
    ObjectBinaryToText(binary, text);
    return std::string(static_cast<const char*>(text.Memory()), size_t(text.Size()));
  };
  // The rows imply the default anchors: left and top for alBottom, left and bottom for alTop, all
  // four for alClient; only anchors that differ from these show up in the text.
  struct TCase {
    TAlign Align;
    TAnchors Anchors;
    const char* Stored;  // the anchors line, or "" for none
  } const cases[] = {
      {alBottom, {akLeft, akTop}, ""},
      {alBottom, {akLeft, akTop, akRight}, "AutoAlign.Anchors = [akLeft, akTop, akRight]"},
      {alTop, {akLeft, akBottom}, ""},
      {alTop, {akLeft, akTop}, "AutoAlign.Anchors = [akLeft, akTop]"},
      {alClient, {akLeft, akTop, akRight, akBottom}, ""},
  };
  for (const TCase& c : cases) {
    follower->AutoAlign()->SetAlign(c.Align);
    follower->AutoAlign()->SetAnchors(c.Anchors);
    const std::string text = text_of();
    SCOPED_TRACE(text);
    // Whether any anchors line is present must match whether the row expects one; the exact line
    // is checked only when it does.
    EXPECT_EQ(text.find("AutoAlign.Anchors") != std::string::npos, *c.Stored != '\0');
    if (*c.Stored) {
      EXPECT_NE(text.find(c.Stored), std::string::npos);
    }
  }
}

TEST_F(AutoAlign, EdgeLimitsCapTheSizeFromTheControlsPlace) {
  TBox* box = Follower(u"Box", Bounds(30, 20, 50, 50), nullptr);
  auto* limits = ObjectAs<TRdSizeConstraints>(box->Constraints());
  ASSERT_NE(limits, nullptr) << "the auto-align installs the edge constraints";
  // With left 30 and top 20, these edges allow at most 100 - 30 = 70 wide and 60 - 20 = 40 high.
  limits->SetMaxRight(100);
  limits->SetMaxBottom(60);
  struct TCase {
    const char* Name;
    int32_t MaxWidth, Width, Height;
    const char* Expected;
  } const cases[] = {
      {"both edges cap", 0, 200, 200, "30,20 70x40"},
      {"a smaller maximum stays", 40, 200, 200, "30,20 40x40"},
      {"a larger maximum gives way", 90, 200, 30, "30,20 70x30"},
      {"within the edges", 0, 60, 30, "30,20 60x30"},
  };
  // A MaxWidth of 40 wins under 70, 90 gives way to 70, and 0 sets no maximum width, leaving only
  // the edges to cap the size.
  for (const TCase& c : cases) {
    box->Constraints()->SetMaxWidth(c.MaxWidth);
    box->SetBounds(30, 20, c.Width, c.Height);
    EXPECT_EQ(Place(*box), c.Expected) << c.Name;
  }
  // A control at or past its edge keeps one pixel: a limit of 0 or less
  // would read as none.
  box->Constraints()->SetMaxWidth(0);
  // MaxRight 30 equals the box's left, so 30 - 30 = 0 would remain; 10 lies left of the box; the
  // width ends at 1 in both cases.
  limits->SetMaxRight(30);
  EXPECT_EQ(box->Width(), 1) << "the new limit applies at once";
  limits->SetMaxRight(10);
  box->SetWidth(50);
  EXPECT_EQ(box->Width(), 1);
  limits->SetMaxRight(0);
  box->SetWidth(50);
  EXPECT_EQ(box->Width(), 50) << "0 is no limit";

  // Copies keep the edges.
  limits->SetMaxRight(100);
  // Assign takes a pointer and CopyFrom a reference; both carry MaxRight and MaxBottom over.
  TRdSizeConstraints copy;
  copy.Assign(limits);
  EXPECT_EQ(copy.MaxRight(), 100);
  EXPECT_EQ(copy.MaxBottom(), 60);
  TRdSizeConstraints taken;
  taken.CopyFrom(*limits);
  EXPECT_EQ(taken.MaxBottom(), 60);
}

TEST_F(AutoAlign, AssignCopiesWayAnchorsAndSource) {
  TBox* source = Box(u"Source", Bounds(100, 100, 50, 50));
  // Model sits right of the source at 100 + 50 = 150, which the copy must reach from its own left
  // of 0.
  TBox* model = Follower(u"Model", Bounds(0, 0, 20, 20), source, alRight);
  model->AutoAlign()->SetAnchors({akLeft, akTop, akBottom});
  TBox* copy = Follower(u"Copy", Bounds(0, 0, 20, 20), nullptr);
  // Taking the source through Assign also places the copy, at left 150.
  copy->AutoAlign()->Assign(model->AutoAlign());
  EXPECT_EQ(copy->AutoAlign()->Align(), alRight);
  EXPECT_EQ(copy->AutoAlign()->Anchors(), (TAnchors{akLeft, akTop, akBottom}));
  EXPECT_EQ(copy->AutoAlign()->Source(), source);
  EXPECT_EQ(copy->Left(), 150);
  // Assigning from null clears the source.
  copy->AutoAlign()->Assign(nullptr);
  EXPECT_EQ(copy->AutoAlign()->Source(), nullptr);
}

}  // namespace
