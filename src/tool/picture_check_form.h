#pragma once
// TPictureCheckForm: the picture check as a window. Its list shows every
// picture of classic\images and every original of the installed skin with
// its verdict, problems first, with a switch that keeps only the problems;
// Enter or a double-click on a row shows that file in the file manager.
// Opened before "Make" when something does not match, it offers "Make
// anyway" and "Cancel" (the default); opened from the "Check pictures"
// link, "Close". It remembers nothing between runs and writes nothing.

#include <memory>

#include "tool/skin_preflight.h"
#include "vcl/forms.h"

class TButton;
class TCheckBox;
class TLabel;
class TPictureCheckList;
class TPictureThumbnails;

enum class TPictureCheckUse { BeforeMake, OnRequest };

class TPictureCheckForm : public TForm {
  RD_CLASS(TPictureCheckForm, TForm)
  // Built in code; SetCheck fills it.
  explicit TPictureCheckForm(TComponent* owner);
  ~TPictureCheckForm() override;

  // `check` outlives the form.
  void SetCheck(const TPreflightResult& check, TPictureCheckUse use);

  TLabel* Summary = nullptr;
  TCheckBox* ProblemsOnly = nullptr;
  TPictureCheckList* List = nullptr;
  TButton* MakeAnyway = nullptr;  // hidden when opened from the link
  TButton* CancelButton = nullptr;  // "Cancel" before "Make", "Close" otherwise

  // The file a row stands for: the edited picture, or where it belongs
  // when only the original has it.
  String RowPath(size_t row) const;
  TPictureThumbnails* Thumbnails() const { return thumbnails_.get(); }

 protected:
  void DoShow() override;

 private:
  void ProblemsOnlyClick(TObject* sender);
  void OpenRow(TObject* sender);

  const TPreflightResult* check_ = nullptr;
  std::unique_ptr<TPictureThumbnails> thumbnails_;
};

// Shows the check as a modal window owned by the main form; true when the
// user chose "Make anyway".
bool ShowPictureCheck(const TPreflightResult& check, TPictureCheckUse use);
