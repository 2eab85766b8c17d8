/*
 * Builds the picture-check dialog in code and runs it modally. The constructor lays out a summary,
 * column headings aligned with TPictureCheckList's column offsets, the list, a problems-only
 * switch and two buttons. SetCheck then attaches a result, creates its thumbnails, and chooses
 * which buttons show and what they return. The list reports a row to open through OnOpenRow, and
 * RowPath turns that row into a path below the images folder. ShowPictureCheck creates, fills and
 * runs the form, and frees it on return.
 */
#include "tool/picture_check_form.h"

#include <algorithm>

#include "rtl/numbers.h"
#include "rtl/textutils.h"
#include "system/file_manager.h"
#include "tool/picture_check_list.h"
#include "tool/picture_thumbnails.h"
#include "vcl/label.h"
#include "vcl/std_controls.h"

namespace {

constexpr int32_t kClientWidth = 680;
constexpr int32_t kClientHeight = 500;
constexpr int32_t kMargin = 12;
constexpr int32_t kButtonWidth = 100;
constexpr int32_t kButtonHeight = 27;

template <class T>
T* Place(TPictureCheckForm* form, int32_t left, int32_t top, int32_t width, int32_t height) {
  T* control = CreateObject<T>(form);
  control->SetParent(form);
  control->SetBounds(left, top, width, height);
  return control;
}

String SummaryText(const TPreflightResult& check) {
  // One problem gives "1 picture does not match", three give "3 pictures do not match".
  const size_t problems = check.ProblemCount();
  String text = u"The pictures of \"" + check.images_dir + u"\" compared with the installed skin \"" +
                check.original_package + u"\". ";
  if (problems == 0) return text + u"Every picture matches.";
  return text + UIntToStr(uint32_t(problems)) + (problems == 1 ? u" picture does" : u" pictures do") +
         u" not match; Systavo may show such pictures wrongly.";
}

}  // namespace

TPictureCheckForm::TPictureCheckForm(TComponent* owner) : TForm(owner, TCreateNew{}) {
  SetCaption(u"Check pictures");
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  Font().SetName(u"Tahoma");
  Font().SetHeight(-11);
  SetClientWidth(kClientWidth);
  SetClientHeight(kClientHeight);

  Summary = Place<TLabel>(this, kMargin, kMargin, kClientWidth - 2 * kMargin, 30);
  Summary->SetAutoSize(false);
  Summary->SetWordWrap(true);
  Summary->SetBounds(kMargin, kMargin, kClientWidth - 2 * kMargin, 30);
  // 500 - 12 - 27 = 461, the top of the bottom row.
  const int32_t buttons_top = kClientHeight - kMargin - kButtonHeight;
  // The columns' headings over the list's rows.
  const int32_t list_top = 72;
  const struct {
    const char16_t* text;
    int32_t left;
  } headings[] = {
      {u"Original", TPictureCheckList::kOriginalLeft},
      {u"Edited", TPictureCheckList::kEditedLeft},
      {u"Picture and sizes", TPictureCheckList::kTextLeft},
  };
  for (const auto& heading : headings) {
    // Each heading sits 16 pixels above the list, shifted by the margin plus 2 so that it lines up
    // with its column inside the list.
    TLabel* label = Place<TLabel>(this, kMargin + 2 + heading.left, list_top - 16, 120, 13);
    label->SetCaption(heading.text);
  }
  // The list fills the space between: 461 - 12 - 72 = 377 pixels high.
  List = Place<TPictureCheckList>(this, kMargin, list_top, kClientWidth - 2 * kMargin, buttons_top - kMargin - list_top);
  List->OnOpenRow = MakeEvent<&TPictureCheckForm::OpenRow>(this);
  // Centred on the buttons' row: 461 + (27 - 17) / 2 = 466.
  ProblemsOnly = Place<TCheckBox>(this, kMargin, buttons_top + (kButtonHeight - 17) / 2, 300, 17);
  ProblemsOnly->SetCaption(u"Show only the pictures with problems");
  ProblemsOnly->OnClick = MakeEvent<&TPictureCheckForm::ProblemsOnlyClick>(this);
  const int32_t right = kClientWidth - kMargin;
  // Right-aligned: "Make anyway" at 668 - 200 - 8 = 460, then the cancel button at 568.
  MakeAnyway = Place<TButton>(this, right - 2 * kButtonWidth - 8, buttons_top, kButtonWidth, kButtonHeight);
  MakeAnyway->SetCaption(u"Make anyway");
  MakeAnyway->SetModalResult(mrOk);
  CancelButton = Place<TButton>(this, right - kButtonWidth, buttons_top, kButtonWidth, kButtonHeight);
  // The cancel button answers both Enter and Escape, so neither key chooses "Make anyway".
  CancelButton->SetDefault(true);
  CancelButton->SetCancel(true);
  // The list, the switch, then the buttons, as they are read.
  List->SetTabOrder(0);
  ProblemsOnly->SetTabOrder(1);
}

TPictureCheckForm::~TPictureCheckForm() = default;

void TPictureCheckForm::SetCheck(const TPreflightResult& check, TPictureCheckUse use) {
  // Only the address is kept. The thumbnails are rebuilt on every call.
  check_ = &check;
  thumbnails_ = std::make_unique<TPictureThumbnails>(check, TPictureCheckList::kThumbnailSide);
  Summary->SetCaption(SummaryText(check));
  const bool before_make = use == TPictureCheckUse::BeforeMake;
  MakeAnyway->SetVisible(before_make);
  CancelButton->SetCaption(before_make ? u"Cancel" : u"Close");
  // Opened from the link, the button returns mrClose, so ShowPictureCheck returns false.
  CancelButton->SetModalResult(before_make ? mrCancel : mrClose);
  List->SetCheck(check_, thumbnails_.get());
}

String TPictureCheckForm::RowPath(size_t row) const {
  if (!check_ || row >= check_->rows.size()) return String();
  const String& name = check_->rows[row].name;
  // A name from the package could lead out of the folder: the folder then.
  size_t start = 0;
  // Each "/"-separated part is checked. Because the loop runs while start <= size, a trailing "/"
  // or an empty name yields an empty last part, which falls back to the folder. For example,
  // "buttons/ok.png" gives the folder plus "buttons\ok.png", while "../x.png", "a//b" or "c:x"
  // give the folder alone.
  while (start <= name.size()) {
    const size_t end = std::min(name.find(u'/', start), name.size());
    const StringView part = StringView(name).substr(start, end - start);
    if (part.empty() || part == u"." || part == u".." || part.find_first_of(u":\\") != StringView::npos) {
      return check_->images_dir;
    }
    start = end + 1;
  }
  return check_->images_dir + StringReplace(name, u"/", u"\\", TReplaceFlag::ReplaceAll);
}

void TPictureCheckForm::DoShow() {
  TForm::DoShow();
  // In VCL, SetFocus on a control that cannot take focus raises an error, hence the test.
  if (List->CanFocus()) List->SetFocus();
}

void TPictureCheckForm::ProblemsOnlyClick(TObject*) { List->SetProblemsOnly(ProblemsOnly->Checked()); }

void TPictureCheckForm::OpenRow(TObject*) {
  // Selected is an index into Shown(), the visible order, not into rows; -1 means no row is
  // selected.
  if (List->Selected() < 0) return;
  RevealInFileManager(RowPath(List->Shown()[size_t(List->Selected())]));
}

bool ShowPictureCheck(const TPreflightResult& check, TPictureCheckUse use) {
  // The form has no owner; the unique_ptr frees it through TFreeObject on every way out, including
  // an exception.
  std::unique_ptr<TPictureCheckForm, TFreeObject> form(CreateObject<TPictureCheckForm>(nullptr));
  form->SetCheck(check, use);
  // Only "Make anyway", which carries mrOk, counts as consent.
  return form->ShowModal() == mrOk;
}

RD_DEFINE_CLASS(TPictureCheckForm)
