/*
 * Implements TRdgImage on top of its descriptor. The descriptor's name is turned into a base
 * picture, and for animations into a per-frame picture, through a process-wide resolver; the image
 * registers as a user of each. ResolvePng walks RDG links iteratively, taking the first rectangle
 * and opacity it meets, and caches the final PNG until DropResolved clears it on any change.
 * Descriptor edits go through TRdgDescriptor, then SyncTimer mirrors the descriptor's wanted timer
 * onto a real TRdTimer. Drawing, pixel and row access shift coordinates by the resolved rectangle
 * before reaching the PNG.
 */
#include "engine/image/rdg/rdg_image_win.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/image/design/nine_grid_draw_win.h"
#include "engine/image/pixels/pixel_tables.h"
#include "engine/image/rdg/rdg_frame_pattern.h"
#include "rtl/encoding.h"
#include "rtl/filer.h"
#include "rtl/reader.h"
#include "rtl/stringlist.h"
#include "rtl/wide_string.h"
#include "rtl/writer.h"
#include "vcl/bitmap.h"
#include "vcl/canvas.h"
#include "vcl/file_formats.h"

// Published in this order; the Text property (DefineProperties) carries the
// whole descriptor besides.
RD_DEFINE_CLASS(
    TRdgImage,
    Prop(u"Values", [](const TRdgImage& image) { return const_cast<TStringValueList*>(&image.Descriptor().Values); }),
    Prop(u"ImgName", [](const TRdgImage& image) { return image.ImgName(); }, &TRdgImage::SetImgName),
    Prop(u"ImgOpt", [](const TRdgImage& image) { return const_cast<TDesignRect*>(&image.Descriptor().ImgOpt); })
        .Stored([](const TRdgImage& image) { return image.Descriptor().ImgOptPinned; }),
    Prop(u"AlphaBlendValue", [](const TRdgImage& image) { return image.Descriptor().ImgAlpha; },
         &TRdgImage::SetAlphaBlendValue)
        .Stored([](const TRdgImage& image) { return image.Descriptor().AlphaPinned; }),
    Prop(u"SmoothFilter", [](const TRdgImage& image) { return int32_t(image.SmoothFilter()); },
         [](TRdgImage& image, int32_t value) {
           // Values outside the filter range are dropped rather than cast into the enum.
           if (value >= psfDefault && value <= psfSmooth) image.SetSmoothFilter(TPngSmoothFilter(value));
         })
        .Default(0),
    Prop(u"Duration", &TRdgImage::Duration, &TRdgImage::SetDuration)
        .Default(0)
        .Stored([](const TRdgImage& image) { return image.Descriptor().DurationPinned; }))

namespace {

TRdgNameResolver& NameResolver() {
  // A function-local static is built at its first use, whatever order other files' statics start
  // in.
  static TRdgNameResolver resolver;
  return resolver;
}

uint32_t SystemTickCount() { return GetTickCount(); }

// Read through a pointer so SetRdgTickCount can swap in another clock.
TRdgTickCount g_tick_count = &SystemTickCount;

// The animation stops this long after the last draw, and never sooner than
// three of its intervals.
constexpr int64_t kIdleStopMs = 3000;

// A side far beyond the picture makes the rectangle empty (TRdgRect), never wraps.
int32_t ClampToInt32(int64_t value) {
  // Example: Left 2147483000 plus width 1000 is 2147484000 in 64 bits, which clamps to INT32_MAX
  // instead of wrapping to a negative Right.
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

TRdgNameResolver SetRdgNameResolver(TRdgNameResolver resolver) {
  // After the swap the argument holds the previous resolver, which is returned so the caller can
  // put it back.
  std::swap(NameResolver(), resolver);
  return resolver;
}

TRdgTickCount SetRdgTickCount(TRdgTickCount tick_count) {
  std::swap(g_tick_count, tick_count);
  return tick_count;
}

// Margin edits through ImgOpt's own event reach Changed, which pins them; ChangeImgOptQuietly
// detaches this handler for edits that must stay unpinned.
TRdgImage::TRdgImage() { desc_.ImgOpt.OnChange = TNotifyEvent::Bind<&TRdgImage::OnImgOptChange>(this); }

TRdgImage::~TRdgImage() {
  // The timer goes first; then both links are unregistered, so the referred pictures drop this
  // image from their users.
  FreeTimer();
  SetBase(nullptr);
  SetStep(nullptr);
}

// ---- The pictures referred to.

TRdGraphic* TRdgImage::Resolve(const String& name) {
  const TRdgNameResolver& resolver = NameResolver();
  if (!resolver || name.empty()) return nullptr;
  TRdGraphic* picture = resolver(name);
  // A name resolving to the image itself is the shortest cycle: it is reported and treated as no
  // picture.
  if (picture == this) {
    ReportCycle();
    return nullptr;
  }
  return picture;
}

void TRdgImage::SetBase(TRdGraphic* picture) {
  if (picture == base_) return;
  if (base_) base_->RemoveUser(this);
  // When AddUser fails no base is kept, so base_ only holds a picture this image is registered
  // with. The cache is dropped because it may have come through the old base.
  base_ = picture && picture->AddUser(this) ? picture : nullptr;
  DropResolved();
}

void TRdgImage::SetStep(TRdGraphic* picture) {
  if (picture == step_) return;
  if (step_) step_->RemoveUser(this);
  step_ = picture && picture->AddUser(this) ? picture : nullptr;
  DropResolved();
}

TRdgImage* TRdgImage::BaseRdg() const { return ObjectAs<TRdgImage>(base_); }

void TRdgImage::ForgetGraphic(TRdGraphic* graphic) {
  // The picture is being destroyed: its Users list is closed, so no RemoveUser.
  if (graphic == base_) base_ = nullptr;
  if (graphic == step_) step_ = nullptr;
  DropResolved();
}

// The next ResolvePng walks the chain again and the padded rows are rebuilt.
void TRdgImage::DropResolved() {
  resolved_png_ = nullptr;
  pixel_row_.clear();
  alpha_row_.clear();
}

void TRdgImage::ReportCycle() {
  // Reported once per image, so a cycle met on every draw does not flood the debugger output.
  if (cycle_reported_) return;
  cycle_reported_ = true;
  OutputDebugStringW(WideCStr(u"RDG image \"" + desc_.ImgName + u"\": its picture chain comes back to itself or is " +
                              u"too long; it shows no picture"));
}

TRdGraphic* TRdgImage::ResolveSource() {
  // The base is looked up lazily. When it is itself an RDG picture, its unpinned values are
  // inherited at that moment.
  if (!base_) {
    SetBase(Resolve(desc_.ImgName));
    if (TRdgImage* base = BaseRdg()) InheritFrom(*base);
  }
  // Without a frame pattern or a running animation, the base itself is the source.
  if (desc_.PlayImgName.empty() || !desc_.Animated()) return base_;
  if (!step_) {
    // The frame number is resolved only while no frame picture is held; a timer step clears step_
    // so the next call moves on. A line that is no frame (-1) shows nothing.
    const int32_t frame = desc_.ResolveFrameNumber();
    SyncTimer();
    if (frame < 0) return nullptr;
    // An invalid pattern leaves step_ empty, so no picture is shown for that frame.
    if (const auto name = FormatRdgFrameName(desc_.PlayImgName, frame)) SetStep(Resolve(*name));
  }
  return step_;
}

TPngImage* TRdgImage::ResolvePng() {
  if (resolved_png_) return resolved_png_;
  TRdgRect rect = desc_.ImgRect;
  int32_t alpha = desc_.ImgAlpha;
  // A zero rectangle means unset. The outermost image that sets a rectangle wins, and the PNG's
  // full size is the last resort.
  bool have_rect = !rect.IsZero();
  std::vector<const TRdgImage*> met{this};
  TRdGraphic* source = ResolveSource();
  while (auto* rdg = ObjectAs<TRdgImage>(source)) {
    // met holds every image visited, starting with this one. Example: A names B and B names A; met
    // is {A, B}, B resolves to A, A is found in met, and the cycle is reported.
    if (met.size() >= size_t(kMaxRdgChainDepth) || std::find(met.begin(), met.end(), rdg) != met.end()) {
      ReportCycle();
      return nullptr;
    }
    met.push_back(rdg);
    // -1 means unset; the first image along the chain that sets an opacity wins.
    if (alpha == -1) alpha = rdg->desc_.ImgAlpha;
    if (!have_rect && !rdg->desc_.ImgRect.IsZero()) {
      rect = rdg->desc_.ImgRect;
      have_rect = true;
    }
    source = rdg->ResolveSource();
  }
  auto* png = ObjectAs<TPngImage>(source);
  if (!png) return nullptr;
  // The cache is written only on success, so a failed walk leaves resolved_png_ null and the next
  // call tries again.
  if (alpha == -1) alpha = png->AlphaBlendValue();
  if (!have_rect) rect = {0, 0, png->Width(), png->Height()};
  resolved_rect_ = rect;
  resolved_alpha_ = alpha;
  resolved_png_ = png;
  return png;
}

TRect TRdgImage::ResolvedRect() const {
  return TRect(resolved_rect_.Left, resolved_rect_.Top, resolved_rect_.Left + resolved_rect_.Width(),
               resolved_rect_.Top + resolved_rect_.Height());
}

void TRdgImage::InheritFrom(const TRdgImage& base) {
  desc_.InheritFrom(base.desc_);
  // Inheriting may change the duration and so the wanted timer, so the real timer is brought in
  // step.
  SyncTimer();
}

// ---- Descriptor.

void TRdgImage::ApplyValues(const TStrings* list, bool keep_pictures, bool reset) {
  desc_.ApplyValues(list, keep_pictures, reset);
  // The timer is synced even with keep_pictures. Otherwise both links are dropped, so the next
  // resolve starts from the new name.
  SyncTimer();
  if (keep_pictures) return;
  SetStep(nullptr);
  SetBase(nullptr);
  NotifyChange(TChangeMode::ClearModified, nullptr);
}

void TRdgImage::WriteValues(TStrings& list) const {
  const TRdgImage* base = BaseRdg();
  desc_.WriteValues(list, base ? &base->desc_ : nullptr);
}

void TRdgImage::SetImgName(const String& name) {
  if (name == desc_.ImgName) return;
  SetBase(nullptr);
  SetStep(nullptr);
  // The values become the single imgname line read with reset, so a new name also clears
  // rectangle, opacity, pins and margins.
  desc_.Values.Clear();
  desc_.Values.SetValue(u"imgname", name);
  ApplyValues(&desc_.Values, false, true);
}

TDesignRect& TRdgImage::ImgOpt() {
  // Called for its side effect: resolving the chain may inherit margins from a base RDG picture
  // before they are handed out.
  Width();
  return desc_.ImgOpt;
}

void TRdgImage::SetImgOpt(const TDesignRect* design) {
  if (design) {
    desc_.ImgOpt.Assign(design);
    desc_.ImgOptPinned = true;
  } else {
    desc_.ImgOptPinned = false;
    const TRdgImage* base = BaseRdg();
    // Set quietly so the taken-over margins stay unpinned; the change event would pin them again.
    desc_.ChangeImgOptQuietly([base](TDesignRect& margins) {
      if (base) {
        margins.Assign(&base->desc_.ImgOpt);
      } else {
        margins.SetEmpty(true);
      }
    });
  }
  Changed(this);
}

int32_t TRdgImage::GetAlphaBlendValue() {
  if (desc_.ImgAlpha != -1) return desc_.ImgAlpha;
  if (!ResolvePng()) return -1;
  // The chain's opacity is stored in the descriptor, so later calls skip resolving. AlphaPinned
  // stays false, so it is not written back.
  desc_.ImgAlpha = resolved_alpha_;
  return desc_.ImgAlpha;
}

void TRdgImage::SetAlphaBlendValue(int32_t value) {
  // Example: 300 becomes 255 and pins; -5 becomes -1 and unpins, falling back to the chain's
  // opacity.
  desc_.ImgAlpha = std::clamp(value, -1, 255);
  desc_.AlphaPinned = desc_.ImgAlpha != -1;
  Changed(this);
}

void TRdgImage::SetSmoothFilter(TPngSmoothFilter value) {
  if (value == desc_.SmoothFilter) return;
  desc_.SmoothFilter = value;
  Changed(this);
}

void TRdgImage::SetDuration(int32_t value) {
  if (value == desc_.Duration) return;
  desc_.SetDuration(value);
  SyncTimer();
  Changed(this);
}

// ---- Animation.

void TRdgImage::SyncTimer() {
  const TRdgTimerState& wanted = desc_.Timer;
  // No timer is created until the descriptor first asks for one; after that the real timer follows
  // every change of interval and enabled state.
  if (!wanted.Exists) return;
  if (!timer_) {
    timer_ = std::make_unique<TRdTimer>(nullptr);
    // Created disabled with no interval, so it is not running before the wanted state is applied
    // below.
    timer_->SetEnabled(false);
    timer_->SetInterval(0);
    timer_->SetOnTimer(TNotifyEvent::Bind<&TRdgImage::OnTimerTick>(this));
  }
  timer_->SetInterval(wanted.Interval);
  timer_->SetEnabled(wanted.Enabled);
}

void TRdgImage::FreeTimer() {
  // The wanted state is reset too, so SyncTimer creates no new timer until the descriptor asks
  // again.
  desc_.Timer = {};
  timer_.reset();
}

void TRdgImage::OnTimerTick(TObject*) { AdvanceFrame(true); }

void TRdgImage::BeforeDraw() {
  desc_.BeforeDraw();
  // Only a running animation refreshes the last-draw time that AdvanceFrame measures idleness
  // from.
  if (desc_.Timer.Enabled) last_draw_tick_ = g_tick_count();
  SyncTimer();
}

void TRdgImage::AdvanceFrame(bool from_timer) {
  if (from_timer && timer_) {
    // Unsigned subtraction stays right across the 32-bit tick counter's wraparound. Example:
    // interval 100 ms gives a limit of max(300, 3000) = 3000 ms, so a tick 3001 ms after the last
    // draw frees the timer.
    const int64_t idle = int64_t(uint32_t(g_tick_count() - last_draw_tick_));
    if (idle > std::max<int64_t>(3 * int64_t(timer_->Interval()), kIdleStopMs)) {
      // The timer may be the caller: it allows being freed in its own tick.
      FreeTimer();
      return;
    }
  }
  desc_.StepFrame();
  SyncTimer();
  if (!from_timer) return;
  // Only a timer step releases the frame picture, so ResolveSource looks up the next one, and
  // announces the change with this image as sender.
  SetStep(nullptr);
  NotifyChange(TChangeMode::Keep, this);
}

// ---- Changes.

void TRdgImage::NotifyChange(TChangeMode mode, TObject* sender) {
  // A Keep change from the base, or one with no sender, re-inherits the base's values before the
  // notice goes on.
  if (mode == TChangeMode::Keep && (!sender || sender == base_)) {
    if (TRdgImage* base = BaseRdg()) InheritFrom(*base);
  }
  inherited::NotifyChange(mode, sender);
}

void TRdgImage::NotifyUsers(TObject* sender) {
  DropResolved();
  // Pictures that use each other (a cycle of names) would pass the notice
  // round for ever: a notice that comes back while this one's users are
  // being told stops here.
  if (notifying_) return;
  // The guard's destructor clears the flag on every way out of this scope, an exception included.
  notifying_ = true;
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{notifying_};
  inherited::NotifyUsers(sender);
}

void TRdgImage::OnImgOptChange(TObject* sender) { Changed(sender); }

void TRdgImage::Changed(TObject* sender) {
  // A margin edit from the program pins the margins. When SettingNotEmpty holds, the first two
  // margins start at a third of the size and the other two at kSameMargin. Example: 90x60 gives 30
  // and 20.
  if (sender == &desc_.ImgOpt) {
    desc_.ImgOptPinned = true;
    if (desc_.ImgOpt.SettingNotEmpty()) {
      desc_.ImgOpt.SetMargins(Width() / 3, Height() / 3, TDesignRect::kSameMargin, TDesignRect::kSameMargin);
    }
  }
  DropResolved();
  // Users re-inherit on a change that comes from their base itself, so the
  // margins' change is announced as this picture's.
  inherited::Changed(sender == &desc_.ImgOpt ? this : sender);
}

// ---- Size and state.

bool TRdgImage::Empty() const { return desc_.ImgName.empty() && !base_; }

int32_t TRdgImage::Width() const {
  // The resolved size when the chain ends in a PNG; otherwise the descriptor's own rectangle,
  // whose sides are all 0 when unset.
  if (Self()->ResolvePng()) return resolved_rect_.Width();
  return desc_.ImgRect.Width();
}

int32_t TRdgImage::Height() const {
  if (Self()->ResolvePng()) return resolved_rect_.Height();
  return desc_.ImgRect.Height();
}

void TRdgImage::SetWidth(int32_t value) {
  // Only Right moves. The 64-bit sum is clamped, so a huge width cannot wrap Right below Left.
  desc_.ImgRect.Right = ClampToInt32(int64_t(desc_.ImgRect.Left) + value);
  DropResolved();
  Changed(this);
}

void TRdgImage::SetHeight(int32_t value) {
  desc_.ImgRect.Bottom = ClampToInt32(int64_t(desc_.ImgRect.Top) + value);
  DropResolved();
  Changed(this);
}

bool TRdgImage::Transparent() const {
  const TPngImage* png = Self()->ResolvePng();
  // With no resolved picture the image reports itself transparent.
  return png ? png->Transparent() : true;
}

bool TRdgImage::SupportsPartialTransparency() const {
  const TPngImage* png = Self()->ResolvePng();
  return png && png->SupportsPartialTransparency();
}

// ---- Pixels.

TColor TRdgImage::GetPixel(int32_t x, int32_t y) const {
  const TPngImage* png = Self()->ResolvePng();
  // Coordinates are in the rectangle's space and are shifted into the PNG's; outside the rectangle
  // the result is color 0.
  if (!png || x < 0 || y < 0 || x >= resolved_rect_.Width() || y >= resolved_rect_.Height()) return TColor(0);
  return png->GetPixel(x + resolved_rect_.Left, y + resolved_rect_.Top);
}

std::optional<uint8_t> TRdgImage::GetPixelAlpha(int32_t x, int32_t y) const {
  const TPngImage* png = Self()->ResolvePng();
  if (!png || x < 0 || y < 0 || x >= resolved_rect_.Width() || y >= resolved_rect_.Height()) return std::nullopt;
  return png->GetPixelAlpha(x + resolved_rect_.Left, y + resolved_rect_.Top);
}

void TRdgImage::SetPixel(int32_t x, int32_t y, TColor color) {
  TPngImage* png = ResolvePng();
  if (!png || x < 0 || y < 0 || x >= resolved_rect_.Width() || y >= resolved_rect_.Height()) return;
  png->SetPixel(x + resolved_rect_.Left, y + resolved_rect_.Top, color);
}

uint8_t* TRdgImage::ShiftedLine(int32_t row, bool alpha) const {
  TPngImage* png = Self()->ResolvePng();
  const int32_t width = resolved_rect_.Width();
  if (!png || row < 0 || row >= resolved_rect_.Height() || width == 0) return nullptr;
  const TChunkIHDR* header = png->Picture().Header();
  if (!header) return nullptr;
  // Bytes per pixel come from the header's layout bits; an alpha row has one byte per pixel.
  // Example: 32 bits gives 4.
  const int32_t bytes = alpha ? 1 : header->LayoutBits() / 8;
  if (bytes == 0) return nullptr;  // rows below 8 bits per pixel cannot be shifted bytewise
  const int32_t source_row = row + resolved_rect_.Top;
  const bool row_inside = source_row >= 0 && source_row < png->Height();
  uint8_t* line = !row_inside ? nullptr : alpha ? png->GetAlphaLine(source_row) : png->GetPixelLine(source_row);
  const int64_t left = resolved_rect_.Left;
  // A rectangle lying wholly inside the picture returns a pointer into the PNG's own row, with no
  // copy.
  if (line && left >= 0 && left + width <= png->Width()) return line + left * bytes;
  // With no alpha row for that source row, nullptr is returned instead of a zero-filled row.
  if (alpha && !line) return nullptr;
  std::vector<uint8_t>& buffer = alpha ? alpha_row_ : pixel_row_;
  // Otherwise the row is zero-filled and the overlap copied in. The buffer is reused, so the
  // pointer lasts only until the next call of that kind. Example: Left -2, width 5, picture 10
  // wide copies pixels 0..2 to buffer offset 2.
  buffer.assign(size_t(width) * size_t(bytes), 0);
  if (line) {
    const int64_t from = std::max<int64_t>(left, 0);
    const int64_t to = std::min<int64_t>(left + width, png->Width());
    if (from < to) std::memcpy(buffer.data() + (from - left) * bytes, line + from * bytes, size_t((to - from) * bytes));
  }
  return buffer.data();
}

uint8_t* TRdgImage::GetPixelLine(int32_t row) const { return ShiftedLine(row, false); }
uint8_t* TRdgImage::GetAlphaLine(int32_t row) const { return ShiftedLine(row, true); }

// ---- Drawing.

void TRdgImage::DrawEx(HDC dc, int32_t dest_x, uint32_t flags, TPngSmoothFilter smooth, bool gray, uint8_t alpha,
                       int32_t src_height, int32_t src_width, int32_t src_y, int32_t src_x, int32_t dest_height,
                       int32_t dest_width, int32_t dest_y) {
  BeforeDraw();
  // The parameters arrive in the overridden signature's order and are placed into the named fields
  // here.
  DrawResolved(dc, {.Dest = {dest_x, dest_y, dest_width, dest_height},
                    .Source = {src_x, src_y, src_width, src_height},
                    .Alpha = alpha,
                    .Gray = gray,
                    .Filter = smooth,
                    .Flags = flags});
}

void TRdgImage::DrawResolved(HDC dc, TGraphicDraw draw) {
  TPngImage* png = ResolvePng();
  if (!png || png->Empty()) return;
  // The window is in the rectangle's coordinates; far origins stay at the
  // edge of the coordinate range instead of wrapping round.
  const auto shifted = [](int32_t origin, int32_t by) {
    return int32_t(std::clamp<int64_t>(int64_t(origin) + by, INT32_MIN, INT32_MAX));
  };
  draw.Source.X = shifted(draw.Source.X, resolved_rect_.Left);
  draw.Source.Y = shifted(draw.Source.Y, resolved_rect_.Top);
  if (draw.Filter == psfDefault) draw.Filter = desc_.SmoothFilter;
  draw.Gray = draw.Gray || png->GrayMode();
  // MulTrunc, indexed by both values, combines the caller's opacity with the resolved one.
  draw.Alpha = MulTrunc[draw.Alpha][uint8_t(resolved_alpha_)];
  png->DrawWith(dc, draw);
}

void TRdgImage::DrawRdgImage(HDC dc, const TRect& rect, uint8_t opacity) {
  TDrawOptions options;
  options.Opacity = opacity;
  const TDesignRect& grid = desc_.ImgOpt;
  DrawNineGrid(options, dc, this, grid.StretchMode(), grid.Bottom(), grid.Right(), grid.Top(), grid.Left(), rect);
}

void TRdgImage::DrawAt(HDC dc, const TRect& rect, uint8_t opacity) {
  BeforeDraw();
  TPngImage* png = ResolvePng();
  if (!dc || !png || png->Empty() || opacity == 0) return;
  // When margins are set, the picture is drawn as a nine-grid. Otherwise the whole resolved
  // rectangle is stretched onto rect.
  if (!desc_.ImgOpt.GetEmpty()) {
    DrawRdgImage(dc, rect, opacity);
    return;
  }
  DrawResolved(dc, {.Dest = {rect.Left, rect.Top, rect.Width(), rect.Height()},
                    .Source = {0, 0, resolved_rect_.Width(), resolved_rect_.Height()},
                    .Alpha = opacity});
}

void TRdgImage::Draw(TCanvas& canvas, const TRect& rect) {
  DrawAt(canvas.Handle(), rect, 255);
  canvas.Changed();
}

void TRdgImage::DrawTransparent(TCanvas& canvas, const TRect& rect, uint8_t opacity) {
  DrawAt(canvas.Handle(), rect, opacity);
  canvas.Changed();
}

// ---- Copies.

void TRdgImage::Assign(const TPersistent* source) {
  if (source == this) return;
  if (!source) {
    SetStep(nullptr);
    SetBase(nullptr);
    // ApplyValues(nullptr) clears the name, animation and pins. Rectangle, opacity and margins are
    // reset here, the margins quietly so they stay unpinned.
    desc_.ApplyValues(nullptr, false, false);
    desc_.ImgRect = {};
    desc_.ImgAlpha = -1;
    desc_.ChangeImgOptQuietly([](TDesignRect& margins) { margins.SetEmpty(true); });
    SyncTimer();
    NotifyChange(TChangeMode::ClearModified, nullptr);
    return;
  }
  if (const auto* rdg = ObjectAs<TRdgImage>(source)) {
    desc_.CopyFrom(rdg->desc_);
    SyncTimer();
    // The source's links are shared, except any that point at this image, which would make a cycle
    // of one.
    SetBase(rdg->base_ == this ? nullptr : rdg->base_);
    SetStep(rdg->step_ == this ? nullptr : rdg->step_);
    // CopyFrom leaves the timer stopped; BeforeDraw sets a fresh time once the animation runs
    // again.
    last_draw_tick_ = 0;
    NotifyChange(TChangeMode::ClearModified, nullptr);
    return;
  }
  inherited::Assign(source);
}

void TRdgImage::AssignTo(TPersistent* dest) const {
  if (auto* png = ObjectAs<TPngImage>(dest)) {
    AssignToPng(*png);
  } else if (auto* bitmap = ObjectAs<TBitmap>(dest)) {
    AssignToBitmap(*bitmap);
  } else {
    inherited::AssignTo(dest);
  }
}

void TRdgImage::AssignToPng(TPngImage& dest) const {
  TRdgImage& self = *Self();
  TPngImage* png = self.ResolvePng();
  if (png == &dest) return;
  if (!png) {
    dest.Assign(nullptr);
    return;
  }
  dest.Assign(png);
  const int32_t width = Width(), height = Height();
  if (dest.Width() != width || dest.Height() != height) {
    // Crops the copied PNG to the size and offset of the resolved rectangle.
    dest.ResizeEx(width, height, resolved_rect_.Top, resolved_rect_.Left, true, 0);
  }
  dest.SetAlphaBlendValue(uint8_t(std::clamp(self.GetAlphaBlendValue(), 0, 255)));
  dest.SetSmoothFilter(desc_.SmoothFilter);
  dest.SetTextChunk(u"RDPNG", u"", true);
}

void TRdgImage::AssignToBitmap(TBitmap& dest) const {
  TRdgImage& self = *Self();
  const TPngImage* png = self.ResolvePng();
  if (!png) {
    dest.SetSize(0, 0);
    return;
  }
  // With partial transparency a 32-bit bitmap of defined alpha; otherwise
  // the picture's own format and palette, alpha ignored.
  if (png->SupportsPartialTransparency()) {
    dest.SetPixelFormat(pf32bit);
    dest.SetAlphaFormat(afDefined);
  } else {
    dest.SetAlphaFormat(afIgnored);
    dest.SetPixelFormat(png->BitmapPixelFormat());
  }
  dest.SetSize(Width(), Height());
  if (HPALETTE palette = png->CopyPaletteForBitmap()) dest.SetPalette(palette);
  TCanvas& canvas = dest.Canvas();
  // Filled black first, so pixels the draw leaves untouched have a defined colour.
  canvas.Brush().SetColor(clBlack);
  canvas.FillRect(TRect(0, 0, Width(), Height()));
  canvas.Draw(0, 0, &self);
}

// ---- Streaming.

void TRdgImage::SaveToStream(TStream& stream) const {
  TStringList lines;
  WriteValues(lines);
  lines.SetLineBreak(u"\r\n");
  lines.SetWriteBOM(true);
  lines.SaveToStream(stream, &TEncoding::UTF8());
}

void TRdgImage::LoadFromStream(TStream& stream) {
  desc_.Values.LoadFromStream(stream);
  ApplyValues(&desc_.Values, false, true);
}

void TRdgImage::DefineProperties(TFiler& filer) {
  bool has_data = !Empty();
  if (filer.Ancestor()) {
    const auto* ancestor = ObjectAs<TRdgImage>(filer.Ancestor());
    // With an ancestor, Text is written only when this image differs from it; without one, only
    // when it is not empty.
    has_data = !ancestor || !Equals(ancestor);
  }
  filer.DefineProperty(
      u"Text",
      [this](TReader& reader) {
        reader.ReadListBegin();
        desc_.Values.Clear();
        while (!reader.EndOfList()) desc_.Values.Add(reader.ReadString());
        reader.ReadListEnd();
        ApplyValues(&desc_.Values, false, true);
      },
      [this](TWriter& writer) {
        TStringList lines;
        WriteValues(lines);
        writer.WriteListBegin();
        for (int32_t i = 0; i < lines.Count(); ++i) writer.WriteString(lines.Strings(i));
        writer.WriteListEnd();
      },
      has_data && ObjectAs<TWriter>(&filer));
}

// ---- File format.

