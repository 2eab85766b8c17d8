/*
 * Tests how TRdSkinClass takes named lines from the skin style table and applies them to the
 * properties of the control or font that owns it. TSkinFixture is a control with a parent skin
 * class and a font child skin class, and TPictureFixture is a control with a picture; both publish
 * their properties so that lines such as "Tick=5" can reach them. SkinClassTest creates the style
 * table and the class registry, and its Skin helper stores lines under a group and a class name.
 * Each test then names a skin class, or applies or reapplies one, and checks the owner's
 * properties, the errors, the change events or the registry.
 */
#include "engine/style/skin/skin_class_win.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/style/skin/skin_style_table.h"
#include "rtl/formatsettings.h"
#include "rtl/sysutils.h"
#include "engine/image/rdg/rdg_image_win.h"
#include "support/message_box_recorder.h"
#include "test_components.h"
#include "vcl/bitmap.h"
#include "vcl/custom_controls.h"
#include "vcl/graphics_objects.h"
#include "vcl/picture.h"
#include "vcl/published_props.h"

// A skinned control as the engine's controls will be: it owns its skin
// class, its font has one of its own (a child, style group "font"), and its
// Loaded applies both.
class TSkinFixture : public TCustomControl {
  RD_CLASS(TSkinFixture, TCustomControl)
  explicit TSkinFixture(TComponent* owner)
      : TCustomControl(owner),
        skin(std::make_unique<TRdSkinClass>(this, nullptr, nullptr)),
        font_skin(std::make_unique<TRdSkinClass>(&Font(), skin.get(), this)),
        items_(std::make_unique<TCollection>(&TTestItem::StaticClass())) {
    // The style group "font" makes this child look up its lines under "font" rather than under the
    // fixture's class name, which is why the tests store font lines with group u"font".
    font_skin->SetStyleGroup(u"font");
    // The widths 1, 2 and 3 let the tests tell which indexed lines were applied. For example,
    // ItemWidth(2) stays 3 until "Items[2].Width=30" is applied.
    for (int width : {1, 2, 3}) static_cast<TTestItem*>(items_->Add())->Width = width;
  }

  // The base Loaded runs first. The one apply call on the parent skin class also reaches its font
  // children, as the loading test further down relies on.
  void Loaded() override {
    TCustomControl::Loaded();
    skin->ApplySkinValues(true);
  }
  // With csLoading set, SetSkinClass only stores and registers the name, and the lines are applied
  // later by Loaded.
  void StartLoading() { SetState(csLoading, true); }

  TRdSkinClass* AllSkin() const { return skin.get(); }
  // Assigns into the owned skin class instead of swapping the pointer, so the fixture keeps
  // ownership of its own object.
  void SetAllSkin(TRdSkinClass* value) { skin->Assign(value); }
  TCollection* Items() const { return items_.get(); }
  void SetItems(TCollection* value) { items_->Assign(value); }
  // Casts without a check, so the index must be below Count(), which is 3 unless a skin line adds
  // items.
  int32_t ItemWidth(int32_t index) const { return static_cast<TTestItem*>(items_->Items(index))->Width; }

  double Ratio = 0;
  int32_t Tick = 0;
  String Caption;
  std::unique_ptr<TRdSkinClass> skin;
  std::unique_ptr<TRdSkinClass> font_skin;

 private:
  std::unique_ptr<TCollection> items_;
};

// Publishing the properties by name is what lets skin lines such as "Items[0].Width=10",
// "Color=clRed" or "Font.Color=clBlue" find their targets. It is also what lets CurrentValues
// write them back out.
RD_DEFINE_CLASS(TSkinFixture, RD_COLOR_PROPS(TSkinFixture, false), RD_FONT_PROPS(TSkinFixture),
                Prop(u"AllSkin", &TSkinFixture::AllSkin, &TSkinFixture::SetAllSkin),
                Prop(u"Items", &TSkinFixture::Items, &TSkinFixture::SetItems),
                Prop(u"Ratio", &TSkinFixture::Ratio, &TSkinFixture::Ratio),
                Prop(u"Tick", &TSkinFixture::Tick, &TSkinFixture::Tick).Default(0),
                Prop(u"Caption", &TSkinFixture::Caption, &TSkinFixture::Caption))

// A control with a picture, as an image control has.
class TPictureFixture : public TCustomControl {
  RD_CLASS(TPictureFixture, TCustomControl)
  explicit TPictureFixture(TComponent* owner)
      : TCustomControl(owner), skin(std::make_unique<TRdSkinClass>(this, nullptr, nullptr)) {}
  TPicture* Picture() const { return picture_.get(); }
  void SetPicture(TPicture* value) { picture_->Assign(value); }
  std::unique_ptr<TRdSkinClass> skin;

 private:
  // Created together with the fixture, so Picture() always returns an object, and SetPicture
  // assigns into it.
  std::unique_ptr<TPicture> picture_ = std::make_unique<TPicture>();
};

RD_DEFINE_CLASS(TPictureFixture, Prop(u"Picture", &TPictureFixture::Picture, &TPictureFixture::SetPicture))

namespace {

// Counts OnChange notifications once it is bound through TNotifyEvent::Bind.
struct ChangeCounter : TObject {
  void Changed(TObject*) { ++count; }
  int count = 0;
};

class SkinClassTest : public ::testing::Test {
 protected:
  // The flags record whether this test created the table and the registry, so the destructor frees
  // only what it made.
  SkinClassTest() {
    made_table_ = CreateSkinStyleTable();
    made_registry_ = CreateSkinClassRegistry();
    // The name "Fixture" appears in the section header CurrentValues writes when no skin class is
    // set, and in the designer's warnings.
    control.SetName(u"Fixture");
  }
  ~SkinClassTest() override {
    if (made_registry_) FreeSkinClassRegistry();
    if (made_table_) FreeSkinStyleTable();
  }
  // Stores the lines under the group, which defaults to the fixture's class name, and under the
  // skin class name.
  void Skin(const char16_t* skin_class, std::initializer_list<const char16_t*> lines,
            const char16_t* group = u"TSkinFixture") {
    TStringList list;
    for (const char16_t* line : lines) list.Add(line);
    SetSkinValues(group, skin_class, list);
  }

  bool made_table_ = false;
  bool made_registry_ = false;
  TSkinFixture control{nullptr};
};

TEST_F(SkinClassTest, LinesApplyExceptSkippedAndIgnoredOnes) {
  Skin(u"Toolbar", {u"class=TSkinFixture", u"parent=Other", u"SkinRcc=x", u"CLASS=y", u"Color=clRed",
                    u"Font.Color=clBlue", u"Items[2].Width=30", u"Items[0].Width=10", u"Tick=5", u"Items="});
  control.skin->IgnoreValues()->Add(u"Font.Color");
  control.skin->IgnoreValues()->Add(u"Items[2]");
  // Ignoring "Items" blocks the indexed path "Items[0].Width" as well, so width 0 stays 1.
  // "Items[2]" alone blocks only that entry.
  control.skin->IgnoreValues()->Add(u"Items");
  control.skin->SetSkinClass(u"Toolbar");
  EXPECT_EQ(control.Color(), clRed);
  EXPECT_EQ(control.Font().Color(), clWindowText);
  EXPECT_EQ(control.ItemWidth(2), 3);
  EXPECT_EQ(control.ItemWidth(0), 1);  // "Items" stops every indexed path
  EXPECT_EQ(control.Tick, 5);
  EXPECT_EQ(control.Items()->Count(), 3);
  EXPECT_EQ(control.skin->SkinValues()->Count(), 10);  // every line found, applied or not

  control.skin->IgnoreValues()->Clear();
  // After the ignore list is cleared, a fresh apply reaches the font and the indexed widths.
  control.skin->ApplySkinValues(false);
  EXPECT_EQ(control.Font().Color(), clBlue);
  EXPECT_EQ(control.ItemWidth(2), 30);
  EXPECT_EQ(control.ItemWidth(0), 10);
  EXPECT_EQ(control.Items()->Count(), 3);  // a collection is never cleared by an empty value
}

TEST_F(SkinClassTest, UnknownIdentStopsTheLinesAndRestoresTheState) {
  // The lines run in order, so "Tick=1" is applied, the bad identifier throws, and "Tick=2" is
  // never reached.
  Skin(u"Broken", {u"Tick=1", u"Font.Color=clNoSuch", u"Tick=2"});
  try {
    control.skin->SetSkinClass(u"Broken");
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Invalid Ident value: Font.Color=clNoSuch");
  }
  EXPECT_EQ(control.Tick, 1);
  // csUpdating is cleared even though the apply failed.
  EXPECT_FALSE(control.ComponentState().Contains(csUpdating));
  EXPECT_EQ(control.skin->SkinClass(), u"Broken");  // stored and registered all the same
  EXPECT_TRUE(control.skin->Registered());
}

TEST_F(SkinClassTest, FailingSkinClassesDoNotStopTheOthersAndTheFirstErrorComesLast) {
  // A second font child under the same parent, so that one failing child can be shown not to stop
  // another.
  TRdSkinClass second_child(&control.Font(), control.skin.get(), &control);
  second_child.SetStyleGroup(u"font");
  // "Tick=x" fails after "Tick=7" has been applied, so Tick stays 7.
  Skin(u"Parent", {u"Tick=7", u"Tick=x", u"Tick=8"});
  Skin(u"Bad", {u"Color=clNoSuch"}, u"font");
  Skin(u"Good", {u"Height=-20"}, u"font");
  control.StartLoading();  // names stored, nothing applied yet
  control.skin->SetSkinClass(u"Parent");
  control.font_skin->SetSkinClass(u"Bad");
  second_child.SetSkinClass(u"Good");
  try {
    // The parent, the failing child "Bad" and the child "Good" are all applied. The parent's error
    // is the one thrown, and it comes out only after the others have run.
    control.Loaded();
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Invalid Ident value: Tick=x");
  }
  EXPECT_EQ(control.Tick, 7);
  EXPECT_EQ(control.Font().Height(), -20);
}

TEST_F(SkinClassTest, SameNameAgainDoesNothingAndLoadingDefersTheApply) {
  Skin(u"Toolbar", {u"Tick=3"});
  ChangeCounter changes;
  control.skin->OnChange = TNotifyEvent::Bind<&ChangeCounter::Changed>(&changes);
  control.skin->SetSkinClass(u"Toolbar");
  EXPECT_EQ(changes.count, 1);
  control.Tick = 0;
  // The name compares case-insensitively, so "TOOLBAR" counts as the same name. The test expects
  // no change event and no reapply, so Tick stays 0.
  control.skin->SetSkinClass(u"TOOLBAR");
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(control.Tick, 0);

  TSkinFixture loading(nullptr);
  loading.StartLoading();
  loading.skin->SetSkinClass(u"Toolbar");
  EXPECT_EQ(loading.Tick, 0);
  EXPECT_TRUE(loading.skin->Registered());
  loading.Loaded();
  EXPECT_EQ(loading.Tick, 3);
}

TEST_F(SkinClassTest, DrawValuesClampAndTheScaleResizesFromTheUnscaledSize) {
  control.SetBounds(0, 0, 200, 100);
  TRdSkinClass& skin = *control.skin;
  ChangeCounter changes;
  skin.Draw()->OnChange = TNotifyEvent::Bind<&ChangeCounter::Changed>(&changes);
  // Index 0 is the alpha, clamped at 0. Indexes 2 and 3 are the background blur and the draw blur,
  // clamped at 100. Each of the first three calls changes a value and fires OnChange once.
  skin.SetDrawValue(0, -5);
  EXPECT_EQ(skin.DrawAlpha(), 0);
  skin.SetDrawValue(2, 300);
  skin.SetDrawValue(3, 300);
  EXPECT_EQ(skin.DrawBkgBlur(), 100);
  EXPECT_EQ(skin.Draw()->DrawBlur(), 100);
  EXPECT_EQ(changes.count, 3);
  skin.SetDrawValue(3, 100);  // unchanged: no notification
  EXPECT_EQ(changes.count, 3);

  // A scale of 150 turns the 200x100 control into 300x150. Setting 50 then returns it to its
  // unscaled 200x100 rather than halving it.
  skin.SetDrawValue(1, 150);
  EXPECT_EQ(control.Width(), 300);
  EXPECT_EQ(control.Height(), 150);
  skin.SetDrawValue(1, 50);
  EXPECT_EQ(control.Width(), 200);
  EXPECT_EQ(control.Height(), 100);
  skin.SetDrawValue(1, 100);
  // Going from 100 down to 50 leaves the size at 200, so no shrinking happens below 100.
  skin.SetDrawValue(1, 50);  // from 100 down: the size stays
  EXPECT_EQ(control.Width(), 200);
  // The scale is clamped to the range 1..2000.
  skin.SetDrawValue(1, 0);
  EXPECT_EQ(skin.DrawScale(), 1);
  skin.SetDrawValue(1, 5000);
  EXPECT_EQ(skin.DrawScale(), 2000);
}

TEST_F(SkinClassTest, AResizeWhileScaledBecomesTheUnscaledSize) {
  control.SetBounds(0, 0, 200, 100);
  TRdSkinClass& skin = *control.skin;
  skin.SetDrawValue(1, 150);
  // A resize made while the scale is 150 is read as a scaled size, so 450x300 divided by 1.5
  // becomes the unscaled 300x200 that scale 100 shows.
  control.SetBounds(0, 0, 450, 300);  // the program resizes the scaled control
  skin.SetDrawValue(1, 100);
  EXPECT_EQ(control.Width(), 300);
  EXPECT_EQ(control.Height(), 200);
  skin.SetDrawValue(1, 50);  // below 100 % the size stays...
  // At scale 50 the size is not scaled, so 100x60 is taken as the unscaled size, and scale 200
  // gives 200x120.
  control.SetBounds(0, 0, 100, 60);  // ...and a resize there is unscaled already
  skin.SetDrawValue(1, 200);
  EXPECT_EQ(control.Width(), 200);
  EXPECT_EQ(control.Height(), 120);
}

void HoldBitmap(TPicture& picture, int32_t size) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(size, size);
  // The picture takes ownership of the bitmap through release.
  picture.TakeGraphic(TGraphicPtr(bitmap.release()));
}

TEST_F(SkinClassTest, PictureDataReplacesOnlyPicturesThatCameFromTheSkin) {
  TPictureFixture source(nullptr);
  HoldBitmap(*source.Picture(), 1);
  // The source's CurrentValues are expected to hold three lines, the third being "Picture.Data",
  // and that line becomes the skin class "Pictured".
  const TStringListEx& written = source.skin->CurrentValues();
  ASSERT_EQ(written.Count(), 3);
  ASSERT_EQ(written.Names(2), u"Picture.Data");
  TStringList lines;
  lines.Add(written.Strings(2));
  SetSkinValues(u"TPictureFixture", u"Pictured", lines);

  TPictureFixture own(nullptr);  // a picture of its own stays...
  HoldBitmap(*own.Picture(), 2);
  // A picture the control loaded itself is kept when the skin class is set.
  own.skin->SetSkinClass(u"Pictured");
  EXPECT_EQ(own.Picture()->Graphic()->Width(), 2);
  own.skin->SetForceUseSkinPic(true);  // ...unless the skin's are forced
  EXPECT_EQ(own.Picture()->Graphic()->Width(), 1);

  TPictureFixture unmarked(nullptr);
  // A TRdgImage without the "SkinRcc" value counts as the control's own, so it is kept.
  unmarked.Picture()->TakeGraphic(TGraphicPtr(new TRdgImage));
  unmarked.skin->SetSkinClass(u"Pictured");
  EXPECT_TRUE(ObjectAs<TRdgImage>(unmarked.Picture()->Graphic()));

  TPictureFixture marked(nullptr);  // came from the skin: replaced
  auto rdg = std::make_unique<TRdgImage>();
  // The "SkinRcc" value marks the graphic as coming from a skin, so the skin's 1x1 bitmap replaces
  // it.
  rdg->Values().SetValue(u"SkinRcc", u"classic");
  marked.Picture()->TakeGraphic(TGraphicPtr(rdg.release()));
  marked.skin->SetSkinClass(u"Pictured");
  ASSERT_TRUE(ObjectAs<TBitmap>(marked.Picture()->Graphic()));
  EXPECT_EQ(marked.Picture()->Graphic()->Width(), 1);
}

TEST_F(SkinClassTest, CurrentValuesDescribeTheOwner) {
  Skin(u"Toolbar", {u"Color=clRed", u"Tick=4", u"Ratio=1.5", u"Items[1].Width=20", u"Caption='left out'"});
  control.skin->SetSkinClass(u"Toolbar");
  // The expected text is a section header, the class line, and then the properties in name order.
  // It includes the widths the skin left unchanged, Ratio with 18 decimals, and no Caption line.
  EXPECT_EQ(StringToUtf8(control.skin->CurrentValues().Text()),
            "[Toolbar]\r\n"
            "class=TSkinFixture\r\n"
            "Color=clRed\r\n"
            "Items[0].Width=1\r\n"
            "Items[1].Width=20\r\n"
            "Items[2].Width=3\r\n"
            "Ratio=1.500000000000000000\r\n"
            "Tick=4\r\n");
  // Without a skin class name the section is the component's name, and a
  // skin class whose owner is no control names it after the class.
  control.skin->SetSkinClass(u"");
  EXPECT_EQ(control.skin->CurrentValues().Strings(0), u"[Fixture]");
  TTestFont plain;
  TRdSkinClass plain_skin(&plain, nullptr, nullptr);
  // The owner TTestFont gives the header "[TestFont]".
  EXPECT_EQ(plain_skin.CurrentValues().Strings(0), u"[TestFont]");
}

TEST_F(SkinClassTest, NumbersReadWithAPointWhateverTheLocale) {
  const TFormatSettings saved = FormatSettings;
  // Even with a comma as the decimal separator, "1.5" is expected to read as 1.5. The saved
  // settings are restored afterwards, since EXPECT does not end the test.
  FormatSettings.DecimalSeparator = u',';
  Skin(u"Toolbar", {u"Ratio=1.5"});
  control.skin->SetSkinClass(u"Toolbar");
  EXPECT_EQ(control.Ratio, 1.5);
  FormatSettings = saved;
}

TEST_F(SkinClassTest, TheRegistryRemovesByIdentity) {
  auto first = std::make_unique<TRdSkinClass>(&control, nullptr, nullptr);
  TRdSkinClass second(&control, nullptr, nullptr);
  TRdSkinClass third(&control, nullptr, nullptr);
  first->SetSkinClass(u"A");
  second.SetSkinClass(u"B");
  third.SetSkinClass(u"C");
  // Destroying the first object unregisters it and moves the others down one position.
  first.reset();          // the others' positions move down
  third.SetSkinClass(u"");  // must remove the third, not whatever stands at its old position
  EXPECT_EQ(RegisteredSkinClasses(), std::vector<TRdSkinClass*>{&second});
}

TEST_F(SkinClassTest, ANewSkinReachesEveryRegisteredSkinClass) {
  TSkinFixture second(nullptr);
  Skin(u"Toolbar", {u"Tick=1"});
  control.skin->SetSkinClass(u"Toolbar");
  // The lowercase name matches the stored "Toolbar".
  second.skin->SetSkinClass(u"toolbar");
  std::vector<TSkinSection> skin(2);
  skin[0] = {u"TSkinFixture", u"Toolbar", {u"Tick=2", u"Ratio=x"}};
  skin[1] = {u"font", u"Unused", {u"Height=-9"}};
  // ReplaceSkinValues swaps in the whole table, and ReapplySkinClasses then applies the new lines
  // to every registered skin class.
  ASSERT_TRUE(ReplaceSkinValues(skin));
  ReapplySkinClasses();
  EXPECT_EQ(control.Tick, 2);
  EXPECT_EQ(second.Tick, 2);

  // One that fails does not keep the others from the new skin.
  skin.resize(1);
  // "Tick=bad" throws for each control after "Tick=3", yet both controls still receive Tick 3.
  skin[0].Lines = {u"Tick=3", u"Tick=bad", u"Ratio=3"};
  ASSERT_TRUE(ReplaceSkinValues(skin));
  EXPECT_THROW(ReapplySkinClasses(), EReadError);
  EXPECT_EQ(control.Tick, 3);
  EXPECT_EQ(second.Tick, 3);
}

TEST_F(SkinClassTest, MissingPropertyWarnsTheDesignerOncePerSkin) {
  control.SetDesigning(true);
  // Lines starting with "#" or "/" raise no warning, so only the two missing paths produce message
  // boxes.
  Skin(u"Toolbar", {u"NoSuch=1", u"#comment=1", u"/note=1", u"Font.NoSuch.Size=1"});
  MessageBoxRecorder boxes({IDOK, IDCANCEL});
  control.skin->SetSkinClass(u"Toolbar");
  ASSERT_EQ(boxes.requests.size(), 2u);
  EXPECT_EQ(boxes.requests[0].text, u"Property Fixture.NoSuch does not exist");
  EXPECT_EQ(boxes.requests[0].defaultButton, UINT{MB_DEFBUTTON2});
  EXPECT_EQ(boxes.requests[1].text, u"Property Fixture.Font.NoSuch.Size does not exist");
  EXPECT_EQ(boxes.requests[1].defaultButton, UINT{MB_DEFBUTTON1});
  // Applying the same skin again shows no further boxes.
  control.skin->ApplySkinValues(false);  // ignored for this skin
  EXPECT_EQ(boxes.requests.size(), 2u);
  boxes.answers = {IDCANCEL};
  // Storing new lines changes the table, so the next apply warns again.
  Skin(u"Other", {u"NoSuch=1"});  // the table changed: a new skin warns again
  control.skin->ApplySkinValues(false);
  EXPECT_EQ(boxes.requests.size(), 3u);
}

}  // namespace
