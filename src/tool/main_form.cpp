/*
 * Runs the tool's main window: on creation it checks that Systavo is installed, then builds a
 * TSkinMaker with the form as its host and passes the "Make" and restore links to it. The maker
 * drives the build and calls back through the private host methods to read the skin name, the
 * colour switch and the pictures, and to set the status line, cursor, input state and links.
 * maker_ stays null when the install is missing, and a build lets messages through, so several
 * handlers test maker_ and Building() first. The "Check pictures" link and the check before "Make"
 * both open the modal picture-check window.
 */
#include "tool/main_form.h"

#include <shellapi.h>

#include "engine/button/image_button_win.h"
#include "rtl/filenames.h"
#include "system/file_manager.h"
#include "system/select_directory.h"
#include "tool/picture_check_form.h"
#include "tool/product_locator.h"
#include "tool/product_paths.h"
#include "tool/skin_links.h"
#include "tool/tool_folder.h"
#include "vcl/application.h"
#include "vcl/image.h"
#include "vcl/label.h"
#include "vcl/message_boxes.h"
#include "vcl/panels.h"
#include "vcl/screen.h"
#include "vcl/std_controls.h"

namespace {

// Adds or removes only the underline flag in the font's style set, leaving bold or italic as they
// were. The sender is taken as a TControl, so only controls may be bound to handlers that use
// this.
void SetUnderline(TObject* sender, bool on) {
  TFont& font = static_cast<TControl*>(sender)->Font();
  font.SetStyle(on ? font.Style() + TFontStyles{fsUnderline} : font.Style() - TFontStyles{fsUnderline});
}

}  // namespace

TfrmMain::TfrmMain(TComponent* owner) : TForm(owner) {}
TfrmMain::~TfrmMain() = default;

void TfrmMain::FormCreate(TObject*) {
  // With no install directory the tool stops at once: Terminate ends the message loop, and
  // SetShowMainForm(false) keeps the main form from being shown before then. maker_ stays null,
  // which later handlers test for.
  if (GetProductInstallDir().empty()) {
    ShowMessage(u"Your computer doesn't have Systavo installed.");
    Application()->Terminate();
    Application()->SetShowMainForm(false);
    return;
  }
  // The form reaches its own private TSkinMakerHost base through the cast, which is allowed inside
  // a member. The settings carry the tool's folder.
  maker_ = std::make_unique<TSkinMaker>(static_cast<TSkinMakerHost&>(*this), TSkinMakerSettings{ToolFolder()});
  // The restore link is visible from the start only when the maker says a restore is possible.
  ShowRestoreLink(maker_->CanRestore());
}

void TfrmMain::Button_MakeClick(TObject*) {
  if (maker_) maker_->Make();
}

void TfrmMain::lbl_AttenClick(TObject*) { RevealInFileManager(SkinImagesFolder(ToolFolder())); }

void TfrmMain::lbl_FileNameClick(TObject*) { RevealInFileManager(lbl_FileName->Caption()); }

// Opens the skin named in the name box, within the install directory.
void TfrmMain::lbl_openskinClick(TObject*) { RevealCreatedSkin(GetProductInstallDir(), Edit_root->Text()); }

void TfrmMain::lbl_RestoreClick(TObject*) {
  // A restore is refused while a build runs, because the build keeps handling messages and this
  // click can arrive in the middle of it.
  if (maker_ && !maker_->Building()) maker_->RestorePreviousSkin();
}

void TfrmMain::lbl_CheckPicturesClick(TObject*) {
  // Ignored only during a build. Unlike restore, the check still runs when maker_ is null.
  if (maker_ && maker_->Building()) return;
  const String install_dir = GetProductInstallDir();
  if (install_dir.empty()) {
    ShowMessage(u"Please install Systavo");
    return;
  }
  // The check reads every picture and the installed package before returning, so the hourglass
  // covers that wait. It is reset before any message box appears.
  SetWaitCursor(true);
  const TPreflightResult check =
      CheckSkinPictures(SkinImagesFolder(ToolFolder()) + u"\\", install_dir, GetProductDataDir());
  SetWaitCursor(false);
  // A missing package and an unreadable one each get their own message. Only a readable package
  // opens the check window, and in OnRequest mode its result is not used.
  if (!check.package_found) {
    ShowMessage(u"There is no installed skin to compare the pictures with: \"" + check.original_package +
                u"\" does not exist.");
  } else if (!check.package_error.empty()) {
    ShowMessage(u"The installed skin \"" + check.original_package + u"\" could not be read: " + check.package_error);
  } else {
    ShowPictureCheck(check, TPictureCheckUse::OnRequest);
  }
}

void TfrmMain::btnBrowseClick(TObject*) {
  String directory;
  // Only a confirmed choice overwrites the name box; cancelling leaves the name as it was.
  if (SelectDirectory(u"Select Directory", String(), directory, sdNewUI)) Edit_root->SetTextValue(directory);
}

void TfrmMain::lbl_AttenMouseEnter(TObject* sender) { SetUnderline(sender, true); }
void TfrmMain::lbl_AttenMouseLeave(TObject* sender) { SetUnderline(sender, false); }
void TfrmMain::lbl_FileNameMouseEnter(TObject* sender) { SetUnderline(sender, true); }
void TfrmMain::lbl_FileNameMouseLeave(TObject* sender) { SetUnderline(sender, false); }

void TfrmMain::Edit_rootKeyPress(TObject*, char16_t&) {}

bool TfrmMain::CloseQuery() {
  // Returning false cancels the close. The status line tells the user why.
  if (maker_ && maker_->Building()) {
    ShowStatus(u"The Skin Tool closes once it has finished; please wait\u2026");
    return false;
  }
  return TForm::CloseQuery();
}

void TfrmMain::Dispatch(TMessage& message) {
  if (message.Msg == WM_DROPFILES) {
    auto drop = reinterpret_cast<HDROP>(message.WParam);
    // Asking with index 0xFFFFFFFF returns the number of dropped files, so the first name is read
    // only when there is at least one. DragFinish then releases the drop in every case.
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) >= 1) {
      wchar_t file_name[MAX_PATH] = {};
      DragQueryFileW(drop, 0, file_name, MAX_PATH);
    }
    DragFinish(drop);
  }
  TForm::Dispatch(message);
}

String TfrmMain::SkinNameText() const { return Edit_root->Text(); }
bool TfrmMain::SwapColorsChecked() const { return cbRGBBGR->Checked(); }
TPicture& TfrmMain::PreviewPicture() { return imgPreview->Picture(); }
const TPicture& TfrmMain::MenuPicture() const { return imgSkin_menu->Picture(); }
void TfrmMain::ProcessMessages() { Application()->ProcessMessages(); }

// Keeps the window repainting during a long step without running the full message pump the way
// ProcessMessages does. Pending input is removed, and then at most 64 paint messages are handled.
void TfrmMain::KeepPainted() {
  MSG message;
  // Input arriving meanwhile is dropped, so that nothing clicked or typed
  // during the wait acts once it is over.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
  }
  // Bounded, in case a window does not validate what it paints.
  for (int i = 0; i < 64 && PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i) {
    DispatchMessageW(&message);
  }
}

void TfrmMain::ShowStatus(const String& text) {
  lbl_Status->SetCaption(text);
  // Steps that do not wait for the compiler (ending the suite) show it too.
  Update();
}

void TfrmMain::SetWaitCursor(bool waiting) { Screen()->SetCursor(waiting ? crHourGlass : crDefault); }
void TfrmMain::FocusNameBox() { Edit_root->SetFocus(); }
void TfrmMain::SetInputEnabled(bool enabled) {
  // Only the "Make" button and the name box are disabled. The links stay live; the restore and
  // check-pictures handlers test Building() themselves.
  Button_Make->SetEnabled(enabled);
  Edit_root->SetEnabled(enabled);
}
void TfrmMain::CloseTool() { Application()->Terminate(); }
void TfrmMain::ShowOpenSkinLink() { lbl_openskin->SetVisible(true); }
void TfrmMain::ShowRestoreLink(bool visible) { lbl_Restore->SetVisible(visible); }

bool TfrmMain::ConfirmPictures(const TPreflightResult& check) {
  // The build's wait cursor would stand over the check's window.
  SetWaitCursor(false);
  // True only for "Make anyway". The wait cursor comes back because the build carries on after
  // this returns.
  const bool make_anyway = ShowPictureCheck(check, TPictureCheckUse::BeforeMake);
  SetWaitCursor(true);
  return make_anyway;
}
// The window exists while the form is shown; asking for it never changes the form.
HWND TfrmMain::OwnerWindow() const { return const_cast<TfrmMain*>(this)->Handle(); }
String TfrmMain::WindowCaption() const { return Caption(); }

// Registers the fields and handlers under their names, so that reading the form resource can bind
// its controls and events to these members. Each name must match the one in the resource.
RD_DEFINE_CLASS(TfrmMain,
                Field<&TfrmMain::lbl_openskin>(u"lbl_openskin"),
                Field<&TfrmMain::lbl_Restore>(u"lbl_Restore"),
                Field<&TfrmMain::lbl_Status>(u"lbl_Status"),
                Field<&TfrmMain::GroupBox_Make>(u"GroupBox_Make"),
                Field<&TfrmMain::lbl_Atten>(u"lbl_Atten"),
                Field<&TfrmMain::lbl_CheckPictures>(u"lbl_CheckPictures"),
                Field<&TfrmMain::lbl_SkinPath>(u"lbl_SkinPath"),
                Field<&TfrmMain::lbl_FileName>(u"lbl_FileName"),
                Field<&TfrmMain::imgPreview>(u"imgPreview"),
                Field<&TfrmMain::lbl_one>(u"lbl_one"),
                Field<&TfrmMain::Label1>(u"Label1"),
                Field<&TfrmMain::Label2>(u"Label2"),
                Field<&TfrmMain::imgSkin_menu>(u"imgSkin_menu"),
                Field<&TfrmMain::Button_Make>(u"Button_Make"),
                Field<&TfrmMain::Edit_root>(u"Edit_root"),
                Field<&TfrmMain::btnBrowse>(u"btnBrowse"),
                Field<&TfrmMain::cbRGBBGR>(u"cbRGBBGR"),
                Field<&TfrmMain::ImageButton1>(u"ImageButton1"),
                Field<&TfrmMain::ImageButton2>(u"ImageButton2"),
                Field<&TfrmMain::ImageButton3>(u"ImageButton3"),
                Method<&TfrmMain::FormCreate>(u"FormCreate"),
                Method<&TfrmMain::Button_MakeClick>(u"Button_MakeClick"),
                Method<&TfrmMain::lbl_AttenClick>(u"lbl_AttenClick"),
                Method<&TfrmMain::lbl_FileNameClick>(u"lbl_FileNameClick"),
                Method<&TfrmMain::lbl_openskinClick>(u"lbl_openskinClick"),
                Method<&TfrmMain::lbl_RestoreClick>(u"lbl_RestoreClick"),
                Method<&TfrmMain::lbl_CheckPicturesClick>(u"lbl_CheckPicturesClick"),
                Method<&TfrmMain::btnBrowseClick>(u"btnBrowseClick"),
                Method<&TfrmMain::lbl_AttenMouseEnter>(u"lbl_AttenMouseEnter"),
                Method<&TfrmMain::lbl_AttenMouseLeave>(u"lbl_AttenMouseLeave"),
                Method<&TfrmMain::lbl_FileNameMouseEnter>(u"lbl_FileNameMouseEnter"),
                Method<&TfrmMain::lbl_FileNameMouseLeave>(u"lbl_FileNameMouseLeave"),
                Method<&TfrmMain::Edit_rootKeyPress>(u"Edit_rootKeyPress"))
