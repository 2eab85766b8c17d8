/*
 * Tests for the edit box, check box and push button that drive real windows with posted or sent
 * mouse and keyboard messages, the way the system delivers user input. Each test builds its
 * controls on a TestHost with Make, hooks a Recorder's handlers to their events, opens the host
 * and then checks both the control's own state and what its window reports. A Recorder's event
 * list shows how many events fired and in what order. PumpMessages after each posted message makes
 * sure it has been handled before the next check.
 */
#include "vcl/std_controls.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "control_fixtures.h"

namespace {

// What the controls' events did, in order.
struct Recorder : TObject {
  // One string per event, in the order they fired: "Name:click" for a click, "change " plus the
  // current text for a change.
  std::vector<std::string> events;
  void Clicked(TObject* sender) { events.push_back(StringToUtf8(static_cast<TComponent*>(sender)->Name()) + ":click"); }
  void Changed(TObject* sender) {
    events.push_back("change " + StringToUtf8(static_cast<TControl*>(sender)->GetText()));
  }
  // 'a' becomes 'b', 'x' is swallowed, everything else passes.
  void KeyPressed(TObject*, char16_t& key) {
    // Setting key to 0 makes the edit box drop the character, so typing "axcax" leaves "bcb".
    if (key == u'a') key = u'b';
    if (key == u'x') key = 0;
  }
};

template <class T>
T* Make(TWinControl& parent, const char16_t* name, TRect bounds) {
  // The name set here is the one Clicked records, such as "Make:click".
  auto* control = AddControl<T>(parent, bounds);
  control->SetName(name);
  return control;
}

void Type(HWND window, const std::u16string& text) {
  for (char16_t c : text) {
    // The lParam of 1 is a repeat count of one. Pumping after each character makes the edit handle
    // the characters in typing order.
    PostMessageW(window, WM_CHAR, c, 1);
    PumpMessages();
  }
}

TEST(EditBox, TypingStopsAtMaxLengthAndTakesAnyCharacter) {
  TestHost host(nullptr, 300, 100);
  auto* edit = Make<TEdit>(host, u"Edit", Rect(10, 10, 290, 31));
  edit->SetText(u"");
  edit->SetMaxLength(8);
  Recorder recorder;
  edit->OnChange = MakeEvent<&Recorder::Changed>(&recorder);
  host.Open();

  // These are 7 characters (C, colon, backslash, space, a, space, b), each firing one change.
  Type(edit->Handle(), u"C:\\ a b");
  EXPECT_EQ(edit->Text(), u"C:\\ a b");
  Type(edit->Handle(), u"cdef");
  // Only 'c' fits, reaching 8 characters. The refused d, e and f fire no change, so there are 7 +
  // 1 = 8 events.
  EXPECT_EQ(edit->Text(), u"C:\\ a bc") << "the box refuses what goes beyond 8 characters";
  EXPECT_EQ(recorder.events.size(), 8u);
  EXPECT_EQ(recorder.events.back(), "change C:\\ a bc");

  // The limit holds for what the user types; the program may set more, and
  // a lower limit set later applies to the window made again too.
  edit->SetText(u"0123456789");
  EXPECT_EQ(recorder.events.back(), "change 0123456789");
  edit->SetMaxLength(2);
  edit->SetText(u"");
  edit->RecreateWnd();
  Type(edit->Handle(), u"abc");
  EXPECT_EQ(edit->Text(), u"ab");
}

TEST(EditBox, OnKeyPressChangesOrSwallowsKeys) {
  TestHost host(nullptr, 300, 100);
  auto* edit = Make<TEdit>(host, u"Edit", Rect(10, 10, 290, 31));
  edit->SetText(u"");
  Recorder recorder;
  edit->OnKeyPress = MakeEvent<&Recorder::KeyPressed>(&recorder);
  host.Open();
  Type(edit->Handle(), u"axcax");
  EXPECT_EQ(edit->Text(), u"bcb");
}

void Click(TWinControl& control) {
  // A press and a release at (3,3), inside the control, which together make up one click.
  SendMessageW(control.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  SendMessageW(control.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

void PressSpace(TWinControl& control) {
  SetFocus(control.Handle());
  // The lParam holds a repeat count of 1 and scan code 0x39. On key-up, bits 30 and 31 are also
  // set, marking the key as released.
  SendMessageW(control.Handle(), WM_KEYDOWN, VK_SPACE, 0x00390001);
  SendMessageW(control.Handle(), WM_KEYUP, VK_SPACE, 0xC0390001);
}

TEST(CheckBox, ClickAndSpaceToggleTheStateAndTheBoxShowsIt) {
  TestHost host(nullptr, 200, 60);
  auto* box = Make<TCheckBox>(host, u"Box", Rect(10, 10, 150, 27));
  Recorder recorder;
  box->OnClick = MakeEvent<&Recorder::Clicked>(&recorder);
  host.Open();
  struct Step {
    const char* how;
    TCheckBoxState expected;
  };
  const auto check = [&](const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.how);
      if (std::string(step.how) == "click") {
        Click(*box);
      } else {
        PressSpace(*box);
      }
      PumpMessages();
      EXPECT_EQ(box->State(), step.expected);
      // This equality holds only while the TCheckBoxState values equal BST_UNCHECKED, BST_CHECKED
      // and BST_INDETERMINATE.
      EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), static_cast<LRESULT>(step.expected));
    }
  };
  check({{"click", cbChecked}, {"click", cbUnchecked}, {"space", cbChecked}, {"space", cbUnchecked}});
  EXPECT_EQ(recorder.events.size(), 4u) << "one click event per toggle";

  box->SetAllowGrayed(true);
  // The box starts unchecked here, so the cycle this checks is unchecked, then grayed, then
  // checked, then unchecked again.
  check({{"click", cbGrayed}, {"space", cbChecked}, {"click", cbUnchecked}});

  // Set by the program: the box shows it and OnClick tells the program.
  recorder.events.clear();
  box->SetChecked(true);
  EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  // A state set by the program fires OnClick just as a user's toggle does.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"Box:click"}));
  box->SetChecked(true);
  EXPECT_EQ(recorder.events.size(), 1u) << "no change, no event";
  // The state survives the window being made again.
  box->RecreateWnd();
  EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
}

// A top-level window that keeps the modal result its buttons report.
class ResultHost : public TestHost {
 public:
  using TestHost::TestHost;
  TModalResult result = mrNone;

 protected:
  // The message is stored and not passed on to TestHost::Dispatch.
  void Dispatch(TMessage& message) override {
    if (message.Msg == CM_MODALRESULT) {
      result = static_cast<TModalResult>(message.WParam);
      return;
    }
    TestHost::Dispatch(message);
  }
};

void PressKey(HWND window, UINT key) {
  PostMessageW(window, WM_KEYDOWN, key, 1);
  // The key-up lParam sets the previous-state and transition bits, as a real release does.
  PostMessageW(window, WM_KEYUP, key, 0xC0000001);
  PumpMessages();
}

TEST(PushButton, ClickEnterAndEscapeReachTheRightButton) {
  ResultHost host(nullptr, 300, 120);
  auto* make = Make<TButton>(host, u"Make", Rect(10, 10, 110, 35));
  auto* other = Make<TButton>(host, u"Other", Rect(120, 10, 220, 35));
  auto* cancel = Make<TButton>(host, u"Close", Rect(230, 10, 290, 35));
  auto* edit = Make<TEdit>(host, u"Edit", Rect(10, 50, 200, 71));
  make->SetDefault(true);
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  Recorder recorder;
  for (TButton* b : {make, other, cancel}) b->OnClick = MakeEvent<&Recorder::Clicked>(&recorder);
  host.Open();
  EXPECT_EQ(make->Caption(), u"Make");
  EXPECT_TRUE(GetWindowLongW(make->Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON);

  Click(*make);
  PumpMessages();
  // A down followed by an up must fire OnClick exactly once.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"Make:click"})) << "one click, not two";

  recorder.events.clear();
  SetFocus(edit->Handle());
  PressKey(edit->Handle(), VK_RETURN);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"Make:click"})) << "Enter in the edit box: the default button";

  recorder.events.clear();
  SetFocus(other->Handle());
  // With a button focused, Enter goes to that button, not to the default one.
  PressKey(other->Handle(), VK_RETURN);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"Other:click"})) << "a focused button takes Enter itself";

  recorder.events.clear();
  SetFocus(edit->Handle());
  PressKey(edit->Handle(), VK_ESCAPE);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"Close:click"}));
  EXPECT_EQ(host.result, mrCancel) << "the modal result goes to the window";

  // Without a default button Enter stays with the edit box.
  recorder.events.clear();
  make->SetDefault(false);
  EXPECT_FALSE(GetWindowLongW(make->Handle(), GWL_STYLE) & BS_DEFPUSHBUTTON);
  PressKey(edit->Handle(), VK_RETURN);
  EXPECT_TRUE(recorder.events.empty());
  // A disabled default button is not clicked.
  make->SetDefault(true);
  make->SetEnabled(false);
  PressKey(edit->Handle(), VK_RETURN);
  EXPECT_TRUE(recorder.events.empty());
}

TEST(VisualStyles, ButtonsAreTheCommonControlsSixClass) {
  TestHost host(nullptr, 200, 60);
  auto* button = Make<TButton>(host, u"Button", Rect(10, 10, 110, 35));
  host.Open();
  // Only version 6's button answers its ideal size.
  SIZE ideal{};
  // The BCM_GETIDEALSIZE call returns nonzero and fills ideal only when the button answers that
  // message.
  EXPECT_TRUE(SendMessageW(button->Handle(), BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)));
  EXPECT_GT(ideal.cx, 0);
}

}  // namespace
