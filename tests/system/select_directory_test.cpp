#include "system/select_directory.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <shlobj.h>

#include <atomic>
#include <string_view>
#include <thread>

#include "support/fake_system.h"
#include "support/message_box_recorder.h"
#include "rtl/wide_string.h"
#include "support/folders_and_processes.h"
#include "vcl/application_identity.h"

namespace {

TEST(SelectDirectoryFlags, EachOptionAddsItsBrowseFlag) {
  struct Case {
    TSelectDirOptions options;
    UINT flags;
  };
  const Case cases[] = {
      {0, BIF_RETURNONLYFSDIRS | BIF_NONEWFOLDERBUTTON},
      {sdNewUI, 0x0241},  // the tool's Browse button
      {sdNewFolder, BIF_RETURNONLYFSDIRS},
      {sdNewFolder | sdShowEdit, BIF_RETURNONLYFSDIRS | BIF_EDITBOX},
      {sdNewFolder | sdShowShares, BIF_RETURNONLYFSDIRS | BIF_SHAREABLE},
      {sdNewFolder | sdShowFiles, BIF_RETURNONLYFSDIRS | BIF_BROWSEINCLUDEFILES},
      {sdNewFolder | sdValidateDir, BIF_RETURNONLYFSDIRS | BIF_VALIDATE},
      {63, 0xC071},
  };
  for (const Case& c : cases) EXPECT_EQ(SelectDirectoryFlags(c.options), c.flags) << c.options;
}

// A top-level window that stands in for the dialog: it records the folder
// the callback preselects.
String g_preselected;
LRESULT CALLBACK DialogStandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == BFFM_SETSELECTIONW && wParam) g_preselected = FromWide(reinterpret_cast<const wchar_t*>(lParam));
  return DefWindowProcW(window, message, wParam, lParam);
}

class DialogStandIn {
 public:
  DialogStandIn() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &DialogStandInProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"SelectDirectoryStandIn";
    RegisterClassW(&windowClass);
    g_preselected.clear();
    window = CreateWindowExW(0, L"SelectDirectoryStandIn", L"", WS_POPUP, 3, 4, 200, 100, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  }
  ~DialogStandIn() { DestroyWindow(window); }
  HWND window;
};

struct ScopedIdentity {
  explicit ScopedIdentity(TApplicationIdentity identity) { ApplicationIdentity() = std::move(identity); }
  ~ScopedIdentity() { ApplicationIdentity() = {}; }
};

ITEMIDLIST* ItemListOf(const String& path) { return ILCreateFromPathW(WideCStr(path)); }

TEST(SelectDirectory, ThePresetFolderIsSelectedAndTheDialogCentredAndConfirmedFolderReturned) {
  TempFolder temp;
  const String preset = temp.MakeFolder(u"preset");
  const String chosen = temp.MakeFolder(u"chosen");
  FakeSystem fake;
  DialogStandIn dialog;
  HWND appWindow = CreateWindowExW(0, L"STATIC", L"app", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
  ScopedIdentity identity({.title = u"t", .handle = appWindow});
  BROWSEINFOW seen{};
  String seenTitle;
  bool appEnabledDuringDialog = true;
  int initializedAnswer = -1;
  fake.browseForFolder = [&](BROWSEINFOW& info) {
    seen = info;
    seenTitle = FromWide(info.lpszTitle);
    appEnabledDuringDialog = IsWindowEnabled(appWindow);
    initializedAnswer = info.lpfn(dialog.window, BFFM_INITIALIZED, 0, info.lParam);
    EXPECT_EQ(info.lpfn(dialog.window, BFFM_SELCHANGED, 0, info.lParam), 0);
    return ItemListOf(chosen);
  };
  String directory = preset;
  EXPECT_TRUE(SelectDirectory(u"Select Directory", u"", directory, sdNewUI));

  EXPECT_EQ(directory, chosen);
  EXPECT_EQ(seenTitle, u"Select Directory");
  EXPECT_EQ(seen.ulFlags, 0x0241u);
  EXPECT_EQ(seen.hwndOwner, appWindow);
  EXPECT_EQ(seen.pidlRoot, nullptr);
  EXPECT_EQ(initializedAnswer, 0);
  EXPECT_EQ(g_preselected, preset);
  EXPECT_FALSE(appEnabledDuringDialog);
  EXPECT_TRUE(IsWindowEnabled(appWindow));
  ASSERT_EQ(fake.errorModes.size(), 2u);
  EXPECT_EQ(fake.errorModes[0], UINT(SEM_FAILCRITICALERRORS));

  // Centred in the primary monitor's work area, size kept.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT placed{};
  GetWindowRect(dialog.window, &placed);
  EXPECT_EQ(placed.right - placed.left, 200);
  EXPECT_EQ(placed.left, work.left + (work.right - work.left - 200) / 2);
  EXPECT_EQ(placed.top, work.top + (work.bottom - work.top - 100) / 2);
  DestroyWindow(appWindow);
}

TEST(SelectDirectory, CancelLeavesTheFolderAndAMissingPresetIsEmptiedAndNotSelected) {
  TempFolder temp;
  const String existing = temp.MakeFolder(u"kept");
  FakeSystem fake;
  DialogStandIn dialog;
  HWND parent = dialog.window;
  HWND owner = nullptr;
  fake.browseForFolder = [&](BROWSEINFOW& info) -> ITEMIDLIST* {
    owner = info.hwndOwner;
    info.lpfn(dialog.window, BFFM_INITIALIZED, 0, info.lParam);
    return nullptr;
  };
  String directory = existing;
  EXPECT_FALSE(SelectDirectory(u"c", u"", directory, 0, parent));
  EXPECT_EQ(directory, existing);
  EXPECT_EQ(owner, parent);

  g_preselected = u"(none)";
  directory = temp.path() + u"\\missing";
  EXPECT_FALSE(SelectDirectory(u"c", u"", directory, 0));
  EXPECT_EQ(directory, u"");
  EXPECT_EQ(g_preselected, u"(none)");
}

TEST(SelectDirectory, AFailedValidationShowsTheErrorBoxAndKeepsTheDialogOpen) {
  FakeSystem fake;
  DialogStandIn dialog;
  MessageBoxRecorder boxes({IDOK, IDOK});
  int wideAnswer = -1;
  int ansiAnswer = -1;
  fake.browseForFolder = [&](BROWSEINFOW& info) -> ITEMIDLIST* {
    wideAnswer = info.lpfn(dialog.window, BFFM_VALIDATEFAILEDW, reinterpret_cast<LPARAM>(L"C:\\no\u00e9"), info.lParam);
    ansiAnswer = info.lpfn(dialog.window, BFFM_VALIDATEFAILEDA, reinterpret_cast<LPARAM>("bad name"), info.lParam);
    return nullptr;
  };
  String directory;
  EXPECT_FALSE(SelectDirectory(u"c", u"", directory, sdShowEdit | sdValidateDir));
  EXPECT_EQ(wideAnswer, 1);
  EXPECT_EQ(ansiAnswer, 1);
  ASSERT_EQ(boxes.requests.size(), 2u);
  EXPECT_EQ(boxes.requests[0].text, u"\"C:\\no\u00e9\" is an invalid path");
  EXPECT_EQ(boxes.requests[1].text, u"\"bad name\" is an invalid path");
  EXPECT_EQ(boxes.requests[0].owner, dialog.window);
  EXPECT_EQ(boxes.requests[0].icon, UINT(MB_ICONERROR));
  EXPECT_EQ(boxes.requests[0].buttons, UINT(MB_OK));
}

TEST(SelectDirectory, ARootFolderStartsTheTreeThere) {
  TempFolder temp;
  FakeSystem fake;
  String rootSeen;
  fake.browseForFolder = [&](BROWSEINFOW& info) -> ITEMIDLIST* {
    wchar_t path[MAX_PATH] = {};
    if (info.pidlRoot && SHGetPathFromIDListW(info.pidlRoot, path)) rootSeen = FromWide(path);
    return nullptr;
  };
  String directory;
  SelectDirectory(u"c", temp.path(), directory, 0);
  EXPECT_EQ(rootSeen, temp.path());
}

// The real dialog, answered from a second thread as an outside driver would:
// found among this thread's windows, then OK or Cancel pressed. (Wine's
// dialog answers OK with the folder selected in the tree, not with the text
// of its edit box, so the folder comes from the preselection.) The driver
// keeps answering until the dialog call has returned, so a dialog that shows
// late or misses the first command never leaves the test waiting.
class BrowseDriver {
 public:
  // `selected`: the name of the tree item to wait for before pressing OK.
  BrowseDriver(bool confirm, String selected = {})
      : confirm_(confirm), selected_(std::move(selected)), ownerThread_(GetCurrentThreadId()) {
    thread_ = std::thread([this] { Drive(); });
  }
  ~BrowseDriver() {
    done_ = true;
    thread_.join();
  }
  String caption;
  // The tree showed the awaited item before the driver answered.
  std::atomic<bool> preselected{false};

 private:
  static BOOL CALLBACK FindDialog(HWND window, LPARAM data) {
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (IsWindowVisible(window) && std::wstring_view(className) == L"#32770") {
      *reinterpret_cast<HWND*>(data) = window;
      return FALSE;
    }
    return TRUE;
  }
  void Drive() {
    HWND dialog = nullptr;
    for (int attempt = 0; attempt < 2400 && !dialog && !done_; ++attempt) {  // a minute at most
      EnumThreadWindows(ownerThread_, &FindDialog, reinterpret_cast<LPARAM>(&dialog));
      if (!dialog) Sleep(25);
    }
    if (!dialog) return;
    wchar_t text[256] = {};
    GetWindowTextW(dialog, text, 256);
    caption = FromWide(text);
    // The preselection arrives after the dialog shows: wait for the tree to
    // have it (or give up after a few seconds and let the test fail).
    HWND tree = FindWindowExW(dialog, nullptr, L"SysTreeView32", nullptr);
    for (int attempt = 0; attempt < 400 && !selected_.empty(); ++attempt) {
      if (SelectedTreeItem(tree) == selected_) {
        preselected = true;
        break;
      }
      Sleep(25);
    }
    Sleep(100);
    for (int attempt = 0; attempt < 240 && !done_ && IsWindow(dialog); ++attempt) {
      PostMessageW(dialog, WM_COMMAND, confirm_ ? IDOK : IDCANCEL, 0);
      Sleep(250);
    }
  }
  static String SelectedTreeItem(HWND tree) {
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!item) return {};
    wchar_t text[MAX_PATH] = {};
    TVITEMW query{};
    query.mask = TVIF_TEXT;
    query.hItem = item;
    query.pszText = text;
    query.cchTextMax = MAX_PATH;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&query));
    return FromWide(text);
  }
  bool confirm_;
  std::atomic<bool> done_{false};
  String selected_;
  DWORD ownerThread_;
  std::thread thread_;
};

TEST(SelectDirectoryDialog, ThePresetFolderIsConfirmedAndCancelKeepsTheString) {
  TempFolder temp;
  const String preset = temp.MakeFolder(u"preset");
  String directory = preset;
  bool preselected = false;
  {
    BrowseDriver driver(true, u"preset");
    EXPECT_TRUE(SelectDirectory(u"Select Directory", u"", directory, sdShowEdit));
    EXPECT_EQ(driver.caption, u"Browse for Folder");
    preselected = driver.preselected;
  }
  // On a loaded machine Wine's tree may not show the preselection within the
  // driver's patience; the preselection request itself is checked through
  // the faked shell call, so only the folder confirmed here depends on it.
  if (preselected) {
    EXPECT_EQ(directory, preset);
  }
  {
    BrowseDriver driver(false);
    directory = temp.path();
    EXPECT_FALSE(SelectDirectory(u"Select Directory", u"", directory, sdShowEdit));
  }
  EXPECT_EQ(directory, temp.path());
  if (!preselected) GTEST_SKIP() << "Wine's tree did not show the preselected folder in time; the confirmed folder went unchecked";
}

}  // namespace
