// The windowless skinned control: where it paints (directly or through its
// paint buffer), what reaches the pixels at each drawing setting, the
// invalidation that keeps the buffer in step, the destroy guard, hit
// testing, edge positions, propagation to children and the design size.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "engine/engine_startup.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/style/controls/edge_positions_win.h"
#include "engine/style/controls/graphic_control_win.h"
#include "engine/style/paint/paint_buffers_win.h"
#include "engine/style/controls/rd_paint_box_win.h"
#include "engine/style/paint/invalidate_window_win.h"
#include "rtl/exceptions.h"
#include "rtl/streams.h"
#include "rtl/writer.h"
#include "support/dib_surface.h"
#include "support/engine_form_test_win.h"
#include "vcl/forms.h"
#include "vcl/handle_owners.h"
#include "vcl/panels.h"

namespace {

// Because TColor keeps red in the low byte while DIB pixels read as 0x00RRGGBB, kRed shows up as
// 0xFF0000 through Rgb and kBlue as 0x0000FF.
constexpr TColor kRed = 0x0000FF;   // TColor: red in the low byte
constexpr TColor kBlue = 0xFF0000;

// A control that counts its Paint calls and fills its left half red and
// its right half blue (or all red).
class TCounted : public TRdGraphicControl {
  RD_CLASS(TCounted, TRdGraphicControl)
  explicit TCounted(TComponent* owner) : TRdGraphicControl(owner) {}

  // Each Paint call adds one; a buffered control that repaints from its buffer leaves it
  // unchanged.
  int paints = 0;
  // The DC that Paint drew on: the target DC when painting was direct, a different one when it
  // went through the paint buffer.
  HDC painted_dc = nullptr;
  // The canvas clip during the last Paint, compared with rectangles relative to the control.
  TRect clip_seen;
  bool two_halves = false;

 protected:
  void Paint() override {
    ++paints;
    painted_dc = Canvas().Handle();
    clip_seen = Canvas().ClipRect();
    // Without two_halves the split is the full width, so the blue rectangle is empty and the whole
    // control is red.
    const int32_t split = two_halves ? Width() / 2 : Width();
    Canvas().Brush().SetColor(kRed);
    Canvas().FillRect(Bounds(0, 0, split, Height()));
    Canvas().Brush().SetColor(kBlue);
    Canvas().FillRect(Rect(split, 0, Width(), Height()));
  }
};

RD_DEFINE_CLASS(TCounted)

// Paints `control` into `dc` as its parent would: origin at the control,
// clipped to it (and to `clip`, control coordinates, when given).
void PaintInto(TControl& control, HDC dc, const TRect* clip = nullptr) {
  // TSavedDC restores the DC's state on return, so the clipping added here does not stay on the
  // caller's DC between paints.
  TSavedDC saved(dc);
  IntersectClipRect(dc, 0, 0, control.Width(), control.Height());
  if (clip) IntersectClipRect(dc, clip->Left, clip->Top, clip->Right, clip->Bottom);
  control.Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
}

// Shift 16 gives red, 8 green and 0 blue of a 0x00RRGGBB pixel.
uint8_t Channel(uint32_t argb, int shift) { return static_cast<uint8_t>(argb >> shift); }

class GraphicControl : public EngineFormTest {
 protected:
  // Owned and parented by the form and placed at 0,0.
  TCounted* Control(const char16_t* name, int32_t width = 40, int32_t height = 40) {
    auto* c = new TCounted(form_.get());
    c->SetName(name);
    c->SetParent(form_.get());
    c->SetBounds(0, 0, width, height);
    return c;
  }
};

// ---- Where it paints

enum class DcKind { Window, Paint, EmptyMemory, MemoryBitmap, Dib };

// A DC of each kind, 60 x 60 where it has a size of its own.
class TTestDC {
 public:
  // dib_ is built for every kind but used only by Dib; the destructor pairs each acquisition:
  // EndPaint after BeginPaint, ReleaseDC for a window DC, and for memory DCs reselecting the old
  // bitmap before deleting the bitmap and the DC.
  TTestDC(DcKind kind, HWND window) : window_(window), dib_(60, 60) {
    switch (kind) {
      case DcKind::Window: dc_ = GetDC(window); break;
      case DcKind::Paint:
        // The window is invalidated first so BeginPaint works on a non-empty update region.
        InvalidateRect(window, nullptr, FALSE);
        dc_ = BeginPaint(window, &paint_);
        painting_ = true;
        break;
      case DcKind::EmptyMemory: dc_ = memory_ = CreateCompatibleDC(nullptr); break;
      case DcKind::MemoryBitmap: {
        HDC screen = GetDC(nullptr);
        memory_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, 60, 60);
        ReleaseDC(nullptr, screen);
        old_ = SelectObject(memory_, bitmap_);
        dc_ = memory_;
        break;
      }
      case DcKind::Dib: dc_ = dib_.dc(); break;
    }
  }
  ~TTestDC() {
    if (painting_) {
      EndPaint(window_, &paint_);
    } else if (!memory_ && dc_ != dib_.dc()) {
      // Only the window kind gets here: no paint, no memory DC, and not the DIB's own DC.
      ReleaseDC(window_, dc_);
    }
    if (old_) SelectObject(memory_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (memory_) DeleteDC(memory_);
  }
  HDC dc() const { return dc_; }

 private:
  HWND window_;
  DibSurface dib_;
  HDC dc_ = nullptr, memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  PAINTSTRUCT paint_{};
  bool painting_ = false;
};

// alpha and scale go to draw values 0 and 1, gray to DrawGray, and buffer makes the paint buffers
// beforehand; buffered is whether Paint is expected on a DC other than the target.
struct TargetCase {
  const char* name;
  DcKind kind;
  int32_t alpha, scale;
  bool gray, buffer;
  bool buffered;  // expected
};

TEST_F(GraphicControl, PaintsDirectlyIntoPlainDCsAndThroughTheBufferWhereTheSkinNeedsIt) {
  form_->Show();  // a hidden window has no update region and an empty clip
  const TargetCase cases[] = {
      {"window, opaque", DcKind::Window, 255, 100, false, false, false},
      {"window, alpha 128", DcKind::Window, 128, 100, false, false, false},
      {"window, with buffer", DcKind::Window, 255, 100, false, true, false},
      {"paint, alpha 128", DcKind::Paint, 128, 100, false, false, false},
      {"memory without bitmap, alpha 128", DcKind::EmptyMemory, 128, 100, false, false, false},
      {"memory bitmap, opaque", DcKind::MemoryBitmap, 255, 100, false, false, false},
      {"memory bitmap, alpha 128", DcKind::MemoryBitmap, 128, 100, false, false, true},
      {"DIB, opaque", DcKind::Dib, 255, 100, false, false, false},
      {"DIB, alpha 128", DcKind::Dib, 128, 100, false, false, true},
      {"DIB, scale 150", DcKind::Dib, 255, 150, false, false, true},
      {"DIB, grey", DcKind::Dib, 255, 100, true, false, true},
      {"DIB, with buffer", DcKind::Dib, 255, 100, false, true, true},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    TCounted* control = Control(u"C");
    control->AllSkin()->SetDrawValue(0, c.alpha);
    control->AllSkin()->SetDrawValue(1, c.scale);
    control->AllSkin()->Draw()->SetDrawGray(c.gray);
    if (c.buffer) control->AllSkin()->EnsurePaintBuffers();
    TTestDC target(c.kind, form_->Handle());
    const HDC dc = target.dc();
    // Window, paint and bitmap-less memory DCs count as plain, and the rows expect none of them
    // buffered, even at alpha 128 or with buffers already made.
    EXPECT_EQ(IsPlainDC(dc), c.kind == DcKind::Window || c.kind == DcKind::Paint || c.kind == DcKind::EmptyMemory);
    PaintInto(*control, dc);
    EXPECT_EQ(control->paints, 1);
    EXPECT_EQ(control->painted_dc != dc, c.buffered);
    // A second paint without invalidation re-uses the buffer.
    PaintInto(*control, dc);
    // When buffered, the buffer is reused and Paint runs once; when direct, Paint runs every time;
    // after Invalidate both take one more Paint.
    EXPECT_EQ(control->paints, c.buffered ? 1 : 2);
    control->Invalidate();
    PaintInto(*control, dc);
    EXPECT_EQ(control->paints, c.buffered ? 2 : 3);

    // Each row frees its control before the next row makes a new one.
    Free(control);
  }
}

TEST_F(GraphicControl, AFontWithShadowMakesTheControlPaintThroughItsBuffer) {
  TCounted* control = Control(u"C");
  // The canvas font is a TRdFont whose skin hangs under the control's skin.
  EXPECT_TRUE(control->Canvas().Font().Is<TRdFont>());
  EXPECT_EQ(control->SkinFont().AllSkin()->Parent(), control->AllSkin());
  DibSurface dib(40, 40);
  PaintInto(*control, dib.dc());
  EXPECT_EQ(control->painted_dc, dib.dc());
  // With the shadow glow on, even an opaque paint on a DIB goes through a buffer.
  control->SkinFont().ShadowGlow()->SetEnabled(true);
  PaintInto(*control, dib.dc());
  EXPECT_NE(control->painted_dc, dib.dc());
  EXPECT_NE(control->AllSkin()->PaintBuffer(), nullptr);
}

TEST_F(GraphicControl, ABufferedRepaintCoversTheClipBoxJoinedWithTheDirtyRectangle) {
  TCounted* control = Control(u"C", 60, 60);
  control->AllSkin()->SetDrawValue(0, 128);
  DibSurface dib(60, 60);
  PaintInto(*control, dib.dc());
  EXPECT_EQ(control->clip_seen, Rect(0, 0, 60, 60));  // first paint: the whole control

  // A PaintStamp of 0 marks the buffer stale, and DirtyRect is set by hand, so the next paint must
  // redraw: clip 0..10 joined with dirty 30..40 gives 0,0,40,40.
  control->AllSkin()->PaintStamp = 0;
  control->AllSkin()->DirtyRect = Rect(30, 30, 40, 40);
  const TRect clip = Rect(0, 0, 10, 10);
  PaintInto(*control, dib.dc(), &clip);
  EXPECT_EQ(control->paints, 2);
  EXPECT_EQ(control->clip_seen, Rect(0, 0, 40, 40));
  // The dirty rectangle is emptied once painted.
  EXPECT_TRUE(control->AllSkin()->DirtyRect.IsEmpty());
}

// ---- Pixels

TEST_F(GraphicControl, DrawsWithTheSkinsAlphaGreyScaleAndBlur) {
  // Draw value 0 is the alpha, 1 the scale and 3 the blur, as the loop below sets them; each case
  // checks the DIB with its own function.
  struct Case {
    const char* name;
    int32_t alpha, scale, blur;
    bool gray;
    std::function<void(const DibSurface&)> check;
  };
  const Case cases[] = {
      {"alpha 128 over white", 128, 100, 0, false,
       [](const DibSurface& s) {
         const uint32_t p = s.Pixel(5, 5);
         // Half-opaque red over white keeps red at 255 and brings green and blue to about half.
         EXPECT_EQ(Channel(p, 16), 255);
         EXPECT_NEAR(Channel(p, 8), 127, 1);
         EXPECT_NEAR(Channel(p, 0), 127, 1);
       }},
      {"grey", 255, 100, 0, true,
       [](const DibSurface& s) {
         const uint32_t p = s.Pixel(5, 5);
         EXPECT_EQ(Channel(p, 16), Channel(p, 8));
         EXPECT_EQ(Channel(p, 8), Channel(p, 0));
         EXPECT_LT(Channel(p, 0), 200);
       }},
      {"scale 150: the halves meet at 30", 255, 150, 0, false,
       [](const DibSurface& s) {
         // The 40-wide control splits at 20; at 150 percent the seam lands at 30, so 25 is red and
         // 32 is blue.
         EXPECT_EQ(s.Rgb(25, 5), 0xFF0000u);  // red: left of 20 unscaled
         EXPECT_EQ(s.Rgb(32, 5), 0x0000FFu);  // blue
       }},
      {"blurred: the halves mix at the seam", 255, 100, 4, false,
       [](const DibSurface& s) {
         EXPECT_EQ(s.Rgb(2, 20), 0xFF0000u);
         const uint32_t seam = s.Pixel(20, 20);
         // After a blur of 4, both red and blue exceed 40 at the seam at 20, while pixel 2 stays
         // pure red.
         EXPECT_GT(Channel(seam, 16), 40);
         EXPECT_GT(Channel(seam, 0), 40);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCounted* control = Control(u"C");
    control->two_halves = true;
    control->AllSkin()->SetDrawValue(0, c.alpha);
    control->AllSkin()->SetDrawValue(1, c.scale);
    control->AllSkin()->SetDrawValue(3, c.blur);
    control->AllSkin()->Draw()->SetDrawGray(c.gray);
    DibSurface dib(40, 40);
    PaintInto(*control, dib.dc());
    c.check(dib);
    Free(control);
  }
}

TEST_F(GraphicControl, AHugeControlPaintsDirectlyWithoutABufferOfItsSize) {
  // Even at half alpha, the 40000 by 40000 control is expected to paint straight onto the DIB, and
  // any buffer left must stay within kMaxBufferedPixels.
  TCounted* control = Control(u"Huge", 40000, 40000);
  control->AllSkin()->SetDrawValue(0, 128);
  DibSurface dib(100, 100);
  PaintInto(*control, dib.dc());
  EXPECT_EQ(control->paints, 1);
  EXPECT_EQ(control->painted_dc, dib.dc());
  const TPngImage* buffer = control->AllSkin()->PaintBuffer();
  EXPECT_TRUE(!buffer || int64_t{buffer->Width()} * buffer->Height() <= kMaxBufferedPixels);
  // Without two_halves the whole control is red, so the middle of the DIB is red.
  EXPECT_EQ(dib.Rgb(50, 50), 0xFF0000u);
}

TEST_F(GraphicControl, ThePaintBufferGrowsWithSlackAndStaysWithinTheBound) {
  TCounted* control = Control(u"C", 100, 100);
  control->AllSkin()->SetDrawValue(0, 128);
  DibSurface dib(10, 10);
  int creations = 0;
  int32_t width = 0;
  // The size grows from 100 to 600 in steps of 10 while the test counts how often the buffer width
  // changes; each buffer must be at least as wide as the control.
  for (int32_t size = 100; size <= 600; size += 10) {
    control->SetBounds(0, 0, size, size);
    PaintInto(*control, dib.dc());
    const TPngImage* buffer = control->AllSkin()->PaintBuffer();
    if (buffer->Width() != width) {
      ++creations;
      width = buffer->Width();
    }
    EXPECT_GE(buffer->Width(), size);
  }
  EXPECT_LE(creations, 3);  // 300, 500 and 800 wide
}

// ---- Invalidation

TEST_F(GraphicControl, InvalidatingResetsTheStampAndWidensByTheBlur) {
  form_->Show();  // a hidden window has no update region and an empty clip
  TCounted* control = Control(u"C");
  control->SetBounds(50, 50, 20, 20);
  // A blur of 4 and a non-zero stamp are set, and the window is validated, so only this Invalidate
  // can create the update region.
  control->AllSkin()->SetDrawValue(3, 4);
  control->AllSkin()->PaintStamp = 7;
  ValidateRect(form_->Handle(), nullptr);
  control->Invalidate();
  EXPECT_EQ(control->AllSkin()->PaintStamp, 0u);
  EXPECT_EQ(control->AllSkin()->DirtyRect, Rect(0, 0, 20, 20));
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(form_->Handle(), &update, FALSE));
  // The control covers 50..70; the update rectangle is 44..76, six pixels wider on each side for
  // this blur.
  EXPECT_EQ(update.left, 44);
  EXPECT_EQ(update.top, 44);
  EXPECT_EQ(update.right, 76);
  EXPECT_EQ(update.bottom, 76);
}

TEST_F(GraphicControl, EngineInvalidationCodesNeverReachThePlatform) {
  form_->Show();  // a hidden window has no update region and an empty clip
  const RECT area{10, 10, 20, 20};
  const RECT all_moving{-999, -999, -999, -999};
  // Each engine code returns true yet leaves no update region.
  for (int32_t code : {kInvalidateMoving, kInvalidateNoChildren, kInvalidateGrowing, kInvalidateShowHide}) {
    ValidateRect(form_->Handle(), nullptr);
    EXPECT_TRUE(InvalidateWindowArea(form_->Handle(), &area, code));
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(form_->Handle(), &update, FALSE)) << code;
  }
  ValidateRect(form_->Handle(), nullptr);
  // The rectangle of four -999 values invalidates nothing, while the same call with a real area
  // does.
  InvalidateWindowArea(form_->Handle(), &all_moving, kInvalidateErase);
  RECT update{};
  EXPECT_FALSE(GetUpdateRect(form_->Handle(), &update, FALSE));
  InvalidateWindowArea(form_->Handle(), &area, kInvalidateErase);
  EXPECT_TRUE(GetUpdateRect(form_->Handle(), &update, FALSE));
}

// ---- The destroy guard

// Clicks `control` as the mouse would (the framework sends it both halves).
void Click(TControl& control) {
  // Down, then up, at 1,1 inside the control; the click handler set in TryFree runs from this
  // pair.
  control.Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam({1, 1}));
  control.Perform(WM_LBUTTONUP, 0, PointToLParam({1, 1}));
}

// Holds the body in a std::function so each test decides what the click does.
struct TClickHandler : TObject {
  std::function<void()> run;
  void Clicked(TObject*) { run(); }
};

// The messages of every attempt to free `victim` from inside the handler.
std::vector<std::string> TryFree(TControl& clicked, TObject* victim, int attempts) {
  // Each refused attempt adds the exception text, and the first success adds "freed" and stops
  // trying; OnClick is cleared before returning because the handler is local.
  std::vector<std::string> messages;
  TClickHandler handler;
  handler.run = [&] {
    for (int i = 0; i < attempts; ++i) {
      try {
        Free(victim);
        messages.push_back("freed");
        return;
      } catch (const Exception& e) {
        messages.push_back(e.what());
      }
    }
  };
  clicked.OnClick = TNotifyEvent::Bind<&TClickHandler::Clicked>(&handler);
  Click(clicked);
  clicked.OnClick = nullptr;
  return messages;
}

TEST_F(GraphicControl, FreeingTheControlInItsOwnClickIsRefusedEveryTimeAndWorksAfterwards) {
  TCounted* b = Control(u"B");
  const std::string refused = "[1]Can't Destroy \"B\" In Self.ProcessMsg!";
  // Both attempts are refused with the same text; afterwards the message depth is back at 0, a
  // click still works, and Free succeeds.
  EXPECT_EQ(TryFree(*b, b, 2), (std::vector<std::string>{refused, refused}));
  EXPECT_EQ(b->MessageDepth(), 0);
  Click(*b);  // still usable
  Free(b);
  // The form owned only B, so nothing remains.
  EXPECT_EQ(form_->ComponentCount(), 0);
}

TEST_F(GraphicControl, AContainerFreedFromAChildsHandlerIsRefused) {
  // A windowed container.
  auto* panel = new TPanel(form_.get());
  panel->SetParent(form_.get());
  auto* b = new TCounted(form_.get());
  b->SetName(u"B");
  b->SetParent(panel);
  b->SetBounds(0, 0, 10, 10);
  // Freeing the windowed panel from its child's click is refused, with the clicked child's name in
  // the message.
  EXPECT_EQ(TryFree(*b, panel, 1), (std::vector<std::string>{"[1]Can't Destroy \"B\" In Self.ProcessMsg!"}));
  // A windowless container.
  TCounted* container = Control(u"Box");
  auto* inner = new TCounted(form_.get());
  inner->SetName(u"Inner");
  inner->SetParent(form_.get());
  // Parented to the form for its window, with container as its windowless container.
  inner->SetParentControl(container);
  inner->SetBounds(0, 0, 10, 10);
  EXPECT_EQ(TryFree(*inner, container, 1), (std::vector<std::string>{"[1]Can't Destroy \"Inner\" In Self.ProcessMsg!"}));
  // The form, owner of them all.
  EXPECT_EQ(TryFree(*inner, form_.get(), 1),
            (std::vector<std::string>{"[1]Can't Destroy \"Inner\" In Self.ProcessMsg!"}));
  Free(container);  // and its child with it
  EXPECT_EQ(form_->FindComponent(u"Inner"), nullptr);
  // Freeing the panel outside any handler frees B as well.
  Free(panel);
  EXPECT_EQ(form_->FindComponent(u"B"), nullptr);
}

TEST_F(GraphicControl, CreatingAndFreeingManyControlsGivesBackTheirWindowsAndDCs) {
  auto thread_windows = [] {
    int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(), [](HWND, LPARAM p) { return ++*reinterpret_cast<int*>(p), TRUE; },
        reinterpret_cast<LPARAM>(&count));
    return count;
  };
  // Counts this thread's windows before and after 1000 create, paint and free rounds; a window
  // left behind would change the count.
  const int windows_before = thread_windows();
  DibSurface dib(20, 20);
  for (int i = 0; i < 1000; ++i) {
    TCounted* control = Control(u"C", 20, 20);
    // Half alpha on a DIB makes each round paint through a buffer.
    control->AllSkin()->SetDrawValue(0, 128);
    PaintInto(*control, dib.dc());
    control->Canvas().Handle();  // a DC of the parent's window, given back with the control
    Free(control);
  }
  EXPECT_EQ(thread_windows(), windows_before);
  EXPECT_EQ(form_->ComponentCount(), 0);
  EXPECT_EQ(form_->ControlCount(), 0);
}

// ---- Hit testing, edges, style, propagation, streaming

TEST_F(GraphicControl, HitTestAndItsHandlerDecideTheHit) {
  // The handler records the result it was given and replaces it with its answer.
  struct THandler : TObject {
    int32_t received = -1, answer = 0;
    void Test(TObject*, int32_t, int32_t, int32_t& result) {
      received = result;
      result = answer;
    }
  };
  struct Case {
    bool hit_test, with_handler;
    int32_t answer, received, result;
  };
  // Hit test on gives HTCLIENT and off gives 0; a handler sees that value and its answer wins,
  // turning off into 1 and on into 0.
  for (const Case& c : {Case{true, false, 0, -1, HTCLIENT}, Case{false, false, 0, -1, 0},
                        Case{false, true, 1, 0, 1}, Case{true, true, 0, HTCLIENT, 0}}) {
    TCounted* control = Control(u"C");
    THandler handler;
    handler.answer = c.answer;
    control->SetHitTest(c.hit_test);
    if (c.with_handler) control->OnMouseHitTest = TOnMouseHitTest::Bind<&THandler::Test>(&handler);
    EXPECT_EQ(control->Perform(CM_HITTEST, 0, PointToLParam({3, 4})), c.result);
    EXPECT_EQ(handler.received, c.received);
    Free(control);
  }
}

TEST_F(GraphicControl, EdgePositionsReadAndMoveByTheContainersEdges) {
  TCounted* container = Control(u"Box", 200, 100);
  TCounted* child = Control(u"C", 30, 20);
  child->SetBounds(10, 5, 30, 20);
  // Child at 10,5, 30x20: right edge 10 + 30 = 40 and bottom 5 + 20 = 25; LeftInvert is the gap to
  // the parent's right edge.
  EXPECT_EQ(LeftRight(*child), 40);
  EXPECT_EQ(TopBottom(*child), 25);
  EXPECT_EQ(LeftInvert(*child), form_->ClientWidth() - 40);
  child->SetParentControl(container);
  // Inside the 200x100 container the gaps are 200 - 40 = 160 and 100 - 25 = 75.
  EXPECT_EQ(LeftInvert(*child), 160);
  EXPECT_EQ(TopInvert(*child), 75);
  SetLeftInvert(*child, 0);
  SetTopInvert(*child, 10);
  // Gaps of 0 and 10 put the child at 200 - 30 = 170 and 100 - 10 - 20 = 70.
  EXPECT_EQ(child->BoundsRect(), Bounds(170, 70, 30, 20));
  SetLeftRight(*child, 100);
  SetTopBottom(*child, 50);
  // A right edge of 100 and a bottom of 50 give left 100 - 30 = 70 and top 50 - 20 = 30.
  EXPECT_EQ(child->BoundsRect(), Bounds(70, 30, 30, 20));
  std::unique_ptr<TCounted, TFreeObject> alone(CreateObject<TCounted>(nullptr));
  alone->SetBounds(1, 2, 3, 4);
  SetLeftInvert(*alone, 5);
  // With no parent, LeftInvert reads 0 and SetLeftInvert changes nothing.
  EXPECT_EQ(LeftInvert(*alone), 0);
  EXPECT_EQ(alone->Left(), 1);
}

TEST_F(GraphicControl, ATranslucentSkinDropsTheOpaqueStyleForGood) {
  TCounted* control = Control(u"C");
  control->SetControlStyle(control->ControlStyle() + TControlStyle{csOpaque});
  // Alpha 128 removes csOpaque; the return to 255 does not restore it.
  control->AllSkin()->SetDrawValue(0, 128);
  EXPECT_FALSE(control->ControlStyle().Contains(csOpaque));
  control->AllSkin()->SetDrawValue(0, 255);
  EXPECT_FALSE(control->ControlStyle().Contains(csOpaque));
}

TEST_F(GraphicControl, ChildrenInheritColourHintAndFontFromTheirContainer) {
  TCounted* container = Control(u"Box");
  TCounted* child = Control(u"C");
  child->SetParentControl(container);
  container->SetColor(0x123456);
  container->SetShowHint(true);
  container->Font().SetSize(17);
  // Children take colour, hint and font from the container while their Parent flags stay on.
  EXPECT_EQ(child->Color(), 0x123456);
  EXPECT_TRUE(child->ShowHint());
  EXPECT_EQ(child->Font().Size(), 17);
  EXPECT_TRUE(child->ParentColor());
  EXPECT_TRUE(child->ParentShowHint());
  EXPECT_TRUE(child->ParentFont());
}

TEST_F(GraphicControl, OnPosChangedFiresAfterAMoveOrResize) {
  struct TCounter : TObject {
    int count = 0;
    void Changed(TObject*) { ++count; }
  } counter;
  TCounted* control = Control(u"C");
  control->OnPosChanged = TNotifyEvent::Bind<&TCounter::Changed>(&counter);
  // The same bounds again fire nothing; the move and the resize after it fire once each.
  control->SetBounds(0, 0, 40, 40);
  EXPECT_EQ(counter.count, 0);
  control->SetBounds(5, 0, 40, 40);
  control->SetBounds(5, 0, 50, 40);
  EXPECT_EQ(counter.count, 2);
}

bool WritesDesignSize(TComponent& component) {
  TMemoryStream stream;
  TWriter writer(stream);
  // Writes the component in binary form and searches the raw bytes for the property name.
  writer.WriteComponent(component);
  const auto* bytes = static_cast<const char*>(stream.Memory());
  const std::string text(bytes, bytes + stream.Size());
  return text.find("DesignSize") != std::string::npos;
}

TEST_F(GraphicControl, DesignSizeIsWrittenOnlyWhenAChildIsAnchoredAwayFromTopLeft) {
  TCounted* container = Control(u"Box", 120, 80);
  TCounted* child = Control(u"C", 10, 10);
  child->SetParentControl(container);
  // With the child at the default anchors no DesignSize is written; anchoring right and bottom
  // makes it written, with the container's 120 by 80.
  EXPECT_FALSE(WritesDesignSize(*container));
  child->SetAnchors({akRight, akBottom});
  EXPECT_TRUE(WritesDesignSize(*container));
  EXPECT_EQ(container->DesignSize(), Point(120, 80));
}

TEST_F(GraphicControl, ThePaintBoxSwitchesItsHitTestOff) {
  auto* box = new TRdPaintBox(form_.get());
  // A new paint box answers HTCLIENT until hit testing is turned off, and it comes with an
  // auto-align.
  EXPECT_EQ(box->Perform(CM_HITTEST, 0, 0), HTCLIENT);
  box->SetHitTest(false);
  EXPECT_EQ(box->Perform(CM_HITTEST, 0, 0), 0);
  EXPECT_NE(box->AutoAlign(), nullptr);
}

}  // namespace
