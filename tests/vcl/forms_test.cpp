// Forms read from their embedded resources, the application's message loop,
// its error display and hints, and the screen: real windows under Wine.

#include "vcl/win_api.h"

#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "support/message_box_recorder.h"
#include "rtl/wide_string.h"
#include "vcl/application.h"
#include "vcl/application_hooks.h"
#include "vcl/application_identity.h"
#include "vcl/bitmap.h"
#include "vcl/hint_window.h"
#include "vcl/image.h"
#include "vcl/label.h"
#include "vcl/panels.h"
#include "vcl/replaceable.h"
#include "vcl/screen.h"
#include "vcl/standard_classes.h"
#include "vcl/std_controls.h"

namespace {

// The main window's form as the tool has it: read from main_test_form.txt.
class TMainTestForm : public TForm {
  RD_CLASS(TMainTestForm, TForm)
  explicit TMainTestForm(TComponent* owner) : TForm(owner) {}

  // Each of these fields is listed under this same name in RD_DEFINE_CLASS below, and the first
  // test expects all five to be set before FormCreate runs.
  TLabel* lbl_openskin = nullptr;
  TGroupBox* GroupBox_Make = nullptr;
  TImage* imgPreview = nullptr;
  TButton* Button_Make = nullptr;
  TEdit* Edit_root = nullptr;

  // What the next form's handlers do.
  static inline bool quit_on_create = false;
  // These flags are static because a test sets them before CreateForm builds the form. Statics
  // outlive each form, so SetUp resets them for every test.
  static inline bool fail_on_create = false;
  static inline bool close_when_shown = true;
  static inline int destroyed = 0;
  // kError throws a general exception, which the tests expect to appear in a message box. kAbort
  // throws EAbort, which they expect to stay silent.
  enum ClickError { kNoError, kError, kAbort };
  // Button_MakeClick takes one entry from the front per click. An empty queue means the click
  // succeeds.
  static inline std::deque<ClickError> click_errors;

  // This is recorded inside FormCreate, so a test can tell whether all five fields were already
  // set when OnCreate ran.
  bool fields_bound_at_create = false;
  int creates = 0;
  int shows = 0;
  int closes = 0;
  int clicks = 0;
  // Dispatch sets this on any message that shows the window. That proves the form never appeared
  // even briefly, which IsWindowVisible checked afterwards cannot prove.
  bool ever_visible = false;
  std::vector<std::wstring> dropped;
  // This lists the messages that reached DefaultHandler. It proves that the form's own
  // WM_DROPFILES handler still passed the message on.
  std::vector<UINT> default_handled;

  void FormCreate(TObject*) {
    ++creates;
    fields_bound_at_create = lbl_openskin && GroupBox_Make && imgPreview && Button_Make && Edit_root;
    // The EConvertError is expected to reach a message box with a full stop added, and the form is
    // still expected to be created.
    if (fail_on_create) throw EConvertError(u"Invalid Ident value: clFoo");
    // Terminate plus SetShowMainForm(false) is called before Run starts. The test expects Run to
    // end without the window ever being shown, leaving only the one ShowMessage box.
    if (quit_on_create) {
      ShowMessage(u"Your computer doesn't have Systavo installed.");
      Application()->Terminate();
      Application()->SetShowMainForm(false);
    }
  }
  void FormShow(TObject*) {
    ++shows;
    // The close is posted, not done at once, so the show completes first. The close then comes
    // through the loop and, for the main form, ends Run.
    if (close_when_shown) PostMessageW(Handle(), WM_CLOSE, 0, 0);
  }
  void FormClose(TObject*, TCloseAction&) { ++closes; }
  void FormDestroy(TObject*) { ++destroyed; }
  void Button_MakeClick(TObject*) {
    ++clicks;
    // The front is read and then popped, so an empty queue gives kNoError and each click uses
    // exactly one entry.
    const ClickError error = click_errors.empty() ? kNoError : click_errors.front();
    if (!click_errors.empty()) click_errors.pop_front();
    if (error == kError) throw Exception(u"Not find rcc.exe");
    if (error == kAbort) throw EAbort(u"silent");
  }
  void lbl_openskinClick(TObject*) {}

 protected:
  // A message handler of the form's own, followed by the default handling.
  void Dispatch(TMessage& message) override {
    // A window can become visible through WM_SHOWWINDOW with a nonzero wParam or through a
    // position change flagged SWP_SHOWWINDOW. Either one counts.
    if (message.Msg == WM_SHOWWINDOW && message.WParam) ever_visible = true;
    if (message.Msg == WM_WINDOWPOSCHANGED) {
      if (reinterpret_cast<WINDOWPOS*>(message.LParam)->flags & SWP_SHOWWINDOW) ever_visible = true;
    }
    // WM_DROPFILES skips TForm::Dispatch here. WMDropFiles calls it itself once the file name has
    // been taken.
    if (message.Msg == WM_DROPFILES) {
      WMDropFiles(message);
      return;
    }
    TForm::Dispatch(message);
  }
  void DefaultHandler(TMessage& message) override {
    if (message.Msg == WM_DROPFILES) default_handled.push_back(message.Msg);
    TForm::DefaultHandler(message);
  }

 private:
  // Passing 0xFFFFFFFF as the index asks DragQueryFileW for the file count, and only the first
  // file is read. DragFinish releases the drop handle before the message goes on to
  // TForm::Dispatch, from where the test expects it to reach DefaultHandler.
  void WMDropFiles(TMessage& message) {
    auto drop = reinterpret_cast<HDROP>(message.WParam);
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) >= 1) {
      // The buffer is zero-filled and DragQueryFileW is limited to MAX_PATH characters, so the
      // name stays terminated.
      wchar_t name[MAX_PATH] = {};
      DragQueryFileW(drop, 0, name, MAX_PATH);
      dropped.emplace_back(name);
    }
    DragFinish(drop);
    TForm::Dispatch(message);
  }
};

// This maps each field and handler to the name the form text uses. The reader binds components and
// events by these names, and the first test checks the bound fields, the OnClick targets and the
// single OnCreate call.
RD_DEFINE_CLASS(TMainTestForm,
                Field<&TMainTestForm::lbl_openskin>(u"lbl_openskin"),
                Field<&TMainTestForm::GroupBox_Make>(u"GroupBox_Make"),
                Field<&TMainTestForm::imgPreview>(u"imgPreview"),
                Field<&TMainTestForm::Button_Make>(u"Button_Make"),
                Field<&TMainTestForm::Edit_root>(u"Edit_root"),
                Method<&TMainTestForm::FormCreate>(u"FormCreate"),
                Method<&TMainTestForm::FormShow>(u"FormShow"),
                Method<&TMainTestForm::FormClose>(u"FormClose"),
                Method<&TMainTestForm::FormDestroy>(u"FormDestroy"),
                Method<&TMainTestForm::Button_MakeClick>(u"Button_MakeClick"),
                Method<&TMainTestForm::lbl_openskinClick>(u"lbl_openskinClick"))

// Forms whose texts name what does not exist, one without any text, and
// one designed at 192 pixels per inch.
#define RD_TEST_FORM(Name)                                  \
  class Name : public TForm {                               \
    RD_CLASS(Name, TForm)                                   \
    explicit Name(TComponent* owner) : TForm(owner) {}      \
    TLabel* Label1 = nullptr;                               \
  };                                                        \
  RD_DEFINE_CLASS(Name, Field<&Name::Label1>(u"Label1"))
RD_TEST_FORM(TBadPropertyForm);
// All of these classes have the same body. Only the class name differs, and the resource found
// under each name decides what the form holds, including the faults the reporting test expects.
RD_TEST_FORM(TBadClassForm);
RD_TEST_FORM(TBadMethodForm);
RD_TEST_FORM(TNoResourceForm);
// Its text is designed at 192 pixels per inch, so the scaling test expects sizes multiplied by the
// screen's ppi / 192.
RD_TEST_FORM(TScaledTestForm);
#undef RD_TEST_FORM

// Ends a message loop that would otherwise wait forever on a broken test.
class LoopWatchdog {
 public:
  // This is a windowless 10-second timer. Its callback only runs while some loop is dispatching
  // messages. fired_ is static because a TIMERPROC gets no object, so overlapping watchdogs would
  // share it; the constructor resets it.
  LoopWatchdog() : timer_(SetTimer(nullptr, 0, 10000, &Expired)) { fired_ = false; }
  ~LoopWatchdog() { KillTimer(nullptr, timer_); }
  bool Fired() const { return fired_; }

 private:
  static void CALLBACK Expired(HWND, UINT, UINT_PTR, DWORD) {
    fired_ = true;
    // The quit message ends the running message loop, so a broken test fails instead of hanging.
    PostQuitMessage(0);
  }
  static inline bool fired_ = false;
  UINT_PTR timer_;
};

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The statics reset here may have been changed by the previous test. The title set below is
    // what the message-box tests expect as the caption.
    RegisterStandardControlClasses();
    TMainTestForm::quit_on_create = false;
    TMainTestForm::fail_on_create = false;
    TMainTestForm::close_when_shown = true;
    TMainTestForm::click_errors.clear();
    TMainTestForm::destroyed = 0;
    Application()->Initialize();
    Application()->SetTitle(u"Systavo Skin Tool");
    Application()->SetMainFormOnTaskBar(true);
    Application()->SetShowMainForm(true);
  }
  // Frees the forms and the application, so that the next test has a fresh one.
  void TearDown() override { DoneApplication(); }

  static void RunLoop() {
    LoopWatchdog watchdog;
    Application()->Run();
    // Fired means Run ended only because the watchdog posted its quit.
    EXPECT_FALSE(watchdog.Fired()) << "the message loop did not end by itself";
  }

  // Handles messages until `done` or two seconds have passed.
  template <class Done>
  static bool PumpUntil(Done done) {
    // 400 rounds with 5 ms sleeps come to about two seconds plus handling time. done() is asked
    // once more at the end, so the caller gets the final state.
    for (int i = 0; i < 400 && !done(); ++i) {
      Application()->ProcessMessages();
      Sleep(5);
    }
    return done();
  }
};

TEST_F(FormsTest, TheMainFormIsReadFromItsResourceShownCentredAndItsCloseEndsRun) {
  MessageBoxRecorder boxes;
  TMainTestForm* form = nullptr;
  // CreateForm fills in the pointer, and as the first form created it becomes the main form.
  Application()->CreateForm(form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Application()->MainForm(), form);
  EXPECT_EQ(ApplicationIdentity().mainWindow, form->Handle());

  // Fields and events bound by name, before OnCreate ran (once).
  EXPECT_EQ(form->creates, 1);
  EXPECT_TRUE(form->fields_bound_at_create);
  ASSERT_NE(form->lbl_openskin, nullptr);
  EXPECT_EQ(form->lbl_openskin->Caption(), u"Click here to open the created new skin");
  EXPECT_EQ(form->lbl_openskin->Cursor(), crHandPoint);
  EXPECT_EQ(form->lbl_openskin->Font().Color(), clBlue);
  EXPECT_EQ(form->Button_Make->Parent(), form->GroupBox_Make);
  EXPECT_EQ(form->Edit_root->MaxLength(), 40);
  EXPECT_EQ(form->Button_Make->OnClick.Data(), form);
  EXPECT_EQ(form->lbl_openskin->OnClick.Data(), form);

  // The stored bitmap: 4 x 3, blue on the left, red on the right.
  TGraphic* graphic = form->imgPreview->Picture().Graphic();
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(graphic->ClassName(), u"TBitmap");
  EXPECT_EQ(graphic->Width(), 4);
  EXPECT_EQ(graphic->Height(), 3);
  TBitmap& bitmap = form->imgPreview->Picture().Bitmap();
  // TColor keeps red in the low byte, so 0xFF0000 is blue and 0x0000FF is red. That matches the
  // bitmap's blue left and red right.
  EXPECT_EQ(bitmap.Canvas().Pixels(0, 0), static_cast<TColor>(0xFF0000));
  EXPECT_EQ(bitmap.Canvas().Pixels(3, 2), static_cast<TColor>(0x0000FF));

  // The window as the text describes it.
  EXPECT_EQ(form->Caption(), u"Systavo Skin Tool");
  EXPECT_EQ(form->ClientWidth(), 523);
  EXPECT_EQ(form->ClientHeight(), 354);
  EXPECT_EQ(form->BorderIcons(), (TBorderIcons{biSystemMenu, biMinimize}));
  EXPECT_EQ(form->Position(), poScreenCenter);
  EXPECT_TRUE(form->DoubleBuffered());
  EXPECT_FALSE(form->Scaled());
  EXPECT_EQ(form->Color(), clBtnFace);
  EXPECT_EQ(form->Font().Name(), u"Tahoma");
  EXPECT_EQ(form->Font().Height(), -11);
  const LONG style = GetWindowLongW(form->Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_TRUE(style & WS_THICKFRAME);
  // The main form owns the task-bar button.
  EXPECT_EQ(GetWindow(form->Handle(), GW_OWNER), nullptr);
  EXPECT_TRUE(GetWindowLongW(form->Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
  // Not yet visible: after CreateForm the main form only appears once Run starts.
  EXPECT_FALSE(IsWindowVisible(form->Handle()));

  RunLoop();
  EXPECT_EQ(form->shows, 1);
  EXPECT_EQ(form->closes, 1);
  EXPECT_TRUE(Application()->Terminated());
  RECT window{};
  GetWindowRect(form->Handle(), &window);
  const TRect area = Screen()->MonitorWorkArea(form->Handle());
  // The centres are compared with one pixel of slack, which allows for halving odd sizes with
  // integer division.
  EXPECT_LE(std::abs((window.left + window.right) / 2 - (area.Left + area.Right) / 2), 1);
  EXPECT_LE(std::abs((window.top + window.bottom) / 2 - (area.Top + area.Bottom) / 2), 1);
  EXPECT_TRUE(boxes.requests.empty());

  // The application is freed here so the test can see OnDestroy and the cleared main window.
  // TearDown calls DoneApplication again afterwards.
  DoneApplication();
  EXPECT_EQ(TMainTestForm::destroyed, 1);
  EXPECT_EQ(ApplicationIdentity().mainWindow, nullptr);
}

TEST_F(FormsTest, TerminateWithShowMainFormOffInOnCreateNeverShowsTheWindow) {
  // IDOK is given to the recorder for the single box that ShowMessage is expected to raise.
  MessageBoxRecorder boxes({IDOK});
  TMainTestForm::quit_on_create = true;
  TMainTestForm* form = nullptr;
  Application()->CreateForm(form);
  ASSERT_NE(form, nullptr);
  RunLoop();
  EXPECT_EQ(form->shows, 0);
  EXPECT_FALSE(form->ever_visible);
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].text, u"Your computer doesn't have Systavo installed.");
  // A ShowMessage box takes the application title set in SetUp as its caption.
  EXPECT_EQ(boxes.requests[0].caption, u"Systavo Skin Tool");
  EXPECT_EQ(boxes.requests[0].buttons, static_cast<UINT>(MB_OK));
}

TEST_F(FormsTest, AnErrorInOnCreateIsShownAndTheFormIsStillMade) {
  MessageBoxRecorder boxes({IDOK});
  TMainTestForm::fail_on_create = true;
  // The form is created directly rather than through CreateForm, so it is not the main form. The
  // OnCreate error is expected to be shown rather than thrown out of creation.
  std::unique_ptr<TMainTestForm, TFreeObject> form(CreateObject<TMainTestForm>(nullptr));
  EXPECT_EQ(form->creates, 1);
  EXPECT_NE(form->Button_Make, nullptr);
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].text, u"Invalid Ident value: clFoo.");
}

TEST_F(FormsTest, AQuitTakenBeforeRunEndsItWithoutShowingTheMainForm) {
  TMainTestForm* form = nullptr;
  Application()->CreateForm(form);
  ASSERT_NE(form, nullptr);
  // A quit that is already pending when Run starts should end it before the main form is shown.
  Application()->Terminate();
  Application()->ProcessMessages();
  EXPECT_TRUE(Application()->Terminated());
  RunLoop();
  EXPECT_EQ(form->shows, 0);
}

TEST_F(FormsTest, AnErrorInAClickHandlerReachesTheErrorDisplayAndTheLoopGoesOn) {
  MessageBoxRecorder boxes({IDOK});
  TMainTestForm::close_when_shown = false;
  // The three clicks use these entries in order: shown, silent, then none.
  TMainTestForm::click_errors = {TMainTestForm::kError, TMainTestForm::kAbort, TMainTestForm::kNoError};
  TMainTestForm* form = nullptr;
  Application()->CreateForm(form);
  ASSERT_NE(form, nullptr);
  // Three clicks from the queue, then the close: the loop outlives the errors.
  for (int i = 0; i < 3; ++i) {
    // Each click is posted as the BN_CLICKED notification that a button sends to its parent, here
    // the group box, with the button's handle in lParam. Posting before Run queues the three
    // clicks ahead of the close.
    PostMessageW(form->GroupBox_Make->Handle(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                 reinterpret_cast<LPARAM>(form->Button_Make->Handle()));
  }
  PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
  RunLoop();
  EXPECT_EQ(form->clicks, 3);
  EXPECT_EQ(form->closes, 1);
  // EAbort is silent.
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].text, u"Not find rcc.exe.");
  EXPECT_EQ(boxes.requests[0].caption, u"Systavo Skin Tool");
  EXPECT_EQ(boxes.requests[0].icon, static_cast<UINT>(MB_ICONERROR));
  // The error box belongs to the application window, not to the form.
  EXPECT_EQ(boxes.requests[0].owner, Application()->Handle());
}

TEST_F(FormsTest, AnErrorOutsideAWindowGoesToTheApplicationsDisplay) {
  MessageBoxRecorder boxes({IDOK});
  int seen = 0;
  // It counts only the errors that reach OnException. EAbort is expected never to get there, so
  // seen ends at 1.
  struct Counter : TObject {
    int* seen;
    void Count(TObject*, const Exception& error) {
      ++*seen;
      ShowExceptionMessage(error);
    }
  } counter;
  counter.seen = &seen;
  Application()->OnException = MakeEvent<&Counter::Count>(&counter);
  // With no window given, the error goes to the application's OnException.
  ShowUnhandledError(nullptr, Exception(u"Timer failed"));
  ShowUnhandledError(nullptr, EAbort(u"quiet"));
  EXPECT_EQ(seen, 1);
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].text, u"Timer failed.");
}

TEST_F(FormsTest, UnknownNamesAndMissingResourcesAreReportedWithTheFormClass) {
  struct Case {
    std::function<void()> create;
    std::vector<std::u16string> parts;
  };
  const Case cases[] = {
      {[] { Free(CreateObject<TBadPropertyForm>(nullptr)); }, {u"TBadPropertyForm", u"Label1", u"Colour"}},
      {[] { Free(CreateObject<TBadClassForm>(nullptr)); }, {u"TBadClassForm", u"TNoSuchControl"}},
      {[] { Free(CreateObject<TBadMethodForm>(nullptr)); }, {u"TBadMethodForm", u"NoSuchHandler"}},
      {[] { Free(CreateObject<TNoResourceForm>(nullptr)); }, {u"Resource TNoResourceForm not found"}},
  };
  for (const Case& c : cases) {
    String message;
    // If nothing is thrown, message stays empty, so every find below fails and the case is
    // reported.
    try {
      c.create();
    } catch (const Exception& error) {
      message = error.Message();
    }
    for (const auto& part : c.parts) EXPECT_NE(message.find(part), String::npos) << StringToUtf8(message);
  }
  // Built in code, without a resource.
  auto* plain = CreateObject<TForm>(nullptr, TCreateNew{});
  plain->SetCaption(u"In code");
  EXPECT_EQ(plain->Caption(), u"In code");
  Free(plain);
}

TEST_F(FormsTest, AFormDesignedAtAnotherResolutionIsScaledToTheScreens) {
  std::unique_ptr<TScaledTestForm, TFreeObject> form(CreateObject<TScaledTestForm>(nullptr));
  const int32_t ppi = Screen()->PixelsPerInch();
  EXPECT_EQ(form->PixelsPerInch(), ppi);
  ASSERT_NE(form->Label1, nullptr);
  // For example, at 96 ppi the label's 40,60 to 240,86 becomes 20,30 to 120,43. The client area
  // 600 x 400 becomes 300 x 200, and the font height -22 becomes -11.
  EXPECT_EQ(form->Label1->BoundsRect(),
            Rect(MulDiv(40, ppi, 192), MulDiv(60, ppi, 192), MulDiv(240, ppi, 192), MulDiv(86, ppi, 192)));
  EXPECT_EQ(form->ClientWidth(), MulDiv(600, ppi, 192));
  EXPECT_EQ(form->ClientHeight(), MulDiv(400, ppi, 192));
  EXPECT_EQ(form->Font().Height(), MulDiv(-22, ppi, 192));
  // The form keeps its place.
  EXPECT_EQ(form->Left(), 100);
  EXPECT_EQ(form->Top(), 50);
}

TEST_F(FormsTest, WindowStatesAlphaBlendAndTheGlassFrame) {
  std::unique_ptr<TForm, TFreeObject> form(CreateObject<TForm>(nullptr));
  form->SetBounds(40, 40, 200, 150);
  // The state is set before Show, so the window is expected to come up iconic.
  form->SetWindowState(wsMinimized);
  form->Show();
  EXPECT_TRUE(IsIconic(form->Handle()));
  EXPECT_EQ(form->WindowState(), wsMinimized);
  form->SetWindowState(wsNormal);
  EXPECT_FALSE(IsIconic(form->Handle()));

  // The value is set before blending is turned on, and turning it on must apply 128 as the layered
  // alpha.
  form->SetAlphaBlendValue(128);
  form->SetAlphaBlend(true);
  EXPECT_TRUE(GetWindowLongW(form->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(form->Handle(), nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_TRUE(flags & LWA_ALPHA);
  form->SetAlphaBlend(false);
  EXPECT_FALSE(GetWindowLongW(form->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);

  // Without desktop composition nothing paints on glass; a replacement of
  // the glass step is asked after each change.
  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(0, 0, 50, 50);
  // csGlassPaint is set by hand. Enabling the glass frame is then expected to clear it, because
  // nothing paints on glass without composition.
  panel->SetControlState(panel->ControlState() + TControlState{csGlassPaint});
  form->GlassFrame()->SetTop(20);
  form->GlassFrame()->SetEnabled(true);
  EXPECT_FALSE(panel->ControlState().Contains(csGlassPaint));
  // It is static so the lambda needs no capture. It is reset here because a static keeps its value
  // across runs.
  static int asked = 0;
  asked = 0;
  // Restore runs before the assertions, so later code gets the normal step back.
  ASSERT_TRUE(UpdateGlassFrameControlsSlot.Replace([](TCustomForm&) { ++asked; }));
  form->GlassFrame()->SetSheetOfGlass(true);
  UpdateGlassFrameControlsSlot.Restore();
  EXPECT_EQ(asked, 1);
  // With a sheet of glass the whole client area is glass, which leaves an empty glass-free area.
  EXPECT_EQ(form->GlassFrame()->ClientGlassFreeArea(Rect(0, 0, 100, 80)), TRect{});

  EXPECT_EQ(GetParentForm(panel), form.get());
  TPanel loose(nullptr);
  EXPECT_EQ(GetParentForm(&loose), nullptr);
}

TEST_F(FormsTest, ClosingAnotherFormDoesWhatItsOnCloseAsksForWithoutEndingTheLoop) {
  struct Closer : TObject {
    TCloseAction action = caHide;
    bool may_close = true;
    void Close(TObject*, TCloseAction& asked) { asked = action; }
    void Query(TObject*, bool& can_close) { can_close = may_close; }
  } closer;
  // It is static because a local class cannot use the enclosing function's automatic variables. It
  // is reset at each run.
  static int destroyed;
  destroyed = 0;
  struct Counter : TObject {
    void Destroyed(TObject*) { ++destroyed; }
  } counter;
  // This form is not wrapped in a unique_ptr, because the caFree close below frees it.
  auto* form = CreateObject<TForm>(nullptr);
  form->OnClose = MakeEvent<&Closer::Close>(&closer);
  form->OnCloseQuery = MakeEvent<&Closer::Query>(&closer);
  form->OnDestroy = MakeEvent<&Counter::Destroyed>(&counter);
  // Without caption: Wine then hides it without waiting for a window manager.
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 100, 80);
  form->SetVisible(true);
  // OnCloseQuery refuses the close, so the form stays visible.
  closer.may_close = false;
  form->Close();
  EXPECT_TRUE(form->Visible());
  closer.may_close = true;
  // The close is allowed but OnClose answers caNone, so nothing happens either.
  closer.action = caNone;
  form->Close();
  EXPECT_TRUE(form->Visible());
  closer.action = caHide;
  // A WM_CLOSE message is expected to take the same route as Close().
  SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(form->Visible());
  EXPECT_TRUE(IsWindow(form->Handle())) << "a hidden form keeps its window";
  closer.action = caFree;
  form->Close();
  EXPECT_EQ(destroyed, 0) << "freed only once the queue is handled";
  Application()->ProcessMessages();
  EXPECT_EQ(destroyed, 1);
  // Closing a form that is not the main form must not end the application.
  EXPECT_FALSE(Application()->Terminated());
}

TEST_F(FormsTest, AModalFormKeepsTheOtherWindowsDisabledUntilItHasAResult) {
  // Without captions: Wine then hides them without waiting for a window manager.
  std::unique_ptr<TForm, TFreeObject> other(CreateObject<TForm>(nullptr));
  other->SetBorderStyle(bsNone);
  other->SetBounds(0, 0, 100, 80);
  other->SetVisible(true);
  std::unique_ptr<TForm, TFreeObject> modal(CreateObject<TForm>(nullptr));
  modal->SetBorderStyle(bsNone);
  modal->SetBounds(20, 20, 100, 80);
  struct Watch : TObject {
    HWND other = nullptr;
    bool other_enabled = true;
    // This runs while the modal form is up, so it sees the other window's state during the modal
    // phase.
    void Shown(TObject*) { other_enabled = IsWindowEnabled(other); }
  } watch;
  watch.other = other->Handle();
  modal->OnShow = MakeEvent<&Watch::Shown>(&watch);
  const struct {
    const char* what;
    UINT message;
    WPARAM wparam;
    TModalResult result;
  } cases[] = {
      {"a button's result", CM_MODALRESULT, mrYes, mrYes},
      {"closed", WM_CLOSE, 0, mrCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    watch.other_enabled = true;
    // The message is posted before ShowModal, so it is handled once the modal loop runs.
    // CM_MODALRESULT carries mrYes as the result, and WM_CLOSE gives mrCancel.
    PostMessageW(modal->Handle(), c.message, c.wparam, 0);
    LoopWatchdog watchdog;
    EXPECT_EQ(modal->ShowModal(), c.result);
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_FALSE(watch.other_enabled) << "disabled while the modal form shows";
    // Once a result is set, the other window is enabled again.
    EXPECT_TRUE(IsWindowEnabled(other->Handle()));
    EXPECT_FALSE(modal->Visible());
    EXPECT_TRUE(other->Visible()) << "closing a modal form hides only it";
  }
}

TEST_F(FormsTest, AMessageHandlerOfTheFormRunsBeforeTheDefaultHandling) {
  TMainTestForm::close_when_shown = false;
  std::unique_ptr<TMainTestForm, TFreeObject> form(CreateObject<TMainTestForm>(nullptr));
  // The literal's own terminator follows the explicit one, giving the double-null-terminated file
  // list that DROPFILES expects. sizeof(file) counts both.
  const wchar_t file[] = L"C:\\skins\\preview.png\0";
  // GHND allocates movable, zero-filled memory. pFiles gives the offset of the list just past the
  // header, and fWide marks it as wide characters.
  HGLOBAL drop = GlobalAlloc(GHND, sizeof(DROPFILES) + sizeof(file));
  auto* files = static_cast<DROPFILES*>(GlobalLock(drop));
  files->pFiles = sizeof(DROPFILES);
  files->fWide = TRUE;
  memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), file, sizeof(file));
  GlobalUnlock(drop);
  // The send is synchronous. DragFinish in the handler releases the memory, so the test does not
  // free it.
  SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  ASSERT_EQ(form->dropped.size(), 1u);
  EXPECT_EQ(form->dropped[0], L"C:\\skins\\preview.png");
  EXPECT_EQ(form->default_handled, std::vector<UINT>{WM_DROPFILES});
}

TEST_F(FormsTest, AHintShowsForTheControlUnderTheMouseIsCancelledAndTheProgramComesToTheFront) {
  TMainTestForm::close_when_shown = false;
  TMainTestForm* form = nullptr;
  Application()->CreateForm(form);
  ASSERT_NE(form, nullptr);
  form->Show();
  Application()->ProcessMessages();
  // 1 ms pauses let the hint come up almost at once, and the 60 s hide pause keeps it up while the
  // test runs.
  Application()->SetHintPause(1);
  Application()->SetHintShortPause(1);
  Application()->SetHintHidePause(60000);
  TLabel* label = form->lbl_openskin;
  struct Asked : TObject {
    std::vector<THintInfo> infos;
    bool refuse = false;
    // Narrowing CursorRect to the left half makes a move past the middle count as leaving the
    // hint. can_show is cleared only when refuse is set, but the call is recorded either way.
    void ShowHint(String&, bool& can_show, THintInfo& info) {
      if (refuse) can_show = false;
      // Only the label's left half is what this hint is about.
      info.CursorRect = Rect(0, 0, info.CursorRect.Width() / 2, info.CursorRect.Height());
      infos.push_back(info);
    }
  } asked;
  Application()->OnShowHint = MakeEvent<&Asked::ShowHint>(&asked);

  // This sets the system cursor and also sends WM_MOUSEMOVE in the form's client coordinates, so
  // both report the same point.
  auto move_to = [&](int32_t x) {
    const TPoint screen = label->ClientToScreen({x, 5});
    SetCursorPos(screen.X, screen.Y);
    const TPoint in_form = form->ScreenToClient(screen);
    SendMessageW(form->Handle(), WM_MOUSEMOVE, 0, PointToLParam(in_form));
  };
  auto showing = [] { return Application()->HintWindow() && Application()->HintWindow()->Showing(); };

  move_to(10);
  ASSERT_TRUE(PumpUntil(showing));
  EXPECT_EQ(Application()->HintControl(), label);
  EXPECT_EQ(Application()->HintWindow()->Caption(), u"Opens the new skin");
  ASSERT_EQ(asked.infos.size(), 1u);
  EXPECT_EQ(asked.infos[0].HintControl, label);
  EXPECT_EQ(asked.infos[0].CursorPos, (TPoint{10, 5}));
  EXPECT_EQ(asked.infos[0].HintStr, u"Opens the new skin");

  // Still inside the hint's rectangle: nothing new. Outside it, on the same
  // control: hidden and asked again.
  move_to(20);
  EXPECT_TRUE(showing());
  // Width - 10 lies past the middle for a label more than 20 pixels wide, so it falls outside the
  // narrowed rectangle.
  move_to(label->Width() - 10);
  EXPECT_FALSE(showing());
  ASSERT_TRUE(PumpUntil(showing));
  EXPECT_EQ(asked.infos.size(), 2u);

  // A refused hint does not show.
  asked.refuse = true;
  move_to(label->Width() - 5);
  EXPECT_FALSE(showing());
  // The test waits for the third request instead of a showing hint, then handles once more to
  // confirm that nothing appeared.
  ASSERT_TRUE(PumpUntil([&] { return asked.infos.size() == 3; }));
  Application()->ProcessMessages();
  EXPECT_FALSE(showing());

  Application()->CancelHint();
  EXPECT_FALSE(showing());
  EXPECT_EQ(Application()->HintControl(), nullptr);
  Application()->OnShowHint = nullptr;

  // A second form belongs to the main form; bringing the program to the
  // front brings its last active pop-up.
  auto* second = CreateObject<TForm>(Application(), TCreateNew{});
  EXPECT_EQ(GetWindow(second->Handle(), GW_OWNER), form->Handle());
  second->SetBorderStyle(bsNone);
  second->SetBounds(10, 10, 80, 60);
  second->Show();
  Application()->ProcessMessages();
  EXPECT_TRUE(second->Active());
  EXPECT_FALSE(form->Active());
  // Another window takes the foreground (as another program would).
  HWND other = CreateWindowExW(0, L"STATIC", L"Other", WS_POPUP | WS_VISIBLE, 300, 300, 40, 40, nullptr, nullptr,
                               nullptr, nullptr);
  SetForegroundWindow(other);
  Application()->ProcessMessages();
  EXPECT_FALSE(second->Active());
  // BringToFront is expected to bring back the last active pop-up, not the main form.
  Application()->BringToFront();
  Application()->ProcessMessages();
  EXPECT_EQ(GetForegroundWindow(), second->Handle());
  EXPECT_TRUE(second->Active());
  DestroyWindow(other);
}

// A control wider than a message's 16-bit halves: the hint is about the part
// under the mouse, not where the wrapped half would put it.
TEST_F(FormsTest, AHintFindsItsControlBeyondTheMessagesSixteenBitHalves) {
  TMainTestForm::close_when_shown = false;
  TMainTestForm* form = nullptr;
  Application()->CreateForm(form);
  ASSERT_NE(form, nullptr);
  auto* wide = CreateObject<TLabel>(form);
  wide->SetAutoSize(false);
  wide->SetHint(u"far along");
  wide->SetShowHint(true);
  wide->SetParent(form);
  // At client x 35000 the label's point is x 100 in the form. In the label, 35000 is above 32767,
  // so a signed 16-bit half would read it as 35000 - 65536 = -30536, which lies outside the label.
  wide->SetBounds(-34900, 0, 40000, 30);
  form->Show();
  Application()->ProcessMessages();
  Application()->SetHintPause(1);
  Application()->SetHintHidePause(60000);
  const TPoint screen = wide->ClientToScreen({35000, 5});
  SetCursorPos(screen.X, screen.Y);
  const TPoint in_form = form->ScreenToClient(screen);
  SendMessageW(form->Handle(), WM_MOUSEMOVE, 0, PointToLParam(in_form));
  ASSERT_TRUE(PumpUntil([] { return Application()->HintWindow() && Application()->HintWindow()->Showing(); }));
  EXPECT_EQ(Application()->HintControl(), wide);
  Application()->CancelHint();
}

TEST(Screen, CursorsPixelsPerInchAndWorkArea) {
  TScreen* screen = Screen();
  // crHandPoint maps to the system hand cursor.
  EXPECT_EQ(screen->Cursors(crHandPoint), LoadCursorW(nullptr, IDC_HAND));
  HCURSOR own = CopyCursor(LoadCursorW(nullptr, IDC_CROSS));
  // A cursor set for index 5 is returned both by Cursors and by CursorHandleHook. Setting nullptr
  // makes the index fall back to the arrow.
  screen->SetCursors(5, own);
  EXPECT_EQ(screen->Cursors(5), own);
  EXPECT_EQ(CursorHandleHook(5), own);
  screen->SetCursors(5, nullptr);
  EXPECT_EQ(screen->Cursors(5), LoadCursorW(nullptr, IDC_ARROW));

  // SetCursor changes the global ScreenCursor.
  screen->SetCursor(crHourGlass);
  EXPECT_EQ(ScreenCursor, crHourGlass);
  screen->SetCursor(crDefault);
  EXPECT_EQ(ScreenCursor, crDefault);

  HDC dc = GetDC(nullptr);
  // PixelsPerInch is expected to match the vertical LOGPIXELSY of the screen device.
  EXPECT_EQ(screen->PixelsPerInch(), GetDeviceCaps(dc, LOGPIXELSY));
  ReleaseDC(nullptr, dc);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(screen->WorkAreaRect(), Rect(work.left, work.top, work.right, work.bottom));
  // DoneScreen puts CursorHandleHook back to the system lookup.
  DoneScreen();
  EXPECT_EQ(CursorHandleHook, &SystemCursorHandle);
}

}  // namespace
