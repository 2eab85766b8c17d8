// The skinned windowed controls and the paint interception: what a
// translucent panel captures behind it, when it captures again, what the
// platform's invalidation is given, the gradient, hit testing, the scale,
// buffered painting with composition, and painting that must not fail.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine_startup.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/style/controls/rd_custom_control_win.h"
#include "engine/style/controls/rd_panel_win.h"
#include "engine/style/paint/invalidate_window_win.h"
#include "engine/style/patching/import_patch_win.h"
#include "rtl/objtext.h"
#include "rtl/streams.h"
#include "rtl/wide_string.h"
#include "rtl/writer.h"
#include "support/composition_recorder.h"
#include "support/dib_surface.h"
#include "support/failing_allocation.h"
#include "support/folders_and_processes.h"
#include "support/real_windows_win.h"
#include "vcl/forms.h"
#include "vcl/label.h"
#include "vcl/std_controls.h"
#include "vcl/win_geometry.h"

namespace {

// TColor keeps red in the low byte, so 0x80FF0000 is blue with alpha 128 in the high byte; the
// kXxx constants are 0xRRGGBB.
constexpr TColor kHalfBlue = TColor(0x80FF0000);  // blue at alpha 128
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// What the platform's InvalidateRect was given through the program's import.
struct TPlatformCall {
  HWND Window;
  BOOL Erase;
};
// Filled by RecordingInvalidateRect and cleared by each test before the calls it checks.
std::vector<TPlatformCall> g_platform_calls;
// The real user32 InvalidateRect, looked up before patching so it can still be reached afterwards.
void* g_platform_invalidate = nullptr;

BOOL WINAPI RecordingInvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  // Records the call, then forwards it unchanged, so windows are still invalidated as they would
  // be without the recorder.
  g_platform_calls.push_back({window, erase});
  return reinterpret_cast<decltype(&::InvalidateRect)>(g_platform_invalidate)(window, rect, erase);
}

// 0xRRGGBB of a captured background pixel (the panel's coordinates).
uint32_t BackgroundRgb(const TRdPanel& panel, int x, int y) {
  const uint8_t* row = panel.AllSkin()->Background()->GetPixelLine(y);
  // Four bytes per pixel, stored blue, green, red, so p[2] is red and p[0] is blue.
  const uint8_t* p = row + x * 4;
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

bool Near(uint32_t rgb, uint32_t expected, int tolerance = 3) {
  // Compares each of the three colour bytes on its own; a single channel off by more than the
  // tolerance fails the whole match.
  for (int shift : {0, 8, 16}) {
    if (std::abs(int((rgb >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

// A windowless block of one colour, opaque or not.
class TBlock : public TGraphicControl {
  RD_CLASS(TBlock, TGraphicControl)
  TBlock(TWinControl* parent, TColor fill, TRect bounds, bool opaque) : TGraphicControl(parent), fill(fill) {
    // With csOpaque the block fully hides what lies under it, so the panel's background capture
    // can skip painting that.
    if (opaque) SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
    SetBoundsRect(bounds);
    SetParent(parent);
  }
  TColor fill;
  // Counts calls to Paint, so tests can tell whether the block was drawn into a captured
  // background.
  int paints = 0;

 protected:
  void Paint() override {
    ++paints;
    Canvas().Brush().SetColor(fill);
    Canvas().FillRect(ClientRect());
  }
};
RD_DEFINE_CLASS(TBlock)

class SkinnedPaint : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The platform's function behind a recorder in the program's import,
    // so that the engine's redirection passes its calls on to it.
    g_platform_invalidate = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "InvalidateRect"));
    TImportPatch patch{"InvalidateRect", reinterpret_cast<void*>(&RecordingInvalidateRect), nullptr};
    // The recorder goes into the program's import before the engine starts; exactly one patched
    // entry is required.
    ASSERT_EQ(PatchImports(nullptr, "user32.dll", {&patch, 1}), 1);
    ASSERT_TRUE(StartEngine());
    // One form for all: showing and hiding a top-level window is slow here.
    form_ = new TForm(nullptr, TCreateNew{});
    form_->SetBorderStyle(bsNone);
    form_->SetColor(clWhite);
  }
  static void TearDownTestSuite() {
    delete form_;
    form_ = nullptr;
    StopEngine();
    // Puts the real function back into the import, after the engine is stopped.
    TImportPatch patch{"InvalidateRect", g_platform_invalidate, nullptr};
    PatchImports(nullptr, "user32.dll", {&patch, 1});
  }

  void SetUp() override { form_->SetBounds(40, 40, 320, 240); }
  void TearDown() override {
    while (form_->ComponentCount() > 0) delete form_->Components(form_->ComponentCount() - 1);
    // Lets messages queued by the destroyed controls drain before the next test begins.
    PumpMessages();
  }

  TRdPanel* Panel(TRect bounds, TColor color) {
    auto* panel = new TRdPanel(form_);
    panel->SetBoundsRect(bounds);
    panel->SetColor(color);
    panel->SetParent(form_);
    return panel;
  }

  // Shows the form and lets every window paint.
  void ShowAndPaint() {
    form_->Show();
    PumpMessages();
    UpdateWindow(form_->Handle());
    // RDW_UPDATENOW with RDW_ALLCHILDREN paints every pending child window now, so the captures
    // are done before the checks run.
    RedrawWindow(form_->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
  }

  static TForm* form_;
};

TForm* SkinnedPaint::form_ = nullptr;

// ---- What a translucent panel shows behind it

TEST_F(SkinnedPaint, ATranslucentPanelShowsWhatLiesBeneathButNoPushButton) {
  auto* label = new TLabel(form_);
  label->SetAutoSize(false);
  label->SetTransparent(false);
  label->SetColor(clRed);
  label->SetBoundsRect(Rect(30, 20, 50, 40));
  label->SetParent(form_);
  auto* button = new TButton(form_);
  button->SetBoundsRect(Rect(70, 20, 100, 40));
  button->SetParent(form_);
  TRdPanel* panel = Panel(Rect(10, 10, 110, 70), kHalfBlue);
  ShowAndPaint();

  // A non-zero stamp shows that a background was captured at all.
  ASSERT_NE(panel->AllSkin()->BackgroundStamp, 0u);
  EXPECT_EQ(BackgroundRgb(*panel, 25, 15), kRed) << "the label beneath";
  EXPECT_EQ(BackgroundRgb(*panel, 5, 5), kWhite) << "the form";
  // Panel x 75 is form x 85, inside the button at 70..100, yet white shows there.
  EXPECT_EQ(BackgroundRgb(*panel, 75, 15), kWhite) << "a push button is never taken into a background";

  DibSurface shown(100, 60);
  CaptureWindow(*panel, shown);
  // Blue at alpha 128 over red gives red 255 * 127 / 255 = 0x7F and blue 0x80; over white it gives
  // 0x7F7FFF.
  EXPECT_TRUE(Near(shown.Rgb(25, 15), 0x7F0080)) << std::hex << shown.Rgb(25, 15);
  EXPECT_TRUE(Near(shown.Rgb(5, 5), 0x7F7FFF)) << std::hex << shown.Rgb(5, 5);
}

TEST_F(SkinnedPaint, AnOpaqueSiblingCoveringTheAreaHidesWhatLiesBelowIt) {
  auto* hidden = new TBlock(form_, clRed, Rect(30, 20, 50, 40), true);
  // The cover spans 5..115 by 5..75 and so contains the whole panel at 10..110 by 10..70, and the
  // red block under it need not be painted.
  auto* cover = new TBlock(form_, clLime, Rect(5, 5, 115, 75), true);
  // Not covering all of the panel: what lies below it still shows.
  auto* partial = new TBlock(form_, clLime, Rect(200, 5, 230, 75), true);
  auto* below_partial = new TBlock(form_, clRed, Rect(190, 20, 210, 40), true);
  new TBlock(form_, clBlue, Rect(215, 20, 225, 30), false);
  TRdPanel* panel = Panel(Rect(10, 10, 110, 70), kHalfBlue);
  TRdPanel* second = Panel(Rect(180, 10, 240, 70), kHalfBlue);
  ShowAndPaint();

  EXPECT_EQ(BackgroundRgb(*panel, 25, 15), kGreen);
  EXPECT_EQ(hidden->paints, 0) << "never painted into the background";
  EXPECT_GT(cover->paints, 0);
  // Panel (12, 15) is form (192, 25): left of the partial cover at 200, so the red block below it
  // shows.
  EXPECT_EQ(BackgroundRgb(*second, 12, 15), kRed);
  EXPECT_EQ(BackgroundRgb(*second, 25, 5), kGreen);
  // Panel (37, 15) is form (217, 25), inside the blue block; being later in the list, it is drawn
  // over the lime.
  EXPECT_EQ(BackgroundRgb(*second, 37, 15), kBlue);
  EXPECT_GT(below_partial->paints, 0);
  (void)partial;
}

TEST_F(SkinnedPaint, InvalidatingWhatLiesBeneathCapturesTheBackgroundAgain) {
  auto* beneath = new TBlock(form_, clRed, Rect(30, 20, 50, 40), false);
  TRdPanel* panel = Panel(Rect(10, 10, 110, 70), kHalfBlue);
  ShowAndPaint();
  ASSERT_EQ(BackgroundRgb(*panel, 25, 15), kRed);

  beneath->fill = clLime;
  beneath->Invalidate();
  // Invalidating what lies beneath clears the panel's stamp and records a dirty area at once,
  // before any paint.
  EXPECT_EQ(panel->AllSkin()->BackgroundStamp, 0u);
  EXPECT_FALSE(panel->AllSkin()->DirtyRect.IsEmpty());
  ShowAndPaint();
  EXPECT_EQ(BackgroundRgb(*panel, 25, 15), kGreen);

  // A panel that the area does not reach keeps its background.
  TRdPanel* apart = Panel(Rect(200, 100, 260, 160), kHalfBlue);
  ShowAndPaint();
  const uint32_t stamp = apart->AllSkin()->BackgroundStamp;
  ASSERT_NE(stamp, 0u);
  beneath->Invalidate();
  // beneath sits at 30..50 by 20..40, outside this panel at 200..260 by 100..160, so the stamp
  // stays the same.
  EXPECT_EQ(apart->AllSkin()->BackgroundStamp, stamp);
}

// A skinned custom control drawing one colour, at the skin's alpha.
class TFilledControl : public TRdCustomControl {
  RD_CLASS(TFilledControl, TRdCustomControl)
  explicit TFilledControl(TComponent* owner) : TRdCustomControl(owner) {}
  int paints = 0;

 protected:
  void Paint() override {
    ++paints;
    Canvas().Brush().SetColor(clBlue);
    Canvas().FillRect(ClientRect());
  }
};
RD_DEFINE_CLASS(TFilledControl)

TEST_F(SkinnedPaint, ACustomControlAtAlpha128IsComposedOverWhatLiesBehindAndPaintsOnce) {
  new TBlock(form_, clRed, Rect(30, 20, 50, 40), false);
  auto* control = new TFilledControl(form_);
  control->SetBoundsRect(Rect(10, 10, 110, 70));
  control->SetParent(form_);
  // Sets the skin's value 0 to 128, the alpha named in the test.
  control->AllSkin()->SetDrawValue(0, 128);
  ShowAndPaint();
  DibSurface shown(100, 60);
  CaptureWindow(*control, shown);
  EXPECT_TRUE(Near(shown.Rgb(25, 15), 0x7F0080)) << std::hex << shown.Rgb(25, 15);
  EXPECT_TRUE(Near(shown.Rgb(5, 5), 0x7F7FFF)) << std::hex << shown.Rgb(5, 5);
  // A repaint the control did not ask for composes its buffer again.
  const int paints = control->paints;
  // Invalidates through the platform alone, so the engine does not know of the repaint.
  PlatformInvalidateRect(control->Handle(), nullptr, false);
  UpdateWindow(control->Handle());
  // No new Paint call: the repaint is served by composing the kept buffer again.
  EXPECT_EQ(control->paints, paints);
  CaptureWindow(*control, shown);
  EXPECT_TRUE(Near(shown.Rgb(25, 15), 0x7F0080)) << std::hex << shown.Rgb(25, 15);
}

// ---- The platform's invalidation

TEST_F(SkinnedPaint, ABlurWidensAnInvalidatedAreaByTwoMorePixelsThanItsPasses) {
  TRdPanel* panel = Panel(Rect(10, 10, 110, 70), clRed);
  panel->AllSkin()->SetDrawValue(3, 4);
  ShowAndPaint();
  // With SetDrawValue(3, 4) the area is widened by 4 + 2 = 6 on each side: 20..30 becomes 14..36.
  const RECT asked{20, 20, 30, 30};
  InvalidateRect(panel->Handle(), &asked, FALSE);
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(panel->Handle(), &update, FALSE));
  EXPECT_EQ(FromWinRect(update), Rect(14, 14, 36, 36));
  // The widened area also clears the paint stamp and becomes the skin's dirty rectangle.
  EXPECT_EQ(panel->AllSkin()->PaintStamp, 0u);
  EXPECT_EQ(panel->AllSkin()->DirtyRect, Rect(14, 14, 36, 36));
}

TEST_F(SkinnedPaint, ThePlatformSeesOnlyEraseZeroOrOne) {
  TRdPanel* panel = Panel(Rect(10, 10, 110, 70), kHalfBlue);
  auto* edit = new TEdit(form_);
  edit->SetBoundsRect(Rect(20, 20, 60, 40));
  edit->SetParent(form_);
  // Later in the list and over the edit: told of changes beneath it.
  TRdPanel* above = Panel(Rect(0, 0, 100, 100), kHalfBlue);
  ShowAndPaint();
  struct TCall {
    int32_t erase;
    bool engine_entry;  // the engine's own function rather than the import
    int expected;       // what the window itself is invalidated with; -1: not at all
  };
  // Plain values reach the platform as 0 or 1 (every non-zero value becomes 1); the kInvalidate
  // codes never invalidate the window itself, whether they come through the import or through the
  // engine's own entry.
  const TCall calls[] = {{0, false, 0},
                         {1, false, 1},
                         {-1, false, 1},
                         {7, false, 1},
                         {kInvalidateMoving, false, -1},
                         {kInvalidateNoChildren, false, -1},
                         {kInvalidateGrowing, false, -1},
                         {kInvalidateShowHide, false, -1},
                         {kInvalidateMoving, true, -1},
                         {kInvalidateShowHide, true, -1},
                         {-1, true, 1}};
  const RECT moving{kInvalidateMoving, kInvalidateMoving, kInvalidateMoving, kInvalidateMoving};
  for (HWND window : {panel->Handle(), edit->Handle(), form_->Handle()}) {
    for (const TCall& call : calls) {
      g_platform_calls.clear();
      if (call.engine_entry) {
        InvalidateWindowArea(window, nullptr, call.erase);
      } else {
        InvalidateRect(window, nullptr, call.erase);
      }
      // -1 stands for "the window itself was not invalidated"; the last matching call is kept.
      int own = -1;
      for (const TPlatformCall& seen : g_platform_calls) {
        EXPECT_TRUE(seen.Erase == 0 || seen.Erase == 1) << call.erase << " gave " << seen.Erase;
        if (seen.Window == window) own = seen.Erase;
      }
      EXPECT_EQ(own, call.expected) << call.erase << (call.engine_entry ? " (engine)" : "");
    }
    g_platform_calls.clear();
    // A rectangle with every field set to kInvalidateMoving is treated like the code, so the
    // window is not invalidated either.
    InvalidateRect(window, &moving, TRUE);
    for (const TPlatformCall& seen : g_platform_calls) EXPECT_NE(seen.Window, window) << "the all-moving rectangle";
  }
  // The codes still refresh what shows the area behind it.
  above->AllSkin()->BackgroundStamp = 1;
  InvalidateRect(edit->Handle(), nullptr, kInvalidateMoving);
  EXPECT_EQ(above->AllSkin()->BackgroundStamp, 0u);
}

TEST_F(SkinnedPaint, MovingAFrameworkWindowBeneathCapturesTheBackgroundAgain) {
  auto* edit = new TEdit(form_);
  edit->SetBoundsRect(Rect(20, 20, 80, 40));
  edit->SetParent(form_);
  TRdPanel* panel = Panel(Rect(10, 10, 110, 70), kHalfBlue);
  ShowAndPaint();
  ASSERT_NE(panel->AllSkin()->BackgroundStamp, 0u);
  edit->SetBounds(25, 20, 60, 20);
  // Moving the edit, a framework window below the panel, clears the panel's stamp at once.
  EXPECT_EQ(panel->AllSkin()->BackgroundStamp, 0u);
}

// ---- What a paint covers

// Fills the panel in OnPaint with a colour that changes without telling
// the panel, so that only what is painted again shows the new one.
struct TFiller : TObject {
  TFiller(TColor c, TRdPanel* p) : color(c), panel(p) {}
  TColor color;
  TRdPanel* panel;
  void Paint(TObject*) {
    panel->Canvas().Brush().SetColor(color);
    panel->Canvas().FillRect(panel->ClientRect());
  }
};

TEST_F(SkinnedPaint, BothTheExposedAreaAndTheDirtyRectangleArePaintedAgain) {
  TRdPanel* panel = Panel(Rect(10, 10, 110, 70), clWhite);
  TFiller filler{clRed, panel};
  panel->OnPaint = TNotifyEvent::Bind<&TFiller::Paint>(&filler);
  ShowAndPaint();
  DibSurface before(100, 60);
  CaptureWindow(*panel, before);
  ASSERT_EQ(before.Rgb(55, 35), kRed);

  filler.color = clLime;
  // A dirty rectangle and a zero stamp are set by hand, as if the engine had recorded a change
  // there.
  panel->AllSkin()->DirtyRect = Rect(0, 0, 10, 10);
  panel->AllSkin()->PaintStamp = 0;
  // The system's own invalidation (an exposed area), unknown to the engine.
  const RECT exposed{50, 30, 60, 40};
  // Calls the real function directly, going round the engine's redirection.
  reinterpret_cast<decltype(&::InvalidateRect)>(g_platform_invalidate)(panel->Handle(), &exposed, FALSE);
  UpdateWindow(panel->Handle());

  DibSurface after(100, 60);
  CaptureWindow(*panel, after);
  EXPECT_EQ(after.Rgb(55, 35), kGreen) << "the exposed area";
  EXPECT_EQ(after.Rgb(5, 5), kGreen) << "the dirty rectangle";
  // (90, 50) is in neither area, so it keeps the old red, showing that the paint is limited to
  // exposed plus dirty.
  EXPECT_EQ(after.Rgb(90, 50), kRed) << "nothing else";
}

// A composed desktop whose buffered paints report the alpha they end with.
class TAlphaAtEnd : public TCompositionRecorder {
 public:
  int buffered_paints = 0;
  // Starts at 256, above any byte, so any pixel read lowers it.
  int lowest_alpha = 256;
  HPAINTBUFFER BeginBufferedPaint(HDC target, const RECT& area, BP_BUFFERFORMAT format, const BP_PAINTPARAMS* params,
                                  HDC& buffer_dc) override {
    ++buffered_paints;
    return TCompositionRecorder::BeginBufferedPaint(target, area, format, params, buffer_dc);
  }
  bool EndBufferedPaint(HPAINTBUFFER buffer, bool update_target) override {
    RGBQUAD* bits = nullptr;
    int row = 0;
    RECT area{};
    if (GetBufferedPaintBits(buffer, &bits, &row) == S_OK && GetBufferedPaintTargetRect(buffer, &area) == S_OK) {
      for (int y = 0; y < area.bottom - area.top; ++y) {
        // The row value is the stride in pixels, so pixel (x, y) of the buffer is at y * row + x.
        for (int x = 0; x < area.right - area.left; ++x) lowest_alpha = std::min<int>(lowest_alpha, bits[y * row + x].rgbReserved);
      }
    }
    return TCompositionRecorder::EndBufferedPaint(buffer, update_target);
  }
};

TEST_F(SkinnedPaint, WithCompositionAPanelEndsItsPaintOpaque) {
  TRdPanel* panel = Panel(Rect(10, 10, 110, 70), kHalfBlue);
  ShowAndPaint();
  TAlphaAtEnd composition;
  ScopedComposition in_force(composition);
  panel->Invalidate();
  UpdateWindow(panel->Handle());
  ASSERT_GT(composition.buffered_paints, 0);
  // Every pixel of every buffered paint ends at alpha 255, while the colour shown is still the
  // blend over white, 0x7F7FFF.
  EXPECT_EQ(composition.lowest_alpha, 255);
  DibSurface shown(100, 60);
  CaptureWindow(*panel, shown);
  EXPECT_TRUE(Near(shown.Rgb(5, 5), 0x7F7FFF)) << std::hex << shown.Rgb(5, 5);
}

TEST_F(SkinnedPaint, APanelTooLargeOrWithoutMemoryForBuffersIsPaintedDirectly) {
  // 40000 pixels wide, a size for which no paint buffer is allocated.
  TRdPanel* huge = Panel(Rect(0, 0, 40000, 600), clRed);
  TRdPanel* normal = Panel(Rect(0, 100, 100, 160), clRed);
  form_->HandleNeeded();
  DibSurface surface(100, 60);
  huge->Perform(WM_PAINT, reinterpret_cast<WPARAM>(surface.dc()), 0);
  // No pixel of the 100 by 60 surface is other than red, so the panel still painted everything,
  // directly.
  EXPECT_EQ(surface.CountOther(0, 0, 100, 60, kRed), 0);
  EXPECT_EQ(huge->AllSkin()->PaintBuffer()->Width(), 0) << "no buffer sized from the panel";

  surface.Fill(0xFFFFFFFF);
  // Buffer allocations are made to fail from here on, until the call with 0 below.
  FailBufferAllocationsFrom(1);
  EXPECT_NO_THROW(normal->Perform(WM_PAINT, reinterpret_cast<WPARAM>(surface.dc()), 0));
  FailBufferAllocationsFrom(0);
  EXPECT_EQ(normal->AllSkin()->PaintBuffer()->Width(), 0) << "the buffer could not be had";
  EXPECT_EQ(surface.CountOther(0, 0, 100, 60, kRed), 0);
  // A paint without buffers leaves the stamp at 0, so the next paint draws everything again.
  EXPECT_EQ(normal->AllSkin()->PaintStamp, 0u) << "nothing kept from a paint without buffers";
}

// ---- The panel

TEST_F(SkinnedPaint, ThePanelFillsItsGradient) {
  struct TCase {
    TColor color, color_to;
    bool vertical;
    uint32_t first, middle, last;  // along the gradient's direction
  };
  // At 101 pixels, position 50 is exactly halfway: blue to white gives 0x7F7FFF there; an equal
  // colour or clDefault as the end gives a solid fill.
  const TCase cases[] = {
      {clBlue, clWhite, false, kBlue, 0x7F7FFF, kWhite},
      {clBlue, clWhite, true, kBlue, 0x7F7FFF, kWhite},
      {clBlue, clBlue, false, kBlue, kBlue, kBlue},
      {clBlue, clDefault, false, kBlue, kBlue, kBlue},
  };
  form_->HandleNeeded();
  for (const TCase& c : cases) {
    TRdPanel* panel = Panel(Rect(0, 0, 101, 101), c.color);
    panel->SetColorTo(c.color_to);
    panel->SetColorToVert(c.vertical);
    // Starts black with alpha 0xFF, so any pixel the paint misses shows up.
    DibSurface surface(101, 101, 0xFF000000);
    panel->Perform(WM_PAINT, reinterpret_cast<WPARAM>(surface.dc()), 0);
    auto at = [&](int along) { return c.vertical ? surface.Rgb(50, along) : surface.Rgb(along, 50); };
    EXPECT_TRUE(Near(at(0), c.first, 4)) << std::hex << at(0);
    EXPECT_TRUE(Near(at(50), c.middle, 4)) << std::hex << at(50);
    EXPECT_TRUE(Near(at(100), c.last, 4)) << std::hex << at(100);
    delete panel;
  }
}

TEST_F(SkinnedPaint, APanelWithoutHitTestLetsTheMousePassAtRunTime) {
  TRdPanel* panel = Panel(Rect(10, 10, 110, 70), clRed);
  ShowAndPaint();
  POINT inside{50, 30};
  ClientToScreen(panel->Handle(), &inside);
  const LPARAM at = MAKELPARAM(inside.x, inside.y);
  EXPECT_EQ(SendMessageW(panel->Handle(), WM_NCHITTEST, 0, at), HTCLIENT);
  panel->SetHitTest(false);
  // With hit testing off, a point inside answers HTTRANSPARENT, so the platform passes the mouse
  // to the window behind.
  EXPECT_EQ(SendMessageW(panel->Handle(), WM_NCHITTEST, 0, at), HTTRANSPARENT);
  EXPECT_EQ(WindowFromPoint(inside), form_->Handle()) << "the click goes to what lies behind";
}

TEST_F(SkinnedPaint, ParentBackgroundStaysOffOnAPanel) {
  TRdPanel* panel = Panel(Rect(10, 10, 110, 70), clRed);
  panel->SetParentBackground(true);
  // Turning ParentBackground on is refused, and the panel stays opaque.
  EXPECT_FALSE(panel->ParentBackground());
  EXPECT_TRUE(panel->ControlStyle().Contains(csOpaque));
}

// ---- Scale

std::string StoredText(TComponent& component) {
  TMemoryStream binary, text;
  TWriter writer(binary);
  // Writes the component in binary first; ObjectBinaryToText then gives the text form searched
  // below.
  writer.WriteRootComponent(component);
  binary.SetPosition(0);
  ObjectBinaryToText(binary, text);
  const auto* bytes = static_cast<const char*>(text.Memory());
  return std::string(bytes, bytes + text.Size());
}

TEST_F(SkinnedPaint, AtScale150TheLayoutAndTheStoredSizeStayUnscaled) {
  form_->SetBounds(0, 0, 600, 400);
  TRdPanel* panel = Panel(Rect(10, 10, 310, 210), clRed);
  panel->SetName(u"Scaled");
  auto* child = new TPanel(form_);
  child->SetParent(panel);
  child->SetAlign(alClient);
  ShowAndPaint();
  // Scale 150 makes the window 300 * 150 / 100 = 450 by 300, while ClientRect, the child's
  // alignment and the stored size stay at 300 by 200.
  panel->AllSkin()->SetDrawValue(1, 150);
  EXPECT_EQ(Point(panel->Width(), panel->Height()), Point(450, 300));
  RECT window{};
  GetClientRect(panel->Handle(), &window);
  EXPECT_EQ(FromWinRect(window), Rect(0, 0, 450, 300));
  EXPECT_EQ(panel->ClientRect(), Rect(0, 0, 300, 200));
  EXPECT_EQ(child->BoundsRect(), Rect(0, 0, 300, 200));
  const std::string stored = StoredText(*panel);
  EXPECT_NE(stored.find("Width = 300"), std::string::npos) << stored;
  EXPECT_NE(stored.find("Height = 200"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("BevelOuter"), std::string::npos) << "none is the panel's default";
  EXPECT_EQ(panel->Width(), 450) << "the real size is back after writing";
  EXPECT_TRUE(panel->Showing());
}

TEST_F(SkinnedPaint, AligningAtAScaleAlwaysGivesTheShowingStateBack) {
  form_->SetBounds(0, 0, 600, 400);
  TRdPanel* panel = Panel(Rect(10, 10, 310, 210), clRed);
  auto* child = new TBlock(panel, clLime, Rect(0, 0, 10, 10), false);
  child->SetAlign(alClient);
  ShowAndPaint();
  panel->AllSkin()->SetDrawValue(1, 150);
  struct TDuringAlign : TObject {
    TDuringAlign(TRdPanel* p, bool r) : panel(p), raise(r) {}
    TRdPanel* panel;
    bool raise;
    void Resized(TObject*) {
      // In the raising round the scale stays 150; the other round sets it to 100, so the expected
      // width is 450 or 300.
      if (raise) throw std::runtime_error("resize failed");
      panel->AllSkin()->SetDrawValue(1, 100);
    }
  };
  for (bool raise : {true, false}) {
    child->SetAlign(alNone);
    child->SetBounds(0, 0, 10, 10);
    TDuringAlign during{panel, raise};
    child->OnResize = TNotifyEvent::Bind<&TDuringAlign::Resized>(&during);
    // The exception from the resize handler is caught here; the panel must still be showing and
    // sized by the current scale.
    try {
      child->SetAlign(alClient);
    } catch (const std::exception&) {
    }
    child->OnResize = {};
    EXPECT_TRUE(panel->Showing()) << raise;
    const int32_t scale = panel->AllSkin()->DrawScale();
    EXPECT_EQ(panel->Width(), MulDiv(300, scale, 100)) << raise;
  }
}

TEST_F(SkinnedPaint, AtAScaleBelow100TheMouseReachesTheUnscaledPoint) {
  TRdPanel* panel = Panel(Rect(10, 10, 310, 210), clRed);
  struct TDown : TObject {
    std::vector<TPoint> points;
    void Down(TObject*, TMouseButton, TShiftState, int32_t x, int32_t y) { points.push_back({x, y}); }
  } down;
  panel->OnMouseDown = TMouseEvent::Bind<&TDown::Down>(&down);
  ShowAndPaint();
  struct TCase {
    int32_t scale;
    TPoint at, reached;
  };
  // Left of the window (the mouse captured) the position stays negative;
  // an unscaled position beyond 16 bits arrives whole.
  const TCase cases[] = {{50, {10, 10}, {20, 20}},       {50, {149, 99}, {298, 198}},
                         {30, {-10, 3}, {-33, 10}},      {50, {20000, 10}, {40000, 20}},
                         {30, {10, -15000}, {33, -50000}}};
  for (const TCase& c : cases) {
    panel->AllSkin()->SetDrawValue(1, c.scale);
    down.points.clear();
    // Sent directly, so the packed coordinates reach the panel as written, negative ones included.
    SendMessageW(panel->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.at.X, c.at.Y));
    SendMessageW(panel->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(c.at.X, c.at.Y));
    ASSERT_EQ(down.points.size(), 1u);
    EXPECT_EQ(down.points[0], c.reached) << c.scale;
  }
}

}  // namespace

// ---- The erase path by Windows version (a probe program that Wine tells
// another version)

namespace {

struct TEraseCase {
  const char* name;
  const wchar_t* wine_version;  // nullptr: Wine's default
  const char* report;
};

TEST(SkinnedPanelErase, FillsOnlyInTheFrameworksOwnEraseBeforeVersion6) {
  if (!RunningUnderWine()) GTEST_SKIP() << "needs Wine's per-program Windows version";
  // At version 6 both erases leave white; at version 5 the framework's own erase fills red, while
  // the system's erase still leaves white.
  const TEraseCase cases[] = {{"default", nullptr, "version=6\nown=FFFFFF\nsystem=FFFFFF\n"},
                              {"win2k", L"win2k", "version=5\nown=FF0000\nsystem=FFFFFF\n"}};
  for (const TEraseCase& c : cases) {
    const ProbeReport run =
        RunProbeAs(u"panel_erase_probe.exe", u"rd_erase_probe_" + Utf8ToString(c.name) + u".exe", c.wine_version);
    EXPECT_EQ(run.failure, "") << c.name;
    EXPECT_EQ(run.text, c.report) << c.name;
  }
}

}  // namespace
