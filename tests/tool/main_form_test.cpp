// The main window read from its form resource: the layout users see, the
// message and the hidden window when no suite is installed, the links'
// underline, and a dropped-files message taken and released.
#include "vcl/win_api.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

#include "engine/button/image_button_win.h"
#include "engine/image/picture/png_image_win.h"
#include "support/dib_surface.h"
#include "support/message_box_recorder.h"
#include "rtl/wide_string.h"
#include "tool/main_form.h"
#include "tool_fixture.h"
#include "vcl/application.h"
#include "vcl/handle_owners.h"
#include "vcl/image.h"
#include "vcl/label.h"
#include "vcl/panels.h"
#include "vcl/standard_classes.h"
#include "vcl/std_controls.h"

namespace {

// Lets unique_ptr hold a form made by CreateObject and release it through Free.
struct FormDeleter {
  void operator()(TfrmMain* form) const { Free(form); }
};
using FormPtr = std::unique_ptr<TfrmMain, FormDeleter>;

// Registers the standard control classes and the image-button class before CreateObject reads the
// form, whose resource names those classes.
FormPtr ReadMainForm() {
  RegisterStandardControlClasses();
  RegisterImageButtonClass();
  return FormPtr(CreateObject<TfrmMain>(nullptr));
}

TEST(MainForm, ReadFromItsResourceAsLaidOut) {
  const ScopedUninstallEntry suite(kStandardEditionKey, u"C:\\Systavo\\");
  MessageBoxRecorder boxes;
  FormPtr form = ReadMainForm();
  // With the suite present, reading the form must raise no message box.
  EXPECT_TRUE(boxes.requests.empty());

  EXPECT_EQ(form->Caption(), u"Systavo Skin Tool");
  EXPECT_EQ(form->GetClientRect(), Rect(0, 0, 523, 354));
  EXPECT_EQ(form->BorderIcons(), (TBorderIcons{biSystemMenu, biMinimize}));
  EXPECT_EQ(form->Position(), poScreenCenter);
  EXPECT_TRUE(form->DoubleBuffered());
  EXPECT_EQ(form->Color(), clBtnFace);
  EXPECT_EQ(form->Font().Name(), u"Tahoma");
  EXPECT_EQ(form->Font().Height(), -11);
  EXPECT_FALSE(form->Scaled());

  // Each row is one child control as the resource lays it out: its parent, its caption, its
  // bounds, whether it is visible, and whether it is styled as a blue link with a hand cursor.
  const struct {
    TControl* control;
    const TWinControl* parent;
    const char16_t* caption;  // nullptr: not checked
    TRect bounds;
    bool visible;
    bool blue_link;
  } table[] = {
      {form->lbl_openskin, form.get(), u"Click here to open the created new skin", Bounds(303, 319, 191, 13), false, true},
      {form->lbl_Restore, form.get(), u"Restore previous skin", Bounds(24, 319, 107, 13), false, true},
      {form->lbl_Status, form->GroupBox_Make, u"", Bounds(51, 256, 250, 13), true, false},
      {form->GroupBox_Make, form.get(), u"make skin", Bounds(24, 8, 481, 289), true, false},
      {form->lbl_CheckPictures, form->GroupBox_Make, u"Check pictures", Bounds(392, 77, 70, 13), true, true},
      {form->lbl_SkinPath, form->GroupBox_Make, u"Skin Name:", Bounds(51, 132, 53, 13), true, false},
      {form->lbl_FileName, form->GroupBox_Make, u"FileName", Bounds(-56, 56, 43, 13), false, true},
      {form->imgPreview, form->GroupBox_Make, nullptr, Bounds(60, 216, 130, 90), false, false},
      {form->lbl_one, form->GroupBox_Make,
       u"Click the link below to open the images directory. Then replace them with your pictures. Note: Please "
       u"make sure your new pictures have the same name, size and format as the original pictures.",
       Bounds(51, 32, 427, 47), true, false},
      {form->Label1, form->GroupBox_Make, u"Name your new skin to distinguish it from the others.",
       Bounds(48, 107, 408, 13), true, false},
      {form->Label2, form->GroupBox_Make, u"Click \"Make\" button to make your skin is usable for Systavo Max.",
       Bounds(47, 190, 406, 43), true, false},
      {form->imgSkin_menu, form->GroupBox_Make, nullptr, Bounds(179, 216, 150, 100), false, false},
      {form->Button_Make, form->GroupBox_Make, u"Make", Bounds(315, 237, 154, 49), true, false},
      {form->Edit_root, form->GroupBox_Make, u"", Bounds(114, 129, 351, 21), true, false},
      {form->btnBrowse, form->GroupBox_Make, u"Browse...", Bounds(459, 157, 91, 25), false, false},
      {form->cbRGBBGR, form->GroupBox_Make, u"rgb => bgr", Bounds(384, 85, 97, 17), false, false},
  };
  // ASSERT_NE ends the test on a null member, because every check below dereferences it.
  for (const auto& row : table) {
    ASSERT_NE(row.control, nullptr);
    // The trace names the failing control. Its name is narrowed code unit by code unit into a
    // std::string for the message.
    SCOPED_TRACE(testing::Message() << "control " << std::string(row.control->Name().begin(), row.control->Name().end()));
    EXPECT_EQ(row.control->Parent(), row.parent);
    if (row.caption) {
      EXPECT_EQ(row.control->Caption(), row.caption);
    }
    // Labels of the window's font size themselves to their text.
    if (row.control->AutoSize()) {
      EXPECT_EQ(row.control->Left(), row.bounds.Left);
      EXPECT_EQ(row.control->Top(), row.bounds.Top);
    } else {
      // Controls without AutoSize must match the whole rectangle. This includes lbl_FileName at
      // Left -56, which sits outside the group box's left edge.
      EXPECT_EQ(row.control->BoundsRect(), row.bounds);
    }
    EXPECT_EQ(row.control->Visible(), row.visible);
    if (row.blue_link) {
      EXPECT_EQ(row.control->Font().Color(), clBlue);
      EXPECT_EQ(row.control->Cursor(), crHandPoint);
    }
  }
  // lbl_Atten is checked on its own: only its position, since it sizes itself, plus its link
  // colour.
  EXPECT_EQ(form->lbl_Atten->Left(), 51);
  EXPECT_EQ(form->lbl_Atten->Top(), 77);
  EXPECT_TRUE(form->lbl_Atten->AutoSize());
  // lbl_openskin does not size itself, so the table compared its full 191 × 13 box.
  EXPECT_FALSE(form->lbl_openskin->AutoSize());
  EXPECT_EQ(form->lbl_Atten->Font().Color(), clBlue);

  EXPECT_EQ(form->Edit_root->MaxLength(), 40);
  EXPECT_FALSE(form->cbRGBBGR->Checked());
  EXPECT_EQ(form->Button_Make->Anchors(), (TAnchors{akTop, akRight}));
  EXPECT_EQ(form->lbl_FileName->Anchors(), (TAnchors{akTop, akRight}));
  EXPECT_TRUE(form->lbl_one->WordWrap());
  EXPECT_TRUE(form->imgPreview->Stretch());

  // The stored preview card is an engine PNG picture of 130 x 90 with alpha.
  const auto* card = dynamic_cast<const TPngImage*>(form->imgPreview->Picture().Graphic());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->Width(), 130);
  EXPECT_EQ(card->Height(), 90);
  // The menu image carries no stored picture.
  EXPECT_TRUE(form->imgSkin_menu->Picture().Graphic() == nullptr);
}

// The white pixels' bounding box when `badge` is painted over grey.
TRect WhiteInk(TControl& badge) {
  // A mid-grey background, so that only the badge's white digit passes the threshold below.
  DibSurface dib(badge.Width(), badge.Height(), 0xFF808080);
  {
    // The block confines TSavedDC and the clip rectangle to the paint, which ends before the
    // pixels are scanned.
    TSavedDC saved(dib.dc());
    IntersectClipRect(dib.dc(), 0, 0, badge.Width(), badge.Height());
    // WM_PAINT with the DC in wParam makes the badge paint into the DIB rather than onto the
    // screen.
    badge.Perform(WM_PAINT, reinterpret_cast<WPARAM>(dib.dc()), 0);
  }
  // Starts inverted (Left = width, Right = 0, e.g. {30, 30, 0, 0} for a badge), so the first white
  // pixel sets all four sides. With no white at all the box stays empty.
  TRect ink{badge.Width(), badge.Height(), 0, 0};
  for (int y = 0; y < dib.height(); ++y) {
    for (int x = 0; x < dib.width(); ++x) {
      const uint32_t p = dib.Rgb(x, y);
      // A pixel counts as ink only when all three colour channels exceed 220, which leaves out the
      // 0x80 grey and most blended edge pixels.
      if ((p >> 16) > 220 && ((p >> 8) & 0xFF) > 220 && (p & 0xFF) > 220) {
        // Right and Bottom are exclusive, hence x + 1 and y + 1. A single white pixel at (14, 9)
        // gives {14, 9, 15, 10}.
        ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1), std::max(ink.Bottom, y + 1)};
      }
    }
  }
  return ink;
}

TEST(MainForm, ThreeNumberedStepBadgesSitOnTheLeftOfTheSteps) {
  const ScopedUninstallEntry suite(kStandardEditionKey, u"C:\\Systavo\\");
  FormPtr form = ReadMainForm();
  const struct {
    TRdImageButton* badge;
    const char16_t* caption;
    TRect bounds;
  } badges[] = {
      {form->ImageButton1, u"1", Bounds(12, 25, 30, 30)},
      {form->ImageButton2, u"2", Bounds(12, 100, 30, 30)},
      {form->ImageButton3, u"3", Bounds(11, 181, 30, 30)},
  };
  // Holds the previous badge's disc, so badges 2 and 3 are each compared with the one before: all
  // three share an equal picture.
  const TGraphic* shared = nullptr;
  for (const auto& row : badges) {
    ASSERT_NE(row.badge, nullptr);
    SCOPED_TRACE(testing::Message() << "badge " << char(row.caption[0]));
    EXPECT_EQ(row.badge->Parent(), form->GroupBox_Make);
    EXPECT_EQ(row.badge->Caption(), row.caption);
    EXPECT_EQ(row.badge->BoundsRect(), row.bounds);
    EXPECT_FALSE(row.badge->ParentFont());
    EXPECT_EQ(row.badge->Font().Name(), u"Tahoma");
    EXPECT_EQ(row.badge->Font().Height(), 14);
    EXPECT_EQ(row.badge->Font().Color(), clWhite);
    EXPECT_EQ(row.badge->Font().Style(), (TFontStyles{fsBold}));
    // No click handler, so pressing a badge does nothing; the click test below relies on this.
    EXPECT_FALSE(row.badge->OnClick.Assigned());

    const auto* disc = dynamic_cast<const TPngImage*>(row.badge->Picture(TRdImageButton::kImageNormal)->Graphic());
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->Width(), 30);
    EXPECT_EQ(disc->Height(), 30);
    // PNG colour type 6 is truecolour with alpha.
    EXPECT_EQ(disc->Picture().Header()->ColorType, 6);
    // Alpha 0 in the corner and 255 at the centre show a round disc on a clear square.
    EXPECT_EQ(disc->Picture().ReadAlphaLine(0)[0], 0) << "a clear corner";
    EXPECT_EQ(disc->Picture().ReadAlphaLine(15)[15], 255) << "an opaque middle";
    if (shared) {
      EXPECT_TRUE(disc->Equals(shared));
    }
    shared = disc;

    // The white digit is centred on the disc.
    const TRect ink = WhiteInk(*row.badge);
    ASSERT_FALSE(ink.IsEmpty());
    // The ink's centre must lie within one pixel of 15, the middle of the 30-pixel disc. For
    // example, ink spanning 11..19 has its centre at (11 + 19) / 2 = 15.
    EXPECT_NEAR((ink.Left + ink.Right) / 2.0, 15, 1.0) << ink.Left << ".." << ink.Right;
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2.0, 15, 1.0) << ink.Top << ".." << ink.Bottom;
    // The digit is drawn on one line and not shortened with an ellipsis.
    EXPECT_EQ(row.badge->FoundTextDrawLine(), 1);
    EXPECT_FALSE(row.badge->FoundTextEllipsis());
  }
}

// A click on a badge, as the system delivers it to the group box holding
// the badges: the press reaches the badge, and nothing else happens.
TEST(MainForm, ClickingAStepBadgeMovesNoFocusAndStartsNothing) {
  const ScopedUninstallEntry suite(kStandardEditionKey, u"C:\\Systavo\\");
  MessageBoxRecorder boxes;
  FakeSystem shell;
  FormPtr form = ReadMainForm();
  form->Show();
  // Focus is placed in the name box first, so the test can see that a badge press does not take
  // it.
  form->Edit_root->SetFocus();
  ASSERT_EQ(GetFocus(), form->Edit_root->Handle());
  // Saved so the test can check afterwards that the clicks left the status text alone.
  const String status = form->lbl_Status->Caption();
  const HWND group = form->GroupBox_Make->Handle();
  for (TRdImageButton* badge : {form->ImageButton1, form->ImageButton2, form->ImageButton3}) {
    SCOPED_TRACE(testing::Message() << "badge " << char(badge->Caption()[0]));
    // The badge's Left and Top are relative to the group box, so adding 15 gives the centre of the
    // 30 × 30 badge in the coordinates the group box's mouse messages use.
    const LPARAM centre = PointToLParam({badge->Left() + 15, badge->Top() + 15});
    SendMessageW(group, WM_MOUSEMOVE, 0, centre);
    // Sent before the press, as the system does; a reply that activates or focuses would show up
    // in the GetFocus check.
    SendMessageW(group, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(form->Handle()), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    SendMessageW(group, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    EXPECT_EQ(badge->ButtonState(), ibsDown) << "the press reached the badge";
    SendMessageW(group, WM_LBUTTONUP, 0, centre);
    // Runs any messages posted during the click, so that anything they started would be visible to
    // the checks that follow.
    Application()->ProcessMessages();
    EXPECT_EQ(badge->ButtonState(), ibsNormal);
    EXPECT_EQ(GetFocus(), form->Edit_root->Handle());
  }
  // After all three badges: no box, no shell launch, the same status and an enabled Make button
  // show that nothing was started.
  EXPECT_TRUE(boxes.requests.empty());
  EXPECT_TRUE(shell.shellExecuteCalls.empty());
  EXPECT_EQ(form->lbl_Status->Caption(), status);
  EXPECT_TRUE(form->Button_Make->Enabled());
}

TEST(MainForm, LinksUnderlineWhileHoveredAndKeepTheirOtherStyles) {
  const ScopedUninstallEntry suite(kStandardEditionKey, u"C:\\Systavo\\");
  FormPtr form = ReadMainForm();
  TFont& font = form->lbl_Atten->Font();
  // Bold is set first, so the test can show that entering adds only underline and leaving removes
  // only underline.
  font.SetStyle({fsBold});
  form->lbl_AttenMouseEnter(form->lbl_Atten);
  EXPECT_EQ(font.Style(), (TFontStyles{fsBold, fsUnderline}));
  form->lbl_AttenMouseLeave(form->lbl_Atten);
  EXPECT_EQ(font.Style(), (TFontStyles{fsBold}));
}

TEST(MainForm, ADroppedFilesMessageIsReleased) {
  const ScopedUninstallEntry suite(kStandardEditionKey, u"C:\\Systavo\\");
  FormPtr form = ReadMainForm();
  // The literal's explicit "\0" plus its implicit terminator end the one-name list with two nulls.
  const wchar_t files[] = L"C:\\dropped.png\0";
  // The block holds the DROPFILES header followed by the list. GMEM_ZEROINIT zeroes it, including
  // one more wchar_t after the list.
  HGLOBAL drop = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + sizeof(files) + sizeof(wchar_t));
  ASSERT_NE(drop, nullptr);
  auto* header = static_cast<DROPFILES*>(GlobalLock(drop));
  // pFiles is the list's offset from the start of the block, right after the header. fWide marks
  // the names as UTF-16.
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  // header + 1 is the first byte past the header, where pFiles says the list begins.
  std::memcpy(header + 1, files, sizeof(files));
  GlobalUnlock(drop);
  SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  // GlobalSize gives 0 for the handle once the form has released the drop.
  EXPECT_EQ(GlobalSize(drop), 0u) << "DragFinish freed the drop";
}

TEST(MainForm, BrowseFillsTheNameBoxWithTheChosenFolderAndCancelKeepsIt) {
  const ScopedUninstallEntry suite(kStandardEditionKey, u"C:\\Systavo\\");
  FormPtr form = ReadMainForm();
  // A real folder, so that ILCreateFromPathW can build an item list for it.
  TempFolder temp;
  const String chosen = temp.MakeFolder(u"chosen");
  FakeSystem shell;
  String title;
  // Stands in for the folder dialog: it records the title the form asks for and returns the chosen
  // folder as if the user had picked it.
  shell.browseForFolder = [&](BROWSEINFOW& info) -> ITEMIDLIST* {
    title = FromWide(info.lpszTitle);
    return ILCreateFromPathW(WideCStr(chosen));
  };
  form->btnBrowseClick(form->btnBrowse);
  EXPECT_EQ(title, u"Select Directory");
  EXPECT_EQ(form->Edit_root->Text(), chosen);

  // A null item list is what the dialog returns on cancel; the name box must keep the earlier
  // choice.
  shell.browseForFolder = [](BROWSEINFOW&) -> ITEMIDLIST* { return nullptr; };  // cancelled
  form->btnBrowseClick(form->btnBrowse);
  EXPECT_EQ(form->Edit_root->Text(), chosen);
}

// Last: it leaves the application terminated, as the tool would be.
TEST(MainForm, WithoutTheSuiteItSaysSoOnceAndIsNeverShown) {
  // The recorder answers the one expected box with OK.
  MessageBoxRecorder boxes({IDOK});
  FormPtr form = ReadMainForm();
  ASSERT_EQ(boxes.requests.size(), 1u);
  EXPECT_EQ(boxes.requests[0].text, u"Your computer doesn't have Systavo installed.");
  Application()->ProcessMessages();  // the loop's end is a posted quit
  // Without the suite the form ends the application, keeps itself from being shown and stays
  // hidden.
  EXPECT_TRUE(Application()->Terminated());
  EXPECT_FALSE(Application()->ShowMainForm());
  EXPECT_FALSE(form->Visible());
}

}  // namespace
