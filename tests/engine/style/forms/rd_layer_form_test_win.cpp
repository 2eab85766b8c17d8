// The layered form: its window's styles, the layer image it pushes (seen
// through a composition recorder), the blend-only change of its alpha and
// one push per invalidated child.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/engine_startup.h"
#include "engine/style/controls/rd_panel_win.h"
#include "engine/style/forms/rd_layer_form_win.h"
#include "engine/style/skin/skin_class_win.h"
#include "support/composition_recorder.h"
#include "support/real_windows_win.h"

namespace {

class LayerForm : public testing::Test {
 protected:
  // The engine is started once for the whole suite, before any fixture member below is built, and
  // stopped after the last test.
  static void SetUpTestSuite() { ASSERT_TRUE(StartEngine()); }
  static void TearDownTestSuite() { StopEngine(); }

  void SetUp() override {
    // Each test gets a fresh form sized 120 by 80, the size the push checks below expect.
    form_.reset(new TRdLayerForm(nullptr, TCreateNew{}));
    form_->SetBounds(60, 60, 120, 80);
  }

  // The last push that carried an image.
  const TLayeredPush* LastImage() const {
    // Walks the pushes from the newest back, because blend-only pushes carry no pixels and must be
    // skipped.
    for (auto it = recorder_.pushes.rbegin(); it != recorder_.pushes.rend(); ++it) {
      if (!it->Pixels.empty()) return &*it;
    }
    return nullptr;
  }

  TCompositionRecorder recorder_{false};
  // Declared after the recorder and before the form, so members are destroyed in reverse order:
  // the form goes first while the recorder is still in force, and the recorder outlives the
  // composition that refers to it.
  ScopedComposition in_force_{recorder_};
  std::unique_ptr<TRdLayerForm, TFreeObject> form_;
};

TEST_F(LayerForm, IsALayeredPopupWithoutCaptionWhateverItsBorderStyle) {
  for (TFormBorderStyle style : {bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin}) {
    form_->SetBorderStyle(style);
    form_->HandleNeeded();
    // The second round checks the styles again after RecreateWnd, so they must survive a recreated
    // window, not only the first one.
    for (int round = 0; round < 2; ++round) {
      const LONG window_style = GetWindowLongW(form_->Handle(), GWL_STYLE);
      const LONG ex_style = GetWindowLongW(form_->Handle(), GWL_EXSTYLE);
      EXPECT_TRUE(window_style & WS_POPUP) << style;
      EXPECT_FALSE(window_style & (WS_CAPTION | WS_THICKFRAME)) << style;
      EXPECT_TRUE(ex_style & WS_EX_LAYERED) << style << " round " << round;
      RECT window{}, client{};
      GetWindowRect(form_->Handle(), &window);
      GetClientRect(form_->Handle(), &client);
      // The client width equals the whole window width only when there is no border or caption
      // around the client area.
      EXPECT_EQ(client.right, window.right - window.left) << "no non-client area";
      form_->RecreateWnd();
    }
  }
}

TEST_F(LayerForm, AClearFormPushesZerosAndATranslucentPanelShowsPremultiplied) {
  auto* panel = new TRdPanel(form_.get());
  panel->SetParent(form_.get());
  panel->SetBounds(20, 10, 40, 30);
  panel->SetColor(TColor(0x80FF0000));  // blue at alpha 128
  form_->Show();
  PumpMessages();
  const TLayeredPush* push = LastImage();
  ASSERT_NE(push, nullptr);
  EXPECT_EQ(push->Size.cx, 120);
  EXPECT_EQ(push->Size.cy, 80);
  EXPECT_EQ(push->Flags, DWORD{ULW_ALPHA});
  // Pixels are row-major with Size.cx per row, so (30, 20) is index 20 * 120 + 30.
  auto at = [&](int x, int y) { return push->Pixels[size_t(y) * push->Size.cx + x]; };
  EXPECT_EQ(at(5, 5), 0u) << "clNone: nothing";
  EXPECT_EQ(at(100, 70), 0u);
  const uint32_t inside = at(30, 20);
  // Half blue premultiplied by alpha 128 gives alpha byte 128, blue byte 255 * 128 / 255 = 128,
  // and red and green 0; the tolerance of 2 allows for rounding.
  EXPECT_NEAR(int(inside >> 24), 128, 2) << std::hex << inside;
  EXPECT_NEAR(int(inside & 0xFF), 128, 2) << "premultiplied blue " << std::hex << inside;
  EXPECT_EQ(inside & 0xFFFF00, 0u) << std::hex << inside;
}

TEST_F(LayerForm, AlphaBlendValueChangesOnlyTheBlend) {
  form_->Show();
  PumpMessages();
  // Drops the pushes from showing, so only what the alpha change causes is counted.
  recorder_.pushes.clear();
  form_->SetAlphaBlendValue(128);
  ASSERT_EQ(recorder_.pushes.size(), 1u);
  EXPECT_TRUE(recorder_.pushes[0].Pixels.empty()) << "no new image";
  EXPECT_EQ(recorder_.pushes[0].Blend.SourceConstantAlpha, 128);
  EXPECT_EQ(form_->AlphaBlendValue(), 128);
  // Setting the same value again must not push at all, so the count stays at one.
  form_->SetAlphaBlendValue(128);
  EXPECT_EQ(recorder_.pushes.size(), 1u);
}

TEST_F(LayerForm, AnInvalidatedChildLeadsToOneFullPush) {
  auto* panel = new TRdPanel(form_.get());
  panel->SetParent(form_.get());
  panel->SetBounds(20, 10, 40, 30);
  panel->SetColor(clRed);
  form_->Show();
  PumpMessages();
  recorder_.pushes.clear();
  panel->SetColor(clLime);
  PumpMessages();
  ASSERT_EQ(recorder_.pushes.size(), 1u);
  const TLayeredPush& push = recorder_.pushes[0];
  ASSERT_EQ(push.Size.cx, 120);
  // Row 20, column 30 lies inside the panel's 20..60 by 10..40; lime fully opaque reads 0xFF00FF00
  // as alpha, red, green, blue bytes.
  EXPECT_EQ(push.Pixels[size_t(20) * 120 + 30], 0xFF00FF00u);
}

// A panel that blurs what lies behind it takes that from the layer being
// composed: the translucent sibling beneath, with its alpha (a clear form
// adds nothing opaque).
TEST_F(LayerForm, ABlurredBackgroundIsTakenFromTheLayerWithItsAlpha) {
  auto* below = new TRdPanel(form_.get());
  below->SetParent(form_.get());
  below->SetBounds(0, 0, 120, 80);
  below->SetColor(TColor(0x800000FF));  // red at alpha 128
  auto* blurring = new TRdPanel(form_.get());
  blurring->SetParent(form_.get());
  blurring->SetBounds(20, 10, 60, 50);
  blurring->SetColor(clNone);
  blurring->AllSkin()->SetDrawValue(2, 3);
  for (int round = 0; round < 2; ++round) {  // captured, then re-used
    recorder_.pushes.clear();
    // In the second round only the blurring panel is repainted, so its result must come from the
    // background it captured in the first round.
    if (round == 1) blurring->Invalidate();
    form_->Show();
    PumpMessages();
    const TLayeredPush* push = LastImage();
    ASSERT_NE(push, nullptr) << round;
    // (50, 35) lies inside the blurring panel and over the half-red panel; premultiplied, that
    // gives alpha 128 and red 128 with green and blue 0.
    const uint32_t inside = push->Pixels[size_t(35) * 120 + 50];
    EXPECT_NEAR(int(inside >> 24), 128, 2) << round << " " << std::hex << inside;
    EXPECT_NEAR(int((inside >> 16) & 0xFF), 128, 2) << round << " " << std::hex << inside;
    EXPECT_EQ(inside & 0xFFFF, 0u) << round << " " << std::hex << inside;
  }
}

TEST_F(LayerForm, PushesTheWindowsSizeAfterAResizeWithoutAWindow) {
  form_->SetBounds(60, 60, 150, 90);
  form_->Show();
  PumpMessages();
  const TLayeredPush* push = LastImage();
  ASSERT_NE(push, nullptr);
  EXPECT_EQ(push->Size.cx, 150);
  EXPECT_EQ(push->Size.cy, 90);
  RECT window{};
  GetWindowRect(form_->Handle(), &window);
  EXPECT_EQ(window.right - window.left, 150) << "the push does not resize the window";
  recorder_.pushes.clear();
  // With a zero size, UpdateLayer must push nothing, not even a blend-only update.
  form_->SetBounds(60, 60, 0, 0);
  form_->UpdateLayer();
  EXPECT_TRUE(recorder_.pushes.empty()) << "an empty window gets no layer";
}

// Every message the window gets until it is gone either finds the skin
// class alive or no longer reaches the layered form's handling (which
// reads the skin class for it). The probe hides its window while it is
// being destroyed, as a derived form may.
struct TSkinAtDestroy {
  // Static state, because a window procedure has no object of its own to keep it in.
  static inline WNDPROC previous = nullptr;
  static inline TRdSkinClass* skin = nullptr;
  static inline int handled_after_free = 0, hides = 0;

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    const std::vector<TRdSkinClass*> alive = RegisteredSkinClasses();
    // The skin counts as freed once it is no longer among the registered skin classes.
    const bool freed = std::find(alive.begin(), alive.end(), skin) == alive.end();
    // A message counts as a fault only if the skin is gone and the window still resolves to a
    // layered form that would read it.
    if (freed && ObjectAs<TRdLayerForm>(FindControl(window))) ++handled_after_free;
    // WM_WINDOWPOSCHANGED is taken as proof that the destructor's hide actually reached the
    // window.
    if (message == WM_WINDOWPOSCHANGED) ++hides;
    // Every message is passed on, so the form behaves exactly as it would without the probe.
    return CallWindowProcW(previous, window, message, w, l);
  }
};

class THidingAtDestroyForm : public TRdLayerForm {
 public:
  using TRdLayerForm::TRdLayerForm;
  ~THidingAtDestroyForm() override {
    // Hides the window from the derived destructor, while the skin class may already be on its way
    // out.
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
  }
};

TEST_F(LayerForm, NoMessageReachesItsSkinHandlingAfterTheSkinClassIsFreed) {
  std::unique_ptr<THidingAtDestroyForm, TFreeObject> form(new THidingAtDestroyForm(nullptr, TCreateNew{}));
  form->SetBounds(60, 60, 120, 80);
  form->AllSkin()->SetSkinClass(u"LayerFormProbe");
  form->Show();
  PumpMessages();
  // Recorded only after showing, once the form's skin class is registered.
  TSkinAtDestroy::skin = form->AllSkin();
  TSkinAtDestroy::handled_after_free = TSkinAtDestroy::hides = 0;
  const std::vector<TRdSkinClass*> before = RegisteredSkinClasses();
  ASSERT_NE(std::find(before.begin(), before.end(), TSkinAtDestroy::skin), before.end());
  // The probe is installed as the window procedure after painting, so it sees only the messages of
  // the destruction that follows.
  TSkinAtDestroy::previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(form->Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TSkinAtDestroy::Proc)));
  // Destroys the form; every message sent during the destruction passes through the probe.
  form.reset();
  EXPECT_GT(TSkinAtDestroy::hides, 0) << "the probe's hide reached the window";
  EXPECT_EQ(TSkinAtDestroy::handled_after_free, 0);
  const std::vector<TRdSkinClass*> after = RegisteredSkinClasses();
  EXPECT_EQ(std::find(after.begin(), after.end(), TSkinAtDestroy::skin), after.end()) << "freed with the form";
}

}  // namespace
