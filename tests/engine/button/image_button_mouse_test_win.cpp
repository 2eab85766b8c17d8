// The image button's interaction under Wine, as message sequences: mouse
// messages go to the form's window, whose mouse routing hands them to the
// button, and what the button fires is written to one event log. Also the
// hover fade driven by its real timer, the hints, the hit mask letting
// clicks through, and the font override record's thread rule.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/button/image_button_win.h"
#include "engine/engine_startup.h"
#include "engine/style/controls/container_mouse_win.h"
#include "rtl/exceptions.h"
#include "support/engine_form_test_win.h"
#include "test_pictures_win.h"
#include "vcl/application.h"
#include "vcl/forms.h"
#include "vcl/handle_owners.h"

namespace {

// Solid white fill for the test pictures.
constexpr uint32_t kWhite = 0xFFFFFF;

// Everything a button fires, in order, as words.
struct TEventLog : TObject {
  std::string text;
  // When set, Before throws EAbort. The "Abort keeps the state" row then expects no "box" word and
  // an unchecked box.
  bool abort_before_toggle = false;

  void Add(const char* word) {
    if (!text.empty()) text += ' ';
    text += word;
  }
  void Click(TObject*) { Add("click"); }
  void DblClick(TObject*) { Add("dblclick"); }
  void Down(TObject*, TMouseButton, TShiftState, int32_t, int32_t) { Add("down"); }
  void Up(TObject*, TMouseButton, TShiftState, int32_t, int32_t) { Add("up"); }
  void Move(TObject*, TShiftState, int32_t, int32_t) { Add("move"); }
  void Enter(TObject*) { Add("enter"); }
  void Leave(TObject*) { Add("leave"); }
  void Icon(TObject*) { Add("icon"); }
  void Before(TObject*) {
    Add("before");
    if (abort_before_toggle) throw EAbort(u"");
  }
  void Box(TObject*) { Add("box"); }
  void Changed(TObject*) { Add("changed"); }

  // Binds every watched event to this log, so the log must outlive the button's use of it.
  void Watch(TRdImageButton& b) {
    b.OnClick = TNotifyEvent::Bind<&TEventLog::Click>(this);
    b.OnDblClick = TNotifyEvent::Bind<&TEventLog::DblClick>(this);
    b.OnMouseDown = TMouseEvent::Bind<&TEventLog::Down>(this);
    b.OnMouseUp = TMouseEvent::Bind<&TEventLog::Up>(this);
    b.OnMouseMove = TMouseMoveEvent::Bind<&TEventLog::Move>(this);
    b.OnMouseEnter = TNotifyEvent::Bind<&TEventLog::Enter>(this);
    b.OnMouseLeave = TNotifyEvent::Bind<&TEventLog::Leave>(this);
    b.IconOnClick = TNotifyEvent::Bind<&TEventLog::Icon>(this);
    b.CheckBoxBeforeClick = TNotifyEvent::Bind<&TEventLog::Before>(this);
    b.CheckBoxOnClick = TNotifyEvent::Bind<&TEventLog::Box>(this);
    b.OnCheckedChanged = TNotifyEvent::Bind<&TEventLog::Changed>(this);
  }
};

// A button that counts its repaints.
class TCountingButton : public TRdImageButton {
 public:
  using TRdImageButton::TRdImageButton;
  // Counts each Invalidate before passing it on, so the fade test can count the repaints its timer
  // causes.
  void Invalidate() override {
    ++repaints;
    TRdImageButton::Invalidate();
  }
  int repaints = 0;
};

// Where on the button a message goes.
enum class TSpot { kPlain, kBox, kIcon, kLeftOfButton };

// One message of a sequence and the spot on the button it is aimed at.
struct TStep {
  UINT msg;
  TSpot spot;
};

constexpr UINT kMove = WM_MOUSEMOVE;
constexpr UINT kDown = WM_LBUTTONDOWN;
constexpr UINT kUp = WM_LBUTTONUP;
constexpr UINT kDouble = WM_LBUTTONDBLCLK;

// Integer midpoint. For the 4 x 4 box and icon it lands inside them.
TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// One letter per state for the log; '?' comes back only for a value outside the four cases.
char StateLetter(TButtonState state) {
  switch (state) {
    case ibsNormal: return 'N';
    case ibsDown: return 'D';
    case ibsDisabled: return 'X';
    case ibsSelected: return 'S';
  }
  return '?';
}

// Pumps messages until `done` holds; false when it never did (after a
// minute, which only a hang takes).
template <class Condition>
bool PumpUntil(Condition done) {
  // DWORD subtraction still gives the elapsed time when GetTickCount wraps round.
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > 60000) return false;
    // Wakes on any input or after 100 ms, then drains the application's queue before testing the
    // condition again.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    Application()->ProcessMessages();
  }
  return true;
}

class ImageButtonMouse : public EngineFormTest {
 protected:
  // A 100 x 30 button at (20, 20) with a 4 x 4 icon at its right; with a
  // check box, a 4 x 4 box at its left.
  template <class Button = TRdImageButton>
  Button* MakeButton(bool check_box) {
    // The form owns and parents the button; each case deletes its button before the next one.
    auto* b = new Button(form_.get());
    b->SetParent(form_.get());
    b->SetBounds(20, 20, 100, 30);
    b->SetPicture(TRdImageButton::kDnNormalIcon, SolidPicture(kWhite).get());
    if (check_box) {
      b->SetPicture(TRdImageButton::kCheckBoxNormalImage, SolidPicture(kWhite).get());
      b->SetShowCheckBox(true);
    }
    return b;
  }

  // The point of `spot` in the form's client coordinates.
  TPoint FormPoint(TRdImageButton& b, TSpot spot) {
    // (50, 15) is in the button's own coordinates, between the box at its left and the icon at its
    // right. (-10, 5) lies outside it. Adding Left and Top turns either into form coordinates,
    // since the messages go to the form's window.
    TPoint p{50, 15};
    switch (spot) {
      case TSpot::kPlain: break;
      case TSpot::kBox: p = Centre(b.GetCheckBoxRect()); break;
      case TSpot::kIcon: p = Centre(b.GetIconRect()); break;
      case TSpot::kLeftOfButton: p = {-10, 5}; break;
    }
    return {p.X + b.Left(), p.Y + b.Top()};
  }

  // Sends each step's message to the form's window; the log gets the
  // button's state letter after each.
  void Run(TRdImageButton& b, TEventLog& log, const std::vector<TStep>& steps) {
    for (const TStep& step : steps) {
      // Presses and double clicks carry MK_LBUTTON in wParam; moves and releases carry no key.
      const WPARAM keys = step.msg == kDown || step.msg == kDouble ? MK_LBUTTON : 0;
      SendMessageW(form_->Handle(), step.msg, keys, PointToLParam(FormPoint(b, step.spot)));
      // The state letter logged after every message shows whether the button went down (D), stayed
      // normal (N) or stayed selected (S).
      const char state[2] = {StateLetter(b.ButtonState()), 0};
      log.Add(state);
    }
  }
};

// Reading the logs: "before box" ahead of "down" means the box toggles on the press. "down N"
// shows that a press on the box, the icon or while selected does not put the button down. With
// CheckBoxFullClick the toggle is followed by the button's own click. "icon" takes the place of
// "click" for a press on the icon, which never toggles the box.
TEST_F(ImageButtonMouse, PressesOnTheButtonTheBoxAndTheIconFireTheirOwnEvents) {
  const std::vector<TStep> click = {{kMove, TSpot::kPlain}, {kDown, TSpot::kPlain}, {kUp, TSpot::kPlain}};
  const std::vector<TStep> box_click = {{kMove, TSpot::kBox}, {kDown, TSpot::kBox}, {kUp, TSpot::kBox}};
  const std::vector<TStep> icon_click = {{kMove, TSpot::kIcon}, {kDown, TSpot::kIcon}, {kUp, TSpot::kIcon}};
  // For a double click the log shows "dblclick" and one more press, but no second click. On the
  // box without full click it toggles again, back to unchecked. On the icon the second release
  // fires "icon" after "up" rather than before.
  struct {
    const char* name;
    bool check_box, box_full_click, abort_before_toggle, selected;
    std::vector<TStep> steps;
    const char* log;
    TCheckBoxState check_state;
  } const cases[] = {
      {"a click", false, true, false, false, click, "enter move N down D click up N", cbUnchecked},
      {"box only: on the box toggles, no click", true, false, false, false, box_click,
       "enter move N before box down N up N", cbChecked},
      {"box only: beside the box is a click", true, false, false, false, click, "enter move N down D click up N",
       cbUnchecked},
      {"full click: beside the box toggles and clicks", true, true, false, false, click,
       "enter move N before box down D click up N", cbChecked},
      {"full click: on the box toggles and clicks", true, true, false, false, box_click,
       "enter move N before box down N click up N", cbChecked},
      {"full click: Abort keeps the state", true, true, true, false, click, "enter move N before down D click up N",
       cbUnchecked},
      {"full click: the icon never toggles", true, true, false, false, icon_click, "enter move N down N icon up N",
       cbUnchecked},
      {"the icon's click is no button click", false, true, false, false, icon_click, "enter move N down N icon up N",
       cbUnchecked},
      {"an icon pressed, released left of the button", false, true, false, false,
       {{kMove, TSpot::kIcon}, {kDown, TSpot::kIcon}, {kUp, TSpot::kLeftOfButton}}, "enter move N down N up N",
       cbUnchecked},
      {"selected and locked: no press, the events still fire", false, true, false, true, click,
       "enter move S down S click up S", cbUnchecked},
      {"a double click fires once", false, true, false, false,
       {{kMove, TSpot::kPlain}, {kDown, TSpot::kPlain}, {kUp, TSpot::kPlain}, {kDouble, TSpot::kPlain},
        {kUp, TSpot::kPlain}},
       "enter move N down D click up N dblclick down D up N", cbUnchecked},
      {"no double click on the box (box only)", true, false, false, false,
       {{kMove, TSpot::kBox}, {kDown, TSpot::kBox}, {kUp, TSpot::kBox}, {kDouble, TSpot::kBox}, {kUp, TSpot::kBox}},
       "enter move N before box down N up N before box down N up N", cbUnchecked},
      {"no double click on the icon", false, true, false, false,
       {{kMove, TSpot::kIcon}, {kDown, TSpot::kIcon}, {kUp, TSpot::kIcon}, {kDouble, TSpot::kIcon},
        {kUp, TSpot::kIcon}},
       "enter move N down N icon up N down N up icon N", cbUnchecked},
  };
  // Each case gets a fresh button and log, and the property is set through RTTI.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRdImageButton* b = MakeButton(c.check_box);
    SetOrdProp(*b, *GetPropInfo(*b, u"CheckBoxFullClick"), c.box_full_click);
    if (c.selected) b->SetButtonState(ibsSelected);
    TEventLog log;
    log.abort_before_toggle = c.abort_before_toggle;
    log.Watch(*b);
    Run(*b, log, c.steps);
    EXPECT_EQ(log.text, c.log);
    EXPECT_EQ(b->CheckState(), c.check_state);
    // Whatever the sequence, the icon must not be left in its down state.
    EXPECT_NE(b->IconState(), iisDown);
    delete b;
  }
}

TEST_F(ImageButtonMouse, AnErrorOfTheMouseDownHandlerGivesWayToTheFirstError) {
  // CheckBoxBeforeClick fails first; OnMouseDown, run all the same, fails
  // too. The first error is the one that comes out (and the program lives).
  struct TFailing : TObject {
    std::string seen;
    void Before(TObject*) { throw EConvertError(u"first"); }
    void Down(TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
      seen += "down";
      throw EInvalidOperation(u"second");
    }
  } failing;
  TRdImageButton* b = MakeButton(true);
  b->CheckBoxBeforeClick = TNotifyEvent::Bind<&TFailing::Before>(&failing);
  b->OnMouseDown = TMouseEvent::Bind<&TFailing::Down>(&failing);
  // The press must raise the EConvertError from CheckBoxBeforeClick, although OnMouseDown still
  // ran and threw afterwards.
  try {
    b->MouseDown(mbLeft, {ssLeft}, 50, 15);
    ADD_FAILURE() << "no error came out";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"first");
  }
  EXPECT_EQ(failing.seen, "down");
  EXPECT_EQ(b->ButtonState(), ibsNormal) << "a failed press does not go down";

  // Alone, the handler's error comes out.
  b->CheckBoxBeforeClick = {};
  EXPECT_THROW(b->MouseDown(mbLeft, {ssLeft}, 50, 15), EInvalidOperation);
}

// The button is 40000 pixels wide, and the expected log is "down icon up", with no "click" for an
// icon press.
TEST_F(ImageButtonMouse, TheIconOfAButtonWiderThan16BitsTakesItsClick) {
  TRdImageButton* b = MakeButton(false);
  b->SetBounds(20, 20, 40000, 30);
  TEventLog log;
  log.Watch(*b);
  // Handed over as a windowless container hands it to its child.
  const TPoint icon = Centre(b->GetIconRect());
  // The icon's centre must lie past 32767, the largest signed 16-bit coordinate, for the test to
  // mean anything.
  ASSERT_GT(icon.X, 32767);
  DispatchMouse(*b, kDown, MK_LBUTTON, icon);
  DispatchMouse(*b, kUp, 0, icon);
  EXPECT_EQ(log.text, "down icon up");
}

// Negative coordinates miss, and so does x 100, one past the 100-pixel width; (0, 0), the first
// pixel inside, hits. A miss returns 0.
TEST_F(ImageButtonMouse, APointLeftOfOrAboveTheButtonIsNoHit) {
  TRdImageButton* b = MakeButton(false);
  for (const TPoint p : {TPoint{-1, 5}, TPoint{5, -1}, TPoint{-30000, -2}, TPoint{100, 5}}) {
    SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
    EXPECT_EQ(b->Perform(CM_HITTEST, 0, PointToLParam(p)), 0);
  }
  EXPECT_NE(b->Perform(CM_HITTEST, 0, PointToLParam({0, 0})), 0);
}

// Loaded pictures keep their alpha in a plane, pictures made in memory
// inside 32-bit pixels: the range is read either way.
class ImageButtonRange : public ImageButtonMouse, public testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(AlphaPlaneOr32BitPixels, ImageButtonRange, testing::Bool());

// Both buttons are 8 x 8 in the same place, and top is made second. The parameter picks between an
// alpha plane and 32-bit pixels for the range picture.
TEST_P(ImageButtonRange, BlackOrClearPixelsOfTheRangePassTheClickToTheControlBelow) {
  TRdImageButton* below = MakeButton(false);
  TRdImageButton* top = MakeButton(false);
  below->SetBounds(20, 20, 8, 8);
  top->SetBounds(20, 20, 8, 8);
  // Column 0 black, column 1 white but clear, the rest opaque white.
  top->SetPicture(TRdImageButton::kImageRange, PaintedPicture(
                                                   8, 8,
                                                   [](int32_t x, int32_t) {
                                                     return x == 0 ? TTestPixel{0}
                                                                   : TTestPixel{kWhite, uint8_t(x == 1 ? 0 : 255)};
                                                   },
                                                   GetParam())
                                                   .get());
  // Clicks at form row 24, the range's row 4, in columns 0 and 1 must reach the button below.
  // Column 5, opaque white, is taken by top.
  TEventLog below_log, top_log;
  below_log.Watch(*below);
  top_log.Watch(*top);
  struct {
    int32_t x;
    const char* below;
    const char* top;
  } const cases[] = {{0, "down click up", ""}, {1, "down click up", ""}, {5, "", "down click up"}};
  // Both logs are cleared for each column, so a row sees only its own press and release.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    below_log.text.clear();
    top_log.text.clear();
    SendMessageW(form_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam({20 + c.x, 24}));
    SendMessageW(form_->Handle(), WM_LBUTTONUP, 0, PointToLParam({20 + c.x, 24}));
    EXPECT_EQ(below_log.text, c.below);
    EXPECT_EQ(top_log.text, c.top);
  }
}

// With ibeSingle, entering starts a fade upward, direction 1. The 14 repaints match the 14 ticks
// of a whole fade: 90 to 210 in steps of 10, then the ending tick. The step is back at 0
// afterwards.
TEST_F(ImageButtonMouse, TheHoverFadeRepaintsFourteenTimesThroughItsTimer) {
  auto* b = MakeButton<TCountingButton>(false);
  b->SetPicture(TRdImageButton::kImageNormal, SolidPicture(0xFF0000).get());
  b->SetPicture(TRdImageButton::kImageOver, SolidPicture(0x0000FF).get());
  SetOrdProp(*b, *GetPropInfo(*b, u"HoverEffect"), ibeSingle);
  b->Perform(CM_MOUSEENTER, 0, 0);
  ASSERT_EQ(b->FadeDirection(), 1);
  b->repaints = 0;
  ASSERT_TRUE(PumpUntil([&] { return b->FadeDirection() == 0; }));
  EXPECT_EQ(b->repaints, 14);
  EXPECT_EQ(b->FadeStep(), 0);

  // A press during the fade ends it at the next tick.
  b->Perform(CM_MOUSELEAVE, 0, 0);
  b->Perform(CM_MOUSEENTER, 0, 0);
  // Waiting for step 90 makes sure at least one tick has run before the press.
  ASSERT_TRUE(PumpUntil([&] { return b->FadeStep() >= 90; }));
  ASSERT_EQ(b->FadeDirection(), 1) << "still fading";
  // The press goes straight to the button in its own coordinates. The fade then ends at the next
  // tick with one repaint and step 0, and the release that follows lets the button up again.
  b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam({50, 15}));
  ASSERT_EQ(b->ButtonState(), ibsDown);
  b->repaints = 0;
  ASSERT_TRUE(PumpUntil([&] { return b->FadeDirection() == 0; }));
  EXPECT_EQ(b->repaints, 1);
  EXPECT_EQ(b->FadeStep(), 0);
  b->Perform(WM_LBUTTONUP, 0, PointToLParam({50, 15}));
}

constexpr const char16_t* kLongCaption = u"a caption far too long for a button this narrow";

// The control's own hint stands unless the pointer is over the box or the icon, whose hints
// replace it and narrow CursorRect to that part. AutoShowHint clears the hint of a caption that
// fits, and keeps a set hint for a cut caption. A cut caption without a hint of its own shows the
// caption itself. A disabled button gives no box hint. A refusal from OnShowHint leaves the icon
// hint in place but returns 1.
TEST_F(ImageButtonMouse, HintsOfTheCaptionTheBoxAndTheIcon) {
  struct {
    const char* name;
    bool auto_show_hint, cut_caption, enabled;
    const char16_t* own_hint;
    TSpot spot;
    bool refuse;  // OnShowHint clears CanShow
    const char16_t* hint;
    bool box_rect, icon_rect;
    LRESULT result;
  } const cases[] = {
      {"the control's hint", false, false, true, u"plain", TSpot::kPlain, false, u"plain", false, false, 0},
      {"auto: a caption that fits has none", true, false, true, u"plain", TSpot::kPlain, false, u"", false, false, 0},
      {"auto: a cut caption keeps a set hint", true, true, true, u"plain", TSpot::kPlain, false, u"plain", false,
       false, 0},
      {"auto: a cut caption without one shows itself", true, true, true, u"", TSpot::kPlain, false, kLongCaption,
       false, false, 0},
      {"over the box", false, false, true, u"plain", TSpot::kBox, false, u"box", true, false, 0},
      {"over the icon", false, false, true, u"plain", TSpot::kIcon, false, u"icon", false, true, 0},
      {"disabled: no box hint", false, false, false, u"plain", TSpot::kBox, false, u"plain", false, false, 0},
      {"refused by OnShowHint", false, false, true, u"plain", TSpot::kIcon, true, u"icon", false, true, 1},
  };
  // Clears can_show when told to refuse.
  struct TRefuser : TObject {
    bool refuse = false;
    void Show(String&, bool& can_show, THintInfo&) {
      if (refuse) can_show = false;
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRdImageButton* b = MakeButton(true);
    SetStrProp(*b, *GetPropInfo(*b, u"CheckBoxHint"), u"box");
    SetStrProp(*b, *GetPropInfo(*b, u"IconHint"), u"icon");
    SetOrdProp(*b, *GetPropInfo(*b, u"AutoShowHint"), c.auto_show_hint);
    b->SetHint(c.own_hint);
    b->SetCaption(c.cut_caption ? kLongCaption : u"ok");
    const TPoint at = FormPoint(*b, c.spot);
    // The pointer is moved over the spot through the form's window before Enabled is set, so the
    // disabled row's box position is reached while the button is still enabled.
    SendMessageW(form_->Handle(), WM_MOUSEMOVE, 0, PointToLParam(at));
    b->SetEnabled(c.enabled);
    TRefuser refuser;
    refuser.refuse = c.refuse;
    b->OnShowHint = TShowHintEvent::Bind<&TRefuser::Show>(&refuser);

    // The record starts with the control, its whole client rectangle and its own hint, and
    // CM_HINTSHOW may rewrite the string and the rectangle.
    THintInfo info;
    info.HintControl = b;
    info.CursorRect = b->ClientRect();
    info.HintStr = b->Hint();
    const LRESULT result = b->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.HintStr, c.hint);
    EXPECT_EQ(result, c.result);
    const TRect expected_rect = c.box_rect ? b->GetCheckBoxRect() : c.icon_rect ? b->GetIconRect() : b->ClientRect();
    EXPECT_EQ(info.CursorRect, expected_rect);
    delete b;
  }
}

// With CheckBoxFullClick off, the cursor follows the pointer: a cross over the box, an I-beam over
// the icon and the hand elsewhere. Each move back to a plain spot restores the hand. Leaving while
// over the icon restores it too.
TEST_F(ImageButtonMouse, TheCursorFollowsTheBoxAndTheIconAndComesBackOnLeave) {
  TRdImageButton* b = MakeButton(true);
  b->SetCursor(crHandPoint);
  SetOrdProp(*b, *GetPropInfo(*b, u"CheckBoxFullClick"), false);
  SetOrdProp(*b, *GetPropInfo(*b, u"CheckBoxCursor"), crCross);
  SetOrdProp(*b, *GetPropInfo(*b, u"IconCursor"), crIBeam);
  struct {
    TSpot spot;
    TCursor expected;
  } const path[] = {
      {TSpot::kPlain, crHandPoint}, {TSpot::kBox, crCross}, {TSpot::kPlain, crHandPoint},
      {TSpot::kIcon, crIBeam},      {TSpot::kPlain, crHandPoint}, {TSpot::kIcon, crIBeam},
  };
  for (const auto& step : path) {
    SendMessageW(form_->Handle(), WM_MOUSEMOVE, 0, PointToLParam(FormPoint(*b, step.spot)));
    EXPECT_EQ(b->Cursor(), step.expected) << static_cast<int>(step.spot);
  }
  b->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(b->Cursor(), crHandPoint);
}

// A host window that hands a message it was sent on to the button.
TRdImageButton* g_forward_to = nullptr;
// A window procedure gets no context pointer, so its target is kept in g_forward_to, and a null
// pointer turns forwarding off. Only WM_APP is forwarded, with lparam carrying the record's
// address unchanged.
LRESULT CALLBACK ForwardingProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_APP && g_forward_to) return g_forward_to->Perform(TRdImageButton::kFontOverrideMessage, 0, lparam);
  return DefWindowProcW(window, msg, wparam, lparam);
}

TEST_F(ImageButtonMouse, TheFontOverrideRecordIsReadOnlyWhenSentFromThisThread) {
  TRdImageButton* b = MakeButton(false);
  WNDCLASSW wc{};
  wc.lpfnWndProc = ForwardingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"RdFontOverrideHost";
  RegisterClassW(&wc);
  // HWND_MESSAGE makes a message-only window, which only receives what is sent to it.
  HWND host = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(host, nullptr);
  g_forward_to = b;
  TFontOverride record;
  record.Flags = kFontOverrideName;
  auto sub_caption_font = [&] {
    return static_cast<TFont*>(GetObjectProp(*b, *GetPropInfo(*b, u"SubCaptionFont")))->Name();
  };

  record.Name = u"Courier New";
  std::atomic<bool> sent{false};
  // A SendMessageW from another thread is carried out on this thread, and only while this thread
  // processes messages.
  std::thread other([&] {
    SendMessageW(host, WM_APP, 0, reinterpret_cast<LPARAM>(&record));
    sent = true;
  });
  // Pumping lets the cross-thread send be answered; the sender is joined only once it has
  // returned.
  const bool answered = PumpUntil([&] { return sent.load(); });
  other.join();
  ASSERT_TRUE(answered);
  EXPECT_NE(sub_caption_font(), u"Courier New") << "sent from another thread";

  // Sent from this thread, the record is read and the name reaches SubCaptionFont.
  SendMessageW(host, WM_APP, 0, reinterpret_cast<LPARAM>(&record));
  EXPECT_EQ(sub_caption_font(), u"Courier New") << "sent from this thread";
  g_forward_to = nullptr;
  DestroyWindow(host);
}

}  // namespace
