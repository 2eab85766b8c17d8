#pragma once
// TRdgImage: a picture without pixels of its own. Its descriptor
// (rdg_descriptor.h) names another picture, found through the name
// resolver, and says which rectangle of it to show, how, and how to animate
// a numbered series of pictures. The image registers as a user of the
// pictures it refers to, so their changes reach it; a named RDG picture
// passes its values on (inheritance).
//
// Chains are walked iteratively and at most kMaxRdgChainDepth deep: a chain
// that comes back to a picture already met (A -> B -> A, or a name that
// resolves to the image itself) resolves to no picture, and the image says
// so once on the debugger output.

#include "vcl/win_api.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/image/picture/png_image_win.h"
#include "engine/image/picture/rd_graphic_win.h"
#include "engine/image/rdg/rdg_descriptor.h"
#include "engine/support/rd_timer.h"

// Turns a picture name into a shared picture (a TPngImage, a TRdgImage or
// none). The resolver keeps the pictures it hands out; an image only uses
// them. Returns the resolver that was installed.
using TRdgNameResolver = std::function<TRdGraphic*(const String& name)>;
TRdgNameResolver SetRdgNameResolver(TRdgNameResolver resolver);

// The millisecond tick count the animation measures the time since the last
// draw with; tests install their own. Returns the one that was installed.
using TRdgTickCount = uint32_t (*)();
TRdgTickCount SetRdgTickCount(TRdgTickCount tick_count);

inline constexpr int32_t kMaxRdgChainDepth = 32;

class TRdgImage : public TRdGraphic {
  RD_CLASS(TRdgImage, TRdGraphic)
  TRdgImage();
  ~TRdgImage() override;

  const TRdgDescriptor& Descriptor() const { return desc_; }
  TStringValueList& Values() { return desc_.Values; }

  // Reads a descriptor (nullptr clears it) and, unless `keep_pictures`,
  // drops the pictures and announces the change.
  void ApplyValues(const TStrings* list, bool keep_pictures, bool reset);
  // The descriptor's lines, without those equal to a base RDG picture's.
  void WriteValues(TStrings& list) const;

  const String& ImgName() const { return desc_.ImgName; }
  void SetImgName(const String& name);
  // Resolves the chain first (inheritance may give the margins).
  TDesignRect& ImgOpt();
  // nullptr unpins and takes the base RDG picture's margins (or none).
  void SetImgOpt(const TDesignRect* design);
  // The own opacity, else the one of the chain's first PNG (kept); -1 none.
  int32_t GetAlphaBlendValue();
  void SetAlphaBlendValue(int32_t value);
  TPngSmoothFilter SmoothFilter() const { return desc_.SmoothFilter; }
  void SetSmoothFilter(TPngSmoothFilter value);
  int32_t Duration() const { return desc_.Duration; }
  void SetDuration(int32_t value);

  // The picture the name stands for now: the current frame of an animation,
  // else the base picture (asking the resolver when there is none yet).
  TRdGraphic* ResolveSource();
  // The PNG finally drawn, with the rectangle and opacity gathered along the
  // chain; nullptr when the chain ends elsewhere or cycles.
  TPngImage* ResolvePng();
  TRect ResolvedRect() const;
  int32_t ResolvedAlpha() const { return resolved_alpha_; }
  // Takes over the base RDG picture's values (also on its changes).
  void InheritFrom(const TRdgImage& base);

  // Before every draw: runs or stops the animation's timer.
  virtual void BeforeDraw();
  // One animation step; `from_timer` when the timer calls: a timer that
  // fired more than max(3 intervals, 3 s) after the last draw frees itself.
  virtual void AdvanceFrame(bool from_timer);
  // The nine-grid drawing by ImgOpt, the pieces at `opacity` times the
  // resolved opacity.
  void DrawRdgImage(HDC dc, const TRect& rect, uint8_t opacity);
  // The animation's timer, nullptr when none is held.
  const TRdTimer* Timer() const { return timer_.get(); }

  // ---- TGraphic.
  void Assign(const TPersistent* source) override;
  bool Empty() const override;
  int32_t Width() const override;
  int32_t Height() const override;
  void SetWidth(int32_t value) override;
  void SetHeight(int32_t value) override;
  bool Transparent() const override;
  void SetTransparent(bool) override {}
  bool SupportsPartialTransparency() const override;
  void LoadFromStream(TStream& stream) override;
  // UTF-8 with a byte-order mark, lines ended by CR LF.
  void SaveToStream(TStream& stream) const override;
  void LoadFromClipboardFormat(uint16_t, HANDLE, HPALETTE) override {}
  void SaveToClipboardFormat(uint16_t&, HANDLE&, HPALETTE&) const override {}
  // The descriptor as the string-list property "Text".
  void DefineProperties(TFiler& filer) override;
  void Changed(TObject* sender) override;

  // ---- TRdGraphic.
  void NotifyChange(TChangeMode mode, TObject* sender) override;
  void NotifyUsers(TObject* sender) override;
  uint8_t* GetAlphaLine(int32_t row) const override;
  uint8_t* GetPixelLine(int32_t row) const override;
  TColor GetPixel(int32_t x, int32_t y) const override;
  std::optional<uint8_t> GetPixelAlpha(int32_t x, int32_t y) const override;
  void SetPixel(int32_t x, int32_t y, TColor color) override;
  using TRdGraphic::DrawEx;
  // The resolved PNG's draw, the source window shifted by the rectangle,
  // `alpha` times the resolved opacity, psfDefault meaning SmoothFilter.
  void DrawEx(HDC dc, int32_t dest_x, uint32_t flags, TPngSmoothFilter smooth, bool gray, uint8_t alpha,
              int32_t src_height, int32_t src_width, int32_t src_y, int32_t src_x, int32_t dest_height,
              int32_t dest_width, int32_t dest_y) override;

 protected:
  void Draw(TCanvas& canvas, const TRect& rect) override;
  void DrawTransparent(TCanvas& canvas, const TRect& rect, uint8_t opacity) override;
  void AssignTo(TPersistent* dest) const override;
  void ForgetGraphic(TRdGraphic* graphic) override;

 private:
  TRdgImage* Self() const { return const_cast<TRdgImage*>(this); }
  // Asks the resolver; a name that gives this image itself gives none.
  TRdGraphic* Resolve(const String& name);
  void SetBase(TRdGraphic* picture);
  void SetStep(TRdGraphic* picture);
  TRdgImage* BaseRdg() const;
  void DropResolved();
  void ReportCycle();
  // Makes the real timer what the descriptor asks for.
  void SyncTimer();
  void FreeTimer();
  void OnTimerTick(TObject* sender);
  void OnImgOptChange(TObject* sender);
  void DrawAt(HDC dc, const TRect& rect, uint8_t opacity);
  // DrawEx after BeforeDraw, for callers that ran it already.
  void DrawResolved(HDC dc, TGraphicDraw draw);
  void AssignToPng(TPngImage& dest) const;
  void AssignToBitmap(TBitmap& dest) const;
  // A row of the resolved picture shifted by the rectangle (pixels or alpha),
  // padded in a private buffer where the rectangle leaves the picture.
  uint8_t* ShiftedLine(int32_t row, bool alpha) const;

  TRdgDescriptor desc_;
  TRdGraphic* base_ = nullptr;  // not owned; registered as its user
  TRdGraphic* step_ = nullptr;  // the current frame's picture, likewise
  std::unique_ptr<TRdTimer> timer_;
  uint32_t last_draw_tick_ = 0;
  TPngImage* resolved_png_ = nullptr;
  TRdgRect resolved_rect_;
  int32_t resolved_alpha_ = -1;
  bool notifying_ = false;      // telling the users; a notice coming round a cycle stops here
  bool cycle_reported_ = false;
  mutable std::vector<uint8_t> pixel_row_;
  mutable std::vector<uint8_t> alpha_row_;
};
