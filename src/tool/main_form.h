#pragma once
// TfrmMain, the tool's only window: the steps to make a skin (open the
// picture folder, name the skin, press "Make"), read from its form resource.
// The "Make" sequence itself is TSkinMaker's; the window answers it as its
// host and refuses to close while it runs, since the build lets messages
// through.

#include <memory>

#include "tool/skin_maker.h"
#include "vcl/forms.h"

class TLabel;
class TGroupBox;
class TImage;
class TButton;
class TEdit;
class TCheckBox;
class TRdImageButton;

class TfrmMain : public TForm, private TSkinMakerHost {
  RD_CLASS(TfrmMain, TForm)
  explicit TfrmMain(TComponent* owner);
  ~TfrmMain() override;

  // The controls, bound by name when the form is read.
  TLabel* lbl_openskin = nullptr;
  TLabel* lbl_Restore = nullptr;
  TLabel* lbl_Status = nullptr;
  TGroupBox* GroupBox_Make = nullptr;
  TLabel* lbl_Atten = nullptr;
  TLabel* lbl_CheckPictures = nullptr;
  TLabel* lbl_SkinPath = nullptr;
  TLabel* lbl_FileName = nullptr;
  TImage* imgPreview = nullptr;
  TLabel* lbl_one = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TImage* imgSkin_menu = nullptr;
  TButton* Button_Make = nullptr;
  TEdit* Edit_root = nullptr;
  TButton* btnBrowse = nullptr;
  TCheckBox* cbRGBBGR = nullptr;
  // The numbered step badges beside the three steps.
  TRdImageButton* ImageButton1 = nullptr;
  TRdImageButton* ImageButton2 = nullptr;
  TRdImageButton* ImageButton3 = nullptr;

  // Handlers, bound by name when the form is read.
  void FormCreate(TObject* sender);
  void Button_MakeClick(TObject* sender);
  void lbl_AttenClick(TObject* sender);
  void lbl_FileNameClick(TObject* sender);
  void lbl_openskinClick(TObject* sender);
  void lbl_RestoreClick(TObject* sender);
  // The pictures checked against the installed skin, shown in the check's window.
  void lbl_CheckPicturesClick(TObject* sender);
  void btnBrowseClick(TObject* sender);
  // Links show an underline while the mouse is over them; the font's other
  // style flags stay.
  void lbl_AttenMouseEnter(TObject* sender);
  void lbl_AttenMouseLeave(TObject* sender);
  void lbl_FileNameMouseEnter(TObject* sender);
  void lbl_FileNameMouseLeave(TObject* sender);
  // Every key is taken; the box itself limits the name to 40 characters.
  void Edit_rootKeyPress(TObject* sender, char16_t& key);

  // No closing while "Make" or a restore runs; the status line says why.
  bool CloseQuery() override;

 protected:
  // WM_DROPFILES: the drop is read and released, then handled as usual.
  void Dispatch(TMessage& message) override;

 private:
  // TSkinMakerHost
  String SkinNameText() const override;
  bool SwapColorsChecked() const override;
  TPicture& PreviewPicture() override;
  const TPicture& MenuPicture() const override;
  void ProcessMessages() override;
  void KeepPainted() override;
  void ShowStatus(const String& text) override;
  void SetWaitCursor(bool waiting) override;
  void FocusNameBox() override;
  void SetInputEnabled(bool enabled) override;
  void CloseTool() override;
  void ShowOpenSkinLink() override;
  void ShowRestoreLink(bool visible) override;
  bool ConfirmPictures(const TPreflightResult& check) override;
  HWND OwnerWindow() const override;
  String WindowCaption() const override;

  std::unique_ptr<TSkinMaker> maker_;
};
