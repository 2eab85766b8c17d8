// The mouse through windowless containers, inside the engine's start-up:
// clicks and moves sent to a window reach the deepest windowless child in
// its own coordinates, enter and leave nest, the wheel bubbles up through
// the containers, positions beyond 16 bits and left of a control, the
// cursor and the control under a screen point, and a child freed under
// the mouse.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_startup.h"
#include "engine/style/controls/graphic_control_win.h"
#include "vcl/application_hooks.h"
#include "vcl/cursors.h"
#include "vcl/forms.h"

namespace {

using EventLog = std::vector<std::string>;

// Writes what the mouse does to it into a shared log under its name.
class TMouseBox : public TRdGraphicControl {
  RD_CLASS(TMouseBox, TRdGraphicControl)
  explicit TMouseBox(TComponent* owner) : TRdGraphicControl(owner) {}

  EventLog* log = nullptr;
  bool handles_wheel = false;

  void Click() override { Record("click"); }
  void MouseDown(TMouseButton, TShiftState, int32_t x, int32_t y) override { Record("down", x, y); }
  void MouseUp(TMouseButton, TShiftState, int32_t x, int32_t y) override { Record("up", x, y); }
  void MouseMove(TShiftState, int32_t x, int32_t y) override { Record("move", x, y); }
  void MouseEnter() override { Record("enter"); }
  void MouseLeave() override { Record("leave"); }
  bool DoMouseWheel(TShiftState, int32_t delta, TPoint) override {
    Record("wheel " + std::to_string(delta));
    return handles_wheel;
  }

 private:
  void Record(const std::string& what) { log->push_back(StringToUtf8(Name()) + ":" + what); }
  void Record(const std::string& what, int32_t x, int32_t y) {
    Record(what + " " + std::to_string(x) + "," + std::to_string(y));
  }
};

RD_DEFINE_CLASS(TMouseBox)

EventLog WithoutMoves(const EventLog& log) {
  EventLog out;
  for (const std::string& entry : log) {
    if (entry.find(":move") == std::string::npos) out.push_back(entry);
  }
  return out;
}

class WindowlessMouse : public testing::Test {
 protected:
  // One shown form for all (showing a window takes Wine a while); each
  // test's controls belong to an owner of its own.
  static void SetUpTestSuite() {
    ASSERT_TRUE(StartEngine());
    SetCursorPos(900, 700);  // away from the form
    form_ = new TForm(nullptr, TCreateNew{});
    form_->SetBounds(0, 0, 400, 340);
    form_->Show();
  }
  static void TearDownTestSuite() {
    delete form_;
    form_ = nullptr;
    StopEngine();
  }

  void SetUp() override {
    owner_ = std::make_unique<TComponent>(nullptr);
    // outer (20, 30) scrolled by (0, 50) > middle at (10, 60) scrolled by
    // (5, 0) > inner at (20, 10): middle shows at (30, 40) of the form,
    // inner at (45, 50).
    outer_ = Make(u"Outer", Bounds(20, 30, 200, 200));
    middle_ = Make(u"Middle", Bounds(10, 60, 150, 120), outer_);
    inner_ = Make(u"Inner", Bounds(20, 10, 40, 40), middle_);
    outer_->SetChildOffset(0, 50);
    middle_->SetChildOffset(5, 0);
    Pump();
    log_.clear();
  }
  void TearDown() override {
    if (GetCapture()) ReleaseCapture();
    SendMessageW(form_->Handle(), WM_MOUSELEAVE, 0, 0);
    owner_.reset();
    form_->SetCursor(crDefault);
  }

  TMouseBox* Make(const char16_t* name, TRect bounds, TRdGraphicControl* container = nullptr) {
    auto* box = new TMouseBox(owner_.get());
    box->SetName(name);
    box->log = &log_;
    box->SetParent(form_);
    if (container) box->SetParentControl(container);
    box->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    return box;
  }

  void Send(UINT msg, WPARAM keys, int x, int y) {
    SendMessageW(form_->Handle(), msg, keys, MAKELPARAM(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  }
  void Wheel(TControl& over) {
    const TPoint screen = over.ClientToScreen({2, 2});
    SendMessageW(form_->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                 MAKELPARAM(screen.X, screen.Y));
  }
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  static inline TForm* form_ = nullptr;
  EventLog log_;
  std::unique_ptr<TComponent> owner_;
  TMouseBox* outer_ = nullptr;
  TMouseBox* middle_ = nullptr;
  TMouseBox* inner_ = nullptr;
};

TEST_F(WindowlessMouse, PostedClicksReachTheDeepestChildInItsOwnCoordinates) {
  struct Case {
    TPoint at;  // in the form
    EventLog expected;
  };
  for (const Case& c : {
           Case{{50, 55}, {"Inner:down 5,5", "Inner:click", "Inner:up 5,5"}},
           Case{{84, 89}, {"Inner:down 39,39", "Inner:click", "Inner:up 39,39"}},
           Case{{44, 55}, {"Middle:down 14,15", "Middle:click", "Middle:up 14,15"}},
           Case{{25, 35}, {"Outer:down 5,5", "Outer:click", "Outer:up 5,5"}},
           Case{{10, 10}, {}},
       }) {
    SCOPED_TRACE(testing::Message() << c.at.X << "," << c.at.Y);
    log_.clear();
    PostMessageW(form_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.at.X, c.at.Y));
    PostMessageW(form_->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(c.at.X, c.at.Y));
    Pump();
    EXPECT_EQ(WithoutMoves(log_), c.expected);
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(WindowlessMouse, EnterAndLeaveNestAndADisabledChildGetsThemButNoClick) {
  Send(WM_MOUSEMOVE, 0, 10, 10);
  Send(WM_MOUSEMOVE, 0, 25, 35);
  Send(WM_MOUSEMOVE, 0, 35, 45);
  Send(WM_MOUSEMOVE, 0, 50, 55);
  EXPECT_TRUE(outer_->MouseInside());
  EXPECT_EQ(middle_->MouseControl(), inner_);
  Send(WM_MOUSEMOVE, 0, 35, 45);
  SendMessageW(form_->Handle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(WithoutMoves(log_), (EventLog{"Outer:enter", "Middle:enter", "Inner:enter", "Inner:leave",
                                          "Middle:leave", "Outer:leave"}));
  EXPECT_FALSE(outer_->MouseInside());
  EXPECT_EQ(outer_->MouseControl(), nullptr);

  inner_->SetEnabled(false);
  log_.clear();
  Send(WM_MOUSEMOVE, 0, 50, 55);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 50, 55);
  Send(WM_LBUTTONUP, 0, 50, 55);
  SendMessageW(form_->Handle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(WithoutMoves(log_), (EventLog{"Outer:enter", "Middle:enter", "Inner:enter", "Middle:down 20,15",
                                          "Middle:click", "Middle:up 20,15", "Inner:leave", "Middle:leave",
                                          "Outer:leave"}));
}

TEST_F(WindowlessMouse, AChildThatIsNoHitPassesTheMouseToWhatLiesBelow) {
  TMouseBox* cover = Make(u"Cover", Bounds(20, 10, 40, 40), middle_);  // over inner
  struct THitTest : TObject {
    int32_t answer = 1;
    void Test(TObject*, int32_t, int32_t, int32_t& result) { result = answer; }
  } outer_answer;
  struct Case {
    std::function<void()> change;
    std::string receiver;
  };
  for (const Case& c : {Case{[] {}, "Cover"}, Case{[&] { cover->SetHitTest(false); }, "Inner"},
                        Case{[&] { inner_->SetHitTest(false); }, "Middle"}}) {
    c.change();
    log_.clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 50, 55);
    Send(WM_LBUTTONUP, 0, 50, 55);
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.front().substr(0, log_.front().find(':')), c.receiver);
  }
  // A container that lets the point through is hit where a child is.
  outer_answer.answer = -1;
  outer_->OnMouseHitTest = TOnMouseHitTest::Bind<&THitTest::Test>(&outer_answer);
  EXPECT_EQ(outer_->Perform(CM_HITTEST, 0, MAKELPARAM(15, 15)), 1);  // over middle
  EXPECT_EQ(outer_->Perform(CM_HITTEST, 0, MAKELPARAM(5, 5)), -1);
}

TEST_F(WindowlessMouse, TheWheelBubblesUpThroughTheContainersUntilOneHandlesIt) {
  Wheel(*inner_);
  EXPECT_EQ(log_, (EventLog{"Inner:wheel -120", "Middle:wheel -120", "Outer:wheel -120"}));
  log_.clear();
  middle_->handles_wheel = true;
  Wheel(*inner_);
  EXPECT_EQ(log_, (EventLog{"Inner:wheel -120", "Middle:wheel -120"}));
  log_.clear();
  Wheel(*middle_);
  EXPECT_EQ(log_, (EventLog{"Middle:wheel -120"}));
}

TEST_F(WindowlessMouse, PositionsBeyond16BitsAndLeftOfAControlArriveWhole) {
  // 40000 pixels wide, its right end in the form: its child shows at (10, 235).
  TMouseBox* wide = Make(u"Wide", Bounds(-39900, 235, 40000, 30));
  Make(u"End", Bounds(39910, 0, 50, 30), wide);
  struct Case {
    TPoint at;
    EventLog expected;
  };
  for (const Case& c : {Case{{20, 245}, {"End:down 10,10", "End:click", "End:up 10,10"}},
                        Case{{5, 245}, {"Wide:down 39905,10", "Wide:click", "Wide:up 39905,10"}}}) {
    log_.clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, c.at.X, c.at.Y);
    Send(WM_LBUTTONUP, 0, c.at.X, c.at.Y);
    EXPECT_EQ(WithoutMoves(log_), c.expected);
  }
  // Dragged out of the form's left edge, the captured child hears of
  // points left of itself; the release there is no click, and the end of
  // the capture lets the mouse leave the tree.
  Send(WM_MOUSEMOVE, 0, 50, 55);
  log_.clear();
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 50, 55);
  Send(WM_MOUSEMOVE, MK_LBUTTON, -20, 55);
  Send(WM_LBUTTONUP, 0, -20, 55);
  EXPECT_EQ(log_, (EventLog{"Inner:down 5,5", "Inner:move -65,5", "Inner:leave", "Middle:leave", "Outer:leave",
                            "Inner:up -65,5"}));
  // A point left of a container's child hits nothing there.
  log_.clear();
  middle_->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(-5), 15));
  middle_->Perform(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(-5), 15));
  EXPECT_EQ(log_, (EventLog{"Middle:down -5,15", "Middle:up -5,15"}));
}

TCursor g_cursor_asked = crDefault;
TCursorHandleHook g_cursor_before = nullptr;

TEST_F(WindowlessMouse, TheCursorIsTheDeepestChildsAndTheControlUnderAPointIsFoundThere) {
  inner_->SetCursor(crHandPoint);
  middle_->SetCursor(crCross);
  form_->SetCursor(crIBeam);
  TMouseBox* plain = Make(u"Plain", Bounds(70, 10, 30, 30), middle_);  // shows at (95, 50)
  g_cursor_before = CursorHandleHook;
  CursorHandleHook = [](TCursor cursor) {
    g_cursor_asked = cursor;
    return g_cursor_before(cursor);
  };
  struct Case {
    TPoint at;  // in the form
    TCursor cursor;
    TControl* under;
  };
  for (const Case& c : {Case{{50, 55}, crHandPoint, inner_}, Case{{35, 45}, crCross, middle_},
                        Case{{100, 55}, crIBeam, plain}, Case{{25, 35}, crIBeam, outer_},
                        Case{{300, 250}, crIBeam, form_}}) {
    SCOPED_TRACE(testing::Message() << c.at.X << "," << c.at.Y);
    const TPoint screen = form_->ClientToScreen(c.at);
    SetCursorPos(screen.X, screen.Y);
    g_cursor_asked = crDefault;
    EXPECT_EQ(SendMessageW(form_->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(form_->Handle()),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              1);
    EXPECT_EQ(g_cursor_asked, c.cursor);
    EXPECT_EQ(FindDragTarget(screen, false), c.under);
  }
  CursorHandleHook = g_cursor_before;
  SetCursorPos(900, 700);  // away from the windows of the other tests
  // Disabled, the child is passed over unless disabled ones are asked for.
  inner_->SetEnabled(false);
  const TPoint over_inner = form_->ClientToScreen({50, 55});
  EXPECT_EQ(FindDragTarget(over_inner, false), middle_);
  EXPECT_EQ(FindDragTarget(over_inner, true), inner_);
}

TEST_F(WindowlessMouse, AChildFreedUnderTheMouseLeavesNothingBehind) {
  Send(WM_MOUSEMOVE, 0, 50, 55);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, 50, 55);
  ASSERT_EQ(GetCaptureControl(), inner_);
  ASSERT_EQ(middle_->MouseControl(), inner_);
  delete inner_;
  inner_ = nullptr;
  EXPECT_EQ(middle_->MouseControl(), nullptr);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
  log_.clear();
  Send(WM_MOUSEMOVE, MK_LBUTTON, 52, 57);
  Send(WM_LBUTTONUP, 0, 52, 57);
  SendMessageW(form_->Handle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(WithoutMoves(log_), (EventLog{"Middle:up 22,17", "Middle:leave", "Outer:leave"}));
}

}  // namespace
