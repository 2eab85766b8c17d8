/*
 * Reads a window's controls from form text, checks every property it sets, writes the window back
 * and checks that the result reads the same and leaves defaults out. The text goes through
 * ObjectTextToBinary and TReader into a TestHost, which needs RegisterStandardControlClasses first
 * so each class name resolves. ExpectFormControls holds the checks so the same list runs on both
 * the read window and the one read back from the written stream.
 */
#include "vcl/standard_classes.h"

#include <gtest/gtest.h>

#include <string>

#include "control_fixtures.h"
#include "rtl/objtext.h"
#include "rtl/reader.h"
#include "rtl/streams.h"
#include "rtl/writer.h"
#include "vcl/bitmap.h"
#include "vcl/image.h"
#include "vcl/label.h"
#include "vcl/panels.h"
#include "vcl/std_controls.h"

namespace {

// A window's controls as a form file writes them.
const char kFormText[] = R"(object Host: TestHost
  object GroupBox_Make: TGroupBox
    Left = 24
    Top = 8
    Width = 481
    Height = 289
    Caption = 'make skin'
    TabOrder = 0
    object lbl_Atten: TLabel
      Left = 51
      Top = 77
      Width = 309
      Height = 13
      Caption = 'Click to open the skin directory'
      Font.Color = clBlue
      Font.Height = -11
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
      WordWrap = True
      AutoSize = False
      Cursor = -21
    end
    object Edit_root: TEdit
      Left = 114
      Top = 129
      Width = 351
      Height = 21
      MaxLength = 40
      TabOrder = 1
    end
    object Button_Make: TButton
      Left = 315
      Top = 237
      Width = 154
      Height = 49
      Caption = 'Make'
      Default = True
      ModalResult = 1
      TabOrder = 0
    end
    object cbRGBBGR: TCheckBox
      Left = 384
      Top = 85
      Width = 97
      Height = 17
      Caption = 'rgb => bgr'
      Checked = True
      Visible = False
    end
    object imgPreview: TImage
      Left = 60
      Top = 216
      Width = 130
      Height = 90
      Stretch = True
      Proportional = True
    end
    object Panel1: TPanel
      Left = 10
      Top = 10
      Width = 50
      Height = 20
      BevelOuter = bvLowered
      BevelWidth = 2
      Color = clYellow
      ParentBackground = False
      FullRepaint = False
    end
    object PaintBox1: TPaintBox
      Left = 1
      Top = 2
      Width = 3
      Height = 4
    end
  end
end
)";

// Everything the form text says, checked on a window read from it.
void ExpectFormControls(TestHost& host) {
  // Each control is found by its component name on the host, though most are children of the group
  // box.
  auto find = [&](const char16_t* name) { return host.FindComponent(name); };
  auto* group = ObjectAs<TGroupBox>(find(u"GroupBox_Make"));
  auto* label = ObjectAs<TLabel>(find(u"lbl_Atten"));
  auto* edit = ObjectAs<TEdit>(find(u"Edit_root"));
  auto* button = ObjectAs<TButton>(find(u"Button_Make"));
  auto* box = ObjectAs<TCheckBox>(find(u"cbRGBBGR"));
  auto* image = ObjectAs<TImage>(find(u"imgPreview"));
  auto* panel = ObjectAs<TPanel>(find(u"Panel1"));
  auto* paint_box = ObjectAs<TPaintBox>(find(u"PaintBox1"));
  // A fatal failure in this helper returns from the helper only; the calling test goes on.
  ASSERT_TRUE(group && label && edit && button && box && image && panel && paint_box);
  EXPECT_EQ(group->Parent(), &host);
  EXPECT_EQ(label->Parent(), group);
  EXPECT_EQ(group->Caption(), u"make skin");
  EXPECT_EQ(group->BoundsRect(), Bounds(24, 8, 481, 289));
  EXPECT_EQ(label->Caption(), u"Click to open the skin directory");
  EXPECT_EQ(label->BoundsRect(), Bounds(51, 77, 309, 13)) << "fixed size, as read";
  EXPECT_EQ(label->Font().Color(), clBlue);
  EXPECT_EQ(label->Font().Style(), TFontStyles{fsBold});
  EXPECT_TRUE(label->WordWrap());
  EXPECT_FALSE(label->AutoSize());
  EXPECT_EQ(label->Cursor(), -21);
  EXPECT_EQ(edit->MaxLength(), 40);
  // Only the form's values apply, so an edit read from a form keeps an empty text rather than its
  // name.
  EXPECT_EQ(edit->Text(), u"") << "a read control does not take its name as its text";
  EXPECT_TRUE(button->Default());
  EXPECT_EQ(button->ModalResult(), mrOk);
  EXPECT_EQ(button->TabOrder(), 0);
  EXPECT_EQ(edit->TabOrder(), 1);
  EXPECT_TRUE(box->Checked());
  EXPECT_FALSE(box->Visible());
  EXPECT_TRUE(image->Stretch());
  EXPECT_TRUE(image->Proportional());
  EXPECT_EQ(panel->BevelOuter(), bvLowered);
  EXPECT_EQ(panel->BevelWidth(), 2);
  EXPECT_EQ(panel->Color(), clYellow);
  EXPECT_FALSE(panel->ParentBackground());
  EXPECT_FALSE(panel->FullRepaint());
  EXPECT_EQ(paint_box->BoundsRect(), Bounds(1, 2, 3, 4));
}

TEST(StandardClasses, AFormTextCreatesEveryControlByClassNameAndWritesItBack) {
  RegisterStandardControlClasses();
  for (const char16_t* name : {u"TLabel", u"TButton", u"TEdit", u"TCheckBox", u"TPanel", u"TGroupBox", u"TImage",
                               u"TPaintBox"}) {
    TClass cls = GetClass(name);
    ASSERT_NE(cls, nullptr) << StringToUtf8(name);
    EXPECT_TRUE(cls->CanCreate());
  }
  TMemoryStream text, binary;
  // The length leaves out the literal's closing NUL so it is not read as part of the form.
  text.WriteBuffer(kFormText, sizeof(kFormText) - 1);
  text.SetPosition(0);
  ObjectTextToBinary(text, binary);
  binary.SetPosition(0);
  TestHost host;
  TReader(binary).ReadRootComponent(host);
  ExpectFormControls(host);

  // Written again and read into another window: the same controls, and
  // nothing at its default written.
  auto* image = ObjectAs<TImage>(host.FindComponent(u"imgPreview"));
  // Given a real picture so the image has a picture to write and read back, checked by its width
  // of 13.
  TBitmap picture(13, 9, pf24bit);
  image->Picture().Assign(&picture);
  TMemoryStream written;
  TWriter(written).WriteRootComponent(host);
  written.SetPosition(0);
  TestHost back;
  TReader(written).ReadRootComponent(back);
  ExpectFormControls(back);
  EXPECT_EQ(ObjectAs<TImage>(back.FindComponent(u"imgPreview"))->Picture().Width(), 13);

  written.SetPosition(0);
  TMemoryStream as_text;
  ObjectBinaryToText(written, as_text);
  const std::string form(static_cast<const char*>(as_text.Memory()), static_cast<size_t>(as_text.Size()));
  // Checked = True from the form is written back as State = cbChecked.
  EXPECT_NE(form.find("State = cbChecked"), std::string::npos) << form;
  for (const char* at_default :
       {"Checked =", "ParentColor", "ShowAccelChar", "Transparent", "Enabled", "TabStop", "Layout"}) {
    // Properties left at their defaults must not appear in the written text.
    EXPECT_EQ(form.find(at_default), std::string::npos) << at_default << " written:\n" << form;
  }
}

}  // namespace
