// The picture check's window on a tool folder whose pictures have each kind
// of problem: its rows and verdicts (problems first), the problems-only
// switch, the keyboard, the default and cancel buttons, Escape, the file
// shown in the file manager through the shell, and thumbnails decoded only
// for the rows in view.
#include <gtest/gtest.h>

#include <memory>

#include "rtl/numbers.h"
#include "rtl/wide_string.h"
#include "test_png.h"
#include "tool/picture_check_form.h"
#include "tool/picture_check_list.h"
#include "tool/picture_thumbnails.h"
#include "tool/product_paths.h"
#include "tool_fixture.h"
#include "vcl/application.h"
#include "vcl/colors.h"
#include "vcl/label.h"
#include "vcl/std_controls.h"

namespace {

using FormPtr = std::unique_ptr<TPictureCheckForm, TFreeObject>;

class PictureCheckWindow : public ToolTest {
 protected:
  // Ends with a backslash so callers can append a file name directly.
  String Images() const { return tool_dir_ + u"classic\\images\\"; }

  // The shipped pictures plus notes.png installed as the original skin,
  // then: button.png resized, logo.png repainted, notes.png no PNG any more,
  // title_bar.png removed, Extra.png added; background.png stays.
  void EditEachWay() {
    WriteBytes(Images() + u"notes.png", GreyPng(8, 8));
    // Takes the pictures as they stand now as the comparison base; every write after this call
    // shows up as a difference.
    InstallOriginalSkin(u"classic");
    // 17×9 against the original 72×24 in the expected table, so the row is SizeDiffers.
    WriteBytes(Images() + u"button.png", GreyPng(17, 9));
    // Same 32×32 size as the original but different content, so the row is Changed rather than
    // SizeDiffers.
    WriteBytes(Images() + u"logo.png", GreyPng(32, 32, 128));
    WriteBytes(Images() + u"notes.png", "not a picture");
    // ASSERT_TRUE inside a void helper only returns from EditEachWay, so the calling test goes on
    // and fails later on the rows.
    ASSERT_TRUE(DeleteFileW(WideCStr(Images() + u"title_bar.png")));
    // Has no original at all, so it becomes the UnknownName row.
    WriteBytes(Images() + u"Extra.png", GreyPng(4, 4));
  }

  // Runs the check again on each call and keeps it in check_, because the row indices the form
  // reports index check_.rows. EXPECT rather than ASSERT, so a failed comparison still builds a
  // form and shows package_error.
  FormPtr Open(TPictureCheckUse use) {
    check_ = CheckSkinPictures(Images(), install_dir_, data_dir_);
    EXPECT_TRUE(check_.Compared()) << StringToUtf8(check_.package_error);
    // Created with no owner, so nothing else frees it; the FormPtr deleter does.
    FormPtr form(CreateObject<TPictureCheckForm>(nullptr));
    form->SetCheck(check_, use);
    return form;
  }

  // The names of the rows shown, top to bottom.
  std::vector<String> ShownNames(const TPictureCheckForm& form) const {
    std::vector<String> names;
    // Shown() holds indices into check_.rows in display order, after any filtering.
    for (size_t row : form.List->Shown()) names.push_back(check_.rows[row].name);
    return names;
  }

  // Filled by Open; ShownNames and the row checks are only meaningful after Open has run.
  TPreflightResult check_;
};

// Posted, not sent, so the keys queue up and are handled in order once ShowModal's message loop
// runs; an lParam of 1 is a repeat count of 1.
void PostKey(TWinControl* control, WPARAM key) { PostMessageW(control->Handle(), WM_KEYDOWN, key, 1); }

// ShowModal, ended with mrAbort when nothing ends it within 20 s, so that a
// broken test fails instead of waiting for ever.
TModalResult ShowModalGuarded(TPictureCheckForm& form) {
  // A timer callback with no window is a plain function pointer, so the capture-less lambda
  // reaches the form through this static; only one guarded ShowModal can be pending at a time.
  static TPictureCheckForm* guarded;
  guarded = &form;
  const UINT_PTR timer =
      SetTimer(nullptr, 0, 20000, [](HWND, UINT, UINT_PTR, DWORD) { guarded->SetModalResult(mrAbort); });
  const TModalResult result = form.ShowModal();
  // Killed after each call so that a timer left from this call cannot abort a later ShowModal on
  // the same form.
  KillTimer(nullptr, timer);
  return result;
}

TEST_F(PictureCheckWindow, RowsShowEachVerdictProblemsFirstAndTheSwitchKeepsOnlyThem) {
  EditEachWay();
  FormPtr form = Open(TPictureCheckUse::BeforeMake);
  using V = TPictureVerdict;
  // Expected rows from top to bottom: the four problems come first, then Unchanged and Changed.
  // Changed is not counted as a problem, since the summary says 4 and the switch keeps 4 rows.
  // Extra.png is expected with 0×0 although a 4×4 file was written.
  const struct {
    const char16_t* name;
    V verdict;
    int32_t width, height, original_width, original_height;
  } expected[] = {
      {u"Extra.png", V::UnknownName, 0, 0, 0, 0},        {u"button.png", V::SizeDiffers, 17, 9, 72, 24},
      {u"notes.png", V::NotPng, 0, 0, 8, 8},            {u"title_bar.png", V::Missing, 0, 0, 96, 28},
      {u"background.png", V::Unchanged, 32, 32, 32, 32}, {u"logo.png", V::Changed, 32, 32, 32, 32},
  };
  const std::vector<size_t>& shown = form->List->Shown();
  // ASSERT so the loop below never indexes expected past its six entries.
  ASSERT_EQ(shown.size(), std::size(expected));
  for (size_t i = 0; i < shown.size(); ++i) {
    const TPictureRow& row = check_.rows[shown[i]];
    SCOPED_TRACE(StringToUtf8(row.name));
    EXPECT_EQ(row.name, expected[i].name);
    EXPECT_EQ(row.verdict, expected[i].verdict) << StringToUtf8(VerdictText(row.verdict));
    EXPECT_EQ(row.width, expected[i].width);
    EXPECT_EQ(row.height, expected[i].height);
    EXPECT_EQ(row.original_width, expected[i].original_width);
    EXPECT_EQ(row.original_height, expected[i].original_height);
  }

  const String summary = form->Summary->Caption();
  // 4 counts UnknownName, SizeDiffers, NotPng and Missing; logo.png (Changed) and background.png
  // are not included.
  EXPECT_NE(summary.find(u"4 pictures do not match"), String::npos) << StringToUtf8(summary);
  EXPECT_NE(summary.find(install_dir_ + u"Skin\\classic.dll"), String::npos) << StringToUtf8(summary);

  form->ProblemsOnly->SetChecked(true);
  EXPECT_EQ(ShownNames(*form),
            (std::vector<String>{u"Extra.png", u"button.png", u"notes.png", u"title_bar.png"}));
  // Index 2 of the filtered view [Extra, button, notes, title_bar] is notes.png. Because problems
  // come first, notes.png is also index 2 of the full list.
  form->List->SetSelected(2);
  form->ProblemsOnly->SetChecked(false);
  EXPECT_EQ(form->List->Shown().size(), 6u);
  EXPECT_EQ(form->List->Selected(), 2) << "notes.png stays selected";
}

TEST_F(PictureCheckWindow, BeforeMakeCancelIsTheDefaultAndEscapeCancels) {
  EditEachWay();
  FormPtr form = Open(TPictureCheckUse::BeforeMake);
  EXPECT_TRUE(form->MakeAnyway->Visible());
  EXPECT_EQ(form->MakeAnyway->Caption(), u"Make anyway");
  EXPECT_FALSE(form->MakeAnyway->Default());
  EXPECT_EQ(form->CancelButton->Caption(), u"Cancel");
  EXPECT_TRUE(form->CancelButton->Default());

  const struct {
    const char* what;
    std::vector<WPARAM> keys_to_list;
    TWinControl* clicked;  // a button clicked afterwards, or null
    TModalResult result;
  } cases[] = {
      {"Escape in the list", {VK_DOWN, VK_ESCAPE}, nullptr, mrCancel},
      {"a click on Make anyway", {}, form->MakeAnyway, mrOk},
      {"a click on Cancel", {}, form->CancelButton, mrCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // VK_DOWN goes first, so Escape is tested after the list has already handled a key.
    for (WPARAM key : c.keys_to_list) PostKey(form->List, key);
    if (c.clicked) PostMessageW(c.clicked->Handle(), BM_CLICK, 0, 0);
    // Make anyway ends with mrOk; Escape and Cancel end with mrCancel.
    EXPECT_EQ(ShowModalGuarded(*form), c.result);
    EXPECT_FALSE(form->Visible());
  }
  // Enter outside the list presses the default button.
  PostKey(form->ProblemsOnly, VK_RETURN);
  EXPECT_EQ(ShowModalGuarded(*form), mrCancel);
  // None of the keys reached the list as Enter, so no file was shown in the file manager.
  EXPECT_TRUE(shell_->selectedPaths.empty()) << "nothing was opened";
}

TEST_F(PictureCheckWindow, FromTheLinkItHasOnlyClose) {
  EditEachWay();
  FormPtr form = Open(TPictureCheckUse::OnRequest);
  EXPECT_FALSE(form->MakeAnyway->Visible());
  EXPECT_EQ(form->CancelButton->Caption(), u"Close");
  EXPECT_TRUE(form->CancelButton->Default());
  PostKey(form->List, VK_ESCAPE);
  // When opened on request, Escape ends with mrClose rather than mrCancel.
  EXPECT_EQ(ShowModalGuarded(*form), mrClose);
}

TEST_F(PictureCheckWindow, EnterAndDoubleClickShowTheRowsFileInTheFileManager) {
  EditEachWay();
  FormPtr form = Open(TPictureCheckUse::BeforeMake);
  // Keys move the selection; each Enter shows the selected row's file.
  for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_DOWN), WPARAM(VK_RETURN), WPARAM(VK_END), WPARAM(VK_RETURN),
                     WPARAM(VK_UP), WPARAM(VK_PRIOR), WPARAM(VK_NEXT), WPARAM(VK_HOME), WPARAM(VK_RETURN),
                     WPARAM(VK_ESCAPE)}) {
    // Trace over the shown order Extra, button, notes, title_bar, background, logo: Enter shows
    // Extra; Down then Enter shows button; End then Enter shows logo; Up, PgUp and PgDn are undone
    // by Home, so the last Enter shows Extra again.
    PostKey(form->List, key);
  }
  // The default button is Cancel, yet the four Enters did not end the dialog; only the final
  // Escape did.
  EXPECT_EQ(ShowModalGuarded(*form), mrCancel) << "Enter in the list does not press a button";
  // A missing picture is shown where it belongs.
  const String images = Images();
  EXPECT_EQ(shell_->selectedPaths, (std::vector<String>{images + u"Extra.png", images + u"button.png",
                                                        images + u"logo.png", images + u"Extra.png"}));

  form->Show();
  // The selection and the double-click point both target index 3 (title_bar.png). y = 3 ×
  // kRowHeight + 10 lands inside the fourth row, provided the list is unscrolled.
  form->List->SetSelected(3);
  const LPARAM point = MAKELPARAM(10, 3 * TPictureCheckList::kRowHeight + 10);
  // Sent, not posted, so it is handled at once without a modal loop; that is why the form is shown
  // with Show first.
  SendMessageW(form->List->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, point);
  // Five paths: the four from the Enter keys above plus this double-click.
  ASSERT_EQ(shell_->selectedPaths.size(), 5u);
  EXPECT_EQ(shell_->selectedPaths.back(), images + u"title_bar.png");
}

TEST_F(PictureCheckWindow, ThumbnailsAreDecodedOnlyForRowsInView) {
  // The numbers run from 100 to 159, so every name has three digits and text order matches number
  // order.
  for (int i = 0; i < 60; ++i) WriteBytes(Images() + u"extra_" + IntToStr(100 + i) + u".png", GreyPng(20, 10));
  // Installed after the 60 files are written, so each extra row has both an original and an edited
  // picture. The list then holds far more rows than fit in view.
  InstallOriginalSkin(u"classic");
  FormPtr form = Open(TPictureCheckUse::OnRequest);
  form->Show();
  // Forces the paint to happen now, so the rows in view are decoded before DecodedCount is read.
  UpdateWindow(form->List->Handle());
  const TPictureThumbnails& thumbnails = *form->Thumbnails();
  const size_t first_page = thumbnails.DecodedCount();
  // The +1 allows for a partly visible row at the bottom.
  const size_t rows_painted = size_t(form->List->RowsInView()) + 1;
  EXPECT_GT(first_page, 0u);
  EXPECT_LE(first_page, 2 * rows_painted) << "an original and an edited picture per row in view";
  PostKey(form->List, VK_END);
  // Delivers the posted End key; UpdateWindow then paints the last page.
  Application()->ProcessMessages();
  UpdateWindow(form->List->Handle());
  EXPECT_GT(thumbnails.DecodedCount(), first_page);
  // The bound is the first page plus the last page, with two pictures per row. With 10 rows in
  // view it is 44, well below the roughly 120 decodes that all 60 extra rows would need.
  EXPECT_LE(thumbnails.DecodedCount(), 4 * rows_painted) << "the rows scrolled past are never decoded";
}

TEST_F(PictureCheckWindow, AThumbnailShowsThePictureCentredOverTheCheckerboard) {
  EditEachWay();
  // Replaces EditEachWay's 4×4 Extra.png with an 8×6 picture whose third argument is 200.
  WriteBytes(Images() + u"Extra.png", GreyPng(8, 6, 200));
  FormPtr form = Open(TPictureCheckUse::OnRequest);
  const int32_t side = TPictureCheckList::kThumbnailSide;
  // Index 0 of the shown order is Extra.png, as the first test establishes.
  const size_t extra = form->List->Shown()[0];
  ASSERT_EQ(check_.rows[extra].name, u"Extra.png");
  TPictureThumbnails& thumbnails = *form->Thumbnails();
  TBitmap* edited = thumbnails.Edited(extra);
  ASSERT_NE(edited, nullptr) << "a picture of an unknown name is shown too";
  // The size comes from the thumbnail, although the check's row for an unknown name carries 0×0.
  EXPECT_EQ(thumbnails.EditedSize(extra), (TSize{8, 6})) << "its size comes from the thumbnail";
  // 0xC8 is 200, the value written to Extra.png, read at the centre of the thumbnail square.
  EXPECT_EQ(ColorToRGB(edited->Canvas().Pixels(side / 2, side / 2)), TColor(0xC8C8C8));
  EXPECT_EQ(ColorToRGB(edited->Canvas().Pixels(0, 0)), TColor(0xFFFFFF)) << "a light square in the corner";
  // Pixel 0 is light and pixel 7 is dark, so the first checkerboard square ends before x = 7.
  EXPECT_EQ(ColorToRGB(edited->Canvas().Pixels(7, 0)), TColor(0xD6D6D6)) << "a dark square beside it";
  EXPECT_EQ(thumbnails.Original(extra), nullptr) << "no original";
  const size_t notes = form->List->Shown()[2];
  ASSERT_EQ(check_.rows[notes].name, u"notes.png");
  // notes.png is not a PNG, so only its original, the 8×8 picture from EditEachWay, has a
  // thumbnail.
  EXPECT_EQ(thumbnails.Edited(notes), nullptr) << "not a PNG";
  EXPECT_NE(thumbnails.Original(notes), nullptr);
}

// No files exist here: the check is built by hand with only images_dir and names, so RowPath is
// tested on the strings alone.
TEST(PictureCheckRowPath, NamesThatWouldLeaveTheFolderRevealTheFolder) {
  TPreflightResult check;
  check.images_dir = u"C:\\skin\\classic\\images\\";
  const struct {
    const char16_t* name;
    const char16_t* path;
  } cases[] = {
      {u"a.png", u"C:\\skin\\classic\\images\\a.png"},
      {u"sub/b.png", u"C:\\skin\\classic\\images\\sub\\b.png"},
      {u"../evil.png", u"C:\\skin\\classic\\images\\"},
      {u"sub/../../evil.png", u"C:\\skin\\classic\\images\\"},
      {u"c:evil.png", u"C:\\skin\\classic\\images\\"},
      {u"a\\..\\..\\evil.png", u"C:\\skin\\classic\\images\\"},
      {u"/rooted.png", u"C:\\skin\\classic\\images\\"},
  };
  // Rows are appended in case order, so RowPath(i) pairs with cases[i]. Names with "..", a drive
  // prefix or a leading separator yield the folder itself, and "/" becomes "\".
  for (const auto& c : cases) {
    TPictureRow& row = check.rows.emplace_back();
    row.name = c.name;
    row.verdict = TPictureVerdict::Missing;
  }
  FormPtr form(CreateObject<TPictureCheckForm>(nullptr));
  form->SetCheck(check, TPictureCheckUse::OnRequest);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(form->RowPath(i), cases[i].path) << StringToUtf8(cases[i].name);
}

}  // namespace
