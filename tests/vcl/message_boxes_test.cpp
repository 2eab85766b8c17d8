/*
 * Checks the message box helpers: the text, caption, owner, icon and buttons each one passes to
 * the showing seam, the answers that come back, and the real system box when no recorder is in
 * place. A MessageBoxRecorder catches requests and answers them from its list, and while it lives
 * it shadows any outer recorder. ScopedIdentity sets the application's title and owner handle for
 * one test and resets them afterwards.
 */
#include "vcl/message_boxes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/message_box_recorder.h"
#include "rtl/wide_string.h"
#include "vcl/application_identity.h"

namespace {

struct ScopedIdentity {
  explicit ScopedIdentity(TApplicationIdentity identity) { ApplicationIdentity() = std::move(identity); }
  // Reset on leaving so later tests see no title or owner, as the executable-name test needs.
  ~ScopedIdentity() { ApplicationIdentity() = {}; }
};

HWND FakeOwner() { return reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234)); }

TEST(MessageBoxes, EachKindReachesTheSeamWithItsTextsAndStyle) {
  ScopedIdentity identity({.title = u"Systavo Skin Tool", .handle = FakeOwner()});
  // One queued answer for each of the four boxes the test raises.
  MessageBoxRecorder boxes({IDOK, IDOK, IDOK, IDOK});

  ShowMessage(u"Your computer doesn't have Systavo installed.");
  ShowOwnedWarning(FakeOwner(), u"Make skin failed!", u"Window caption");
  ShowErrorMessage(FakeOwner(), u"\"x\" is an invalid path");
  ShowExceptionMessage(Exception(u"Not find rcc.exe"));

  struct Expected {
    const char16_t* text;
    const char16_t* caption;
    UINT icon;
  };
  const Expected expected[] = {
      {u"Your computer doesn't have Systavo installed.", u"Systavo Skin Tool", 0},
      {u"Make skin failed!", u"Window caption", MB_ICONWARNING},
      {u"\"x\" is an invalid path", u"Error", MB_ICONERROR},
      {u"Not find rcc.exe.", u"Systavo Skin Tool", MB_ICONERROR},
  };
  ASSERT_EQ(boxes.requests.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const TMessageBoxRequest& r = boxes.requests[i];
    EXPECT_EQ(r.owner, FakeOwner());
    EXPECT_EQ(r.text, expected[i].text);
    EXPECT_EQ(r.caption, expected[i].caption);
    EXPECT_EQ(r.icon, expected[i].icon);
    EXPECT_EQ(r.buttons, UINT(MB_OK));
    EXPECT_EQ(r.defaultButton, UINT(MB_DEFBUTTON1));
  }
}

TEST(MessageBoxes, ErrorDisplayKeepsClosingMarksAndStaysSilentForAbort) {
  MessageBoxRecorder boxes({IDOK, IDOK, IDOK});
  ShowExceptionMessage(EAbort(u"Operation aborted"));
  ShowExceptionMessage(Exception(u"Done."));
  ShowExceptionMessage(Exception(u"Why?"));
  ShowExceptionMessage(Exception(u""));
  // Four exceptions but three boxes: EAbort shows nothing.
  ASSERT_EQ(boxes.requests.size(), 3u);
  EXPECT_EQ(boxes.requests[0].text, u"Done.");
  EXPECT_EQ(boxes.requests[1].text, u"Why?");
  // An empty message gets no full stop added.
  EXPECT_EQ(boxes.requests[2].text, u"");
}

TEST(MessageBoxes, WithoutATitleTheExecutableNameCaptionsThePlainBox) {
  MessageBoxRecorder boxes({IDOK});
  ShowMessage(u"hello");
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].caption, u"vcl_form_tests");
  EXPECT_EQ(boxes.requests[0].owner, nullptr);
}

TEST(MessageBoxes, TheAnswerOfTheResponderIsReturnedAndTheScopeRestoresThePrevious) {
  MessageBoxRecorder outer({IDIGNORE});
  {
    MessageBoxRecorder inner({IDRETRY});
    EXPECT_EQ(ShowMessageBox({.text = u"inner", .caption = u"c", .icon = 0, .buttons = MB_RETRYCANCEL}), IDRETRY);
  }
  // The inner recorder is gone, so this request and its answer go to the outer one, which never
  // saw "inner".
  EXPECT_EQ(ShowMessageBox({.text = u"outer", .caption = u"c", .icon = 0, .buttons = MB_OK}), IDIGNORE);
  ASSERT_EQ(outer.requests.size(), 1u);
  EXPECT_EQ(outer.requests[0].text, u"outer");
}

// Without a responder the real box shows with its caption; a second thread
// finds it by that caption and answers it as an outside driver would. The
// driver keeps answering until the box is gone: on a loaded machine the box
// may appear late, or be found before it takes commands.
TEST(MessageBoxes, TheRealBoxCarriesItsCaptionForAnOutsideDriver) {
  // A window of the program, kept from input while a box without owner is open.
  HWND window = CreateWindowExW(0, L"STATIC", L"Program window", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr,
                                nullptr, nullptr, nullptr);
  std::atomic<bool> found{false};
  std::atomic<bool> answered{false};
  std::atomic<bool> window_enabled_meanwhile{true};
  std::thread driver([&] {
    // 2400 attempts of 25 ms is the minute; the loop also stops once the main thread has its
    // answer.
    for (int attempt = 0; attempt < 2400 && !answered; ++attempt) {  // a minute at most
      if (HWND box = FindWindowW(L"#32770", L"Driver test caption")) {
        found = true;
        // Read while the ownerless box is open, for the test's check that the program window is
        // disabled meanwhile.
        window_enabled_meanwhile = IsWindowEnabled(window) != FALSE;
        // Posted on each attempt until the box is gone, because an early post may reach a box not
        // yet taking commands.
        PostMessageW(box, WM_COMMAND, IDNO, 0);
      }
      Sleep(25);
    }
  });
  const int answer = ShowMessageBox({.text = u"Answer me", .caption = u"Driver test caption", .icon = 0, .buttons = MB_YESNO});
  // Set before join so the driver's loop ends on its next check.
  answered = true;
  driver.join();
  EXPECT_TRUE(found);
  EXPECT_EQ(answer, IDNO);
  EXPECT_FALSE(window_enabled_meanwhile);
  // Once the box closes the program window must be enabled again.
  EXPECT_TRUE(IsWindowEnabled(window));
  DestroyWindow(window);
}

}  // namespace
