// TPngImage on Windows: usage counts and the framework's release path, the
// scratch pool, DCs and their registries, copies with framework bitmaps and
// icons, pixels per type, and a picture streamed in a form and drawn.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <thread>

#include "support/dib_surface.h"
#include "engine/engine_startup.h"
#include "engine/image/picture/image_dc_registry_win.h"
#include "engine/image/picture/scratch_images_win.h"
#include "engine/image/png/png_errors.h"
#include "rtl/reader.h"
#include "rtl/writer.h"
#include "vcl/colors.h"
#include "vcl/file_formats.h"
#include "vcl/handle_owners.h"
#include "vcl/icon.h"
#include "vcl/picture.h"

// A component with a Picture property, so a TPngImage can be written and read by TWriter and
// TReader as part of a form. The setter assigns into the holder's own TPicture, which it keeps for
// its lifetime.
class TPngHolder : public TComponent {
  RD_CLASS(TPngHolder, TComponent)
  explicit TPngHolder(TComponent* owner) : TComponent(owner) {}
  TPicture* Picture() const { return picture_.get(); }
  void SetPicture(TPicture* value) { picture_->Assign(value); }

 private:
  std::unique_ptr<TPicture> picture_ = std::make_unique<TPicture>();
};
// Registers the getter and setter so the streaming code finds Picture by name.
RD_DEFINE_CLASS(TPngHolder, Prop(u"Picture", &TPngHolder::Picture, &TPngHolder::SetPicture))

// Stands for an RDG picture: a user of another graphic.
class TDerivedPng : public TPngImage {
  RD_CLASS(TDerivedPng, TPngImage)
  TDerivedPng() = default;
  TRdGraphic* shown = nullptr;
  int changes = 0;
  // Records each notification before passing it on to the base, so tests can check how many
  // arrived and with which mode and sender.
  void NotifyChange(TChangeMode mode, TObject* sender) override {
    ++changes;
    last_mode = mode;
    last_sender = sender;
    TPngImage::NotifyChange(mode, sender);
  }
  TChangeMode last_mode = TChangeMode::Keep;
  TObject* last_sender = nullptr;

 protected:
  // The users test expects this when a graphic this user was added to is destroyed; clearing shown
  // makes that visible.
  void ForgetGraphic(TRdGraphic* graphic) override {
    if (graphic == shown) shown = nullptr;
  }
};
RD_DEFINE_CLASS(TDerivedPng)

class TChangeCounter : public TObject {
 public:
  // Target of OnChange in the users test; counts how often the event fires.
  int fired = 0;
  void Fired(TObject*) { ++fired; }
};

namespace {

// CreateBlank takes height before width, so the helper reorders w and h; with_dc is passed
// through.
TPngImagePtr NewImage(uint8_t type, uint8_t depth, bool want32, int32_t w, int32_t h, bool with_dc = false) {
  TPngImagePtr image(CreateObject<TPngImage>());
  image->CreateBlank(type, depth, want32, with_dc, h, w);
  return image;
}

// Reads one pixel straight from the scan line as 0xAARRGGBB, alpha included; it assumes 4 bytes
// per pixel, as the 32-bit bitmaps it is used on have.
uint32_t PixelBits(TBitmap& bitmap, int32_t x, int32_t y) {
  return static_cast<const uint32_t*>(bitmap.ScanLine(y))[x];
}

// The picture takes over the pointer's single count and AddRef(false) adds a second. Ending the
// picture's hold leaves the image alive at count 1, and its Free is the last release.
TEST(PngImageLife, FreeingAnImageAnotherHolderKeepsLeavesItUsable) {
  TPicture picture;
  TPngImagePtr made = NewImage(kPngTrueColorAlpha, 8, true, 4, 4);
  TPngImage* image = made.get();
  image->AddRef(false);  // a second holder
  picture.TakeGraphic(TGraphicPtr(made.release()));
  EXPECT_EQ(image->UsageCount(), 2);
  picture.TakeGraphic(nullptr);  // the picture's hold ends
  EXPECT_EQ(image->UsageCount(), 1);
  image->SetPixel(1, 1, TColor(0x80112233));
  EXPECT_EQ(uint32_t(image->GetPixel(1, 1)), 0x80112233u);
  image->Free();  // the last hold: destroyed (ASan and the counts would see otherwise)
}

// AddRef(true) saves the DC state only on the first such call; the viewport origin set after it
// stays until the count falls back to 1, not at the first Free.
TEST(PngImageLife, AddRefSavesTheDcStateUntilTheCountFallsBack) {
  TPngImagePtr image = NewImage(kPngTrueColorAlpha, 8, true, 8, 8, true);
  HDC dc = image->Canvas().Handle();
  POINT origin{};
  EXPECT_EQ(image->AddRef(true), 2);
  SetViewportOrgEx(dc, 3, 4, nullptr);
  EXPECT_EQ(image->AddRef(true), 3) << "a second save is not taken";
  image->Free();
  GetViewportOrgEx(dc, &origin);
  EXPECT_EQ(origin.x, 3) << "count 2: not yet back at the saved level";
  image->Free();
  GetViewportOrgEx(dc, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
  EXPECT_EQ(image->UsageCount(), 1);

  TDerivedPng derived;
  // AddRef and Release on a class derived from TPngImage throw EPngError. Both are tried through
  // plain function pointers, and reaching ADD_FAILURE means nothing was thrown.
  for (auto call : {+[](TPngImage& i) { i.AddRef(false); }, +[](TPngImage& i) { i.Release(); }}) {
    try {
      call(derived);
      ADD_FAILURE() << "no error";
    } catch (const EPngError& e) {
      EXPECT_EQ(e.Message(), u"2.671 only support TPngimage! ");
    }
  }
}

// Adding the same user twice registers it once. A change reaches it with mode Keep and the base as
// sender, alongside OnChange, and destroying the base sends SourceGone and calls ForgetGraphic.
TEST(PngImageLife, UsersHearOfChangesAndOfTheGraphicsEnd) {
  TDerivedPng user;
  TChangeCounter counter;
  {
    TPngImage base;
    base.CreateBlank(kPngTrueColor, 8, false, false, 2, 2);
    ASSERT_TRUE(base.AddUser(&user));
    ASSERT_TRUE(base.AddUser(&user));
    EXPECT_EQ(base.UserCount(), 1);
    user.shown = &base;
    base.OnChange = MakeEvent<&TChangeCounter::Fired>(&counter);
    base.SetModified(true);  // Changed
    EXPECT_EQ(user.changes, 1);
    EXPECT_EQ(user.last_mode, TChangeMode::Keep);
    EXPECT_EQ(user.last_sender, &base);
    EXPECT_EQ(counter.fired, 1);
    bool modified_before = base.Modified();
    // ClearModified passes on the sender given, here the user rather than the base, and resets
    // Modified.
    base.NotifyChange(TChangeMode::ClearModified, &user);
    EXPECT_TRUE(modified_before);
    EXPECT_FALSE(base.Modified());
    EXPECT_EQ(user.last_sender, &user) << "the sender given is passed on";
    base.RemoveUser(&user);
    base.SetModified(true);
    EXPECT_EQ(user.changes, 2) << "a removed user hears nothing";
    // Added back so that leaving the scope destroys base while user is still registered.
    base.AddUser(&user);
  }
  EXPECT_EQ(user.last_mode, TChangeMode::SourceGone);
  EXPECT_EQ(user.shown, nullptr);
}

TEST(EngineStartup, RunsOnceAndRegistersThePngFormat) {
  // StartEngine returns false when it has already run; the environment ran it, so the registry
  // already knows .png and the class name.
  EXPECT_FALSE(StartEngine()) << "the test environment started it";
  EXPECT_EQ(GraphicFileFormats().FindExt(u".png"), &TPngImage::StaticClass());
  EXPECT_EQ(GraphicFileFormats().FindClassName(u"TPngImage"), &TPngImage::StaticClass());
}

TEST(ScratchPool, GrowsReusesAndEvictsTheSmallestIdleImage) {
  TPngImage* first;
  {
    // A 50 x 50 request gets at least 150 x 150, and the pool holds a count of its own, so a taken
    // image shows 2.
    TPngImagePtr scratch = AcquireScratch32({.Width = 50, .Height = 50});
    first = scratch.get();
    EXPECT_GE(scratch->Width(), 150);
    EXPECT_GE(scratch->Height(), 150);
    EXPECT_EQ(scratch->UsageCount(), 2);
    scratch->SetAlphaBlendValue(9);
    // While it is taken, a second request gets another image.
    TPngImagePtr other = AcquireScratch32({.Width = 50, .Height = 50});
    EXPECT_NE(other.get(), first);
  }
  // Once the first scratch is idle again, 60 x 40 fits in it, so the same image comes back with
  // its opacity reset.
  TPngImagePtr again = AcquireScratch32({.Width = 60, .Height = 40});
  EXPECT_EQ(again.get(), first);
  EXPECT_EQ(again->AlphaBlendValue(), 255) << "settings reset when taken";
  again.reset();

  // Another thread never uses the pool: exactly the size asked for.
  std::thread([] {
    // Off the pool's thread the image is made fresh, at exactly the size asked for and with only
    // the caller's count.
    TPngImagePtr fresh = AcquireScratch32({.Width = 50, .Height = 50});
    EXPECT_EQ(fresh->Width(), 50);
    EXPECT_EQ(fresh->UsageCount(), 1);
  }).join();

  // Fill every slot with idle images of growing size (none fits the next
  // request); then a request that none fits evicts the smallest idle one.
  for (int32_t side : {160, 300, 500, 700, 1000, 1400}) {
    // Each taken image goes back idle at the end of its iteration; as sizes grow, none fits the
    // next request, so each fills a new slot.
    TPngImagePtr taken = AcquireScratch32({.Width = side, .Height = side, .WithDc = false});
  }
  // Snapshots every slot and the smallest idle area so the slot the huge request replaces can be
  // found.
  TPngImage* before[kScratchPoolSlots];
  int64_t smallest = INT64_MAX;
  for (int i = 0; i < kScratchPoolSlots; ++i) {
    before[i] = ScratchPoolSlot(i);
    ASSERT_NE(before[i], nullptr) << "slot " << i;
    smallest = std::min<int64_t>(smallest, int64_t(before[i]->Width()) * before[i]->Height());
  }
  // 3000 x 3000 fits no idle image, so exactly one slot is replaced: the smallest, and the first
  // of two equals.
  TPngImagePtr huge = AcquireScratch32({.Width = 3000, .Height = 3000, .WithDc = false});
  int changed = -1;
  for (int i = 0; i < kScratchPoolSlots; ++i) {
    if (ScratchPoolSlot(i) == before[i]) continue;
    EXPECT_EQ(changed, -1) << "one slot changes";
    changed = i;
  }
  ASSERT_GE(changed, 0);
  EXPECT_EQ(ScratchPoolSlot(changed), huge.get());
  EXPECT_EQ(changed, 0) << "the first of the two smallest (150 x 150) images";
  EXPECT_EQ(smallest, 150 * 150);
  // Here the margin is a fixed 1000 rather than a multiple: 3000 asked gives 4000.
  EXPECT_EQ(huge->Width(), 3000 + 1000);
}

TEST(PngImageDevice, CanvasDcsAndSectionsAreAllGivenBack) {
  const TFrameworkHandleCounts before = FrameworkHandleCounts();
  const int32_t registered = RegisteredImageDcCount();
  // The 1000 images alternate between 24 bits and 24 with alpha; each canvas makes a DC and a
  // section, and the DC is registered only for the alpha type. Each image dies at the end of its
  // iteration, so the counts must come back to where they started.
  for (int i = 0; i < 1000; ++i) {
    TPngImagePtr image = NewImage(i % 2 ? kPngTrueColorAlpha : kPngTrueColor, 8, false, 16, 12);
    TCanvas& canvas = image->Canvas();
    canvas.Brush().SetColor(clRed);
    canvas.FillRect(TRect(0, 0, 4, 4));
    EXPECT_EQ(ImageOfDc(canvas.Handle()), i % 2 ? image.get() : nullptr) << "only 32-bit DCs are registered";
    if (i == 0) {
      TFrameworkHandleCounts during = FrameworkHandleCounts();
      EXPECT_EQ(during.DeviceContexts, before.DeviceContexts + 1);
      EXPECT_EQ(during.GdiObjects, before.GdiObjects + 1);
      // clRed is 0x0000FF in TColor, with red in the low byte; GetPixel's low 24 bits read the
      // same once the canvas fill reached the pixels.
      EXPECT_EQ(uint32_t(image->GetPixel(1, 1)) & 0xFFFFFF, 0x0000FFu) << "the canvas drew into the pixels";
    }
  }
  EXPECT_EQ(FrameworkHandleCounts(), before);
  EXPECT_EQ(RegisteredImageDcCount(), registered);
}

// The antialias switch maps to font quality. SetFontEx takes the other font's attributes, but the
// switch is applied again, and turning it off gives DEFAULT_QUALITY in the LOGFONT.
TEST(PngImageDevice, TheCanvasFontKeepsItsAntialiasSwitchThroughChanges) {
  TPngImagePtr image = NewImage(kPngTrueColorAlpha, 8, true, 4, 4);
  TCanvasFont& font = image->Canvas().CanvasFont();
  EXPECT_EQ(font.Quality(), fqDefault);
  font.SetAntialias(true);
  EXPECT_EQ(font.Quality(), fqAntialiased);
  LOGFONTW log{};
  GetObjectW(font.Handle(), sizeof log, &log);
  EXPECT_EQ(log.lfQuality, ANTIALIASED_QUALITY);
  TFont other;
  other.SetSize(20);
  image->Canvas().SetFontEx(other);
  EXPECT_EQ(font.Size(), 20);
  EXPECT_EQ(font.Quality(), fqAntialiased) << "applied again after the change";
  font.SetAntialias(false);
  GetObjectW(font.Handle(), sizeof log, &log);
  EXPECT_EQ(log.lfQuality, DEFAULT_QUALITY);
}

TEST(PngImageDevice, PixelsMoveBackToMemoryWhenTheDcGoes) {
  // Making a DC turns 24 bits with alpha into 32. A pixel set through GDI outlives
  // ReleaseDeviceContext, and RGB(1,2,3) reads as 0x030201 because TColor keeps red in the low
  // byte.
  TPngImagePtr image = NewImage(kPngTrueColorAlpha, 8, false, 5, 5);
  HDC dc = image->DeviceContext();
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(image->Picture().Is32Bit()) << "24 bits with alpha become 32 for the DC";
  ::SetPixel(dc, 2, 3, RGB(1, 2, 3));
  image->ReleaseDeviceContext();
  EXPECT_FALSE(image->HasDeviceContext());
  EXPECT_EQ(uint32_t(image->GetPixel(2, 3)) & 0xFFFFFF, 0x030201u);
}

TEST(PngImageCopies, StraightAndPremultipliedAlphaGoIntoABitmapMarkedForWhatItHolds) {
  // Drawn onto transparent black: the bitmap holds premultiplied colours.
  for (bool premultiplied : {false, true}) {
    SCOPED_TRACE(premultiplied);
    TPngImagePtr image = NewImage(kPngTrueColorAlpha, 8, false, 3, 2);
    image->SetPixel(1, 1, TColor(0x00804020));
    image->GetAlphaLine(1)[1] = 128;
    if (premultiplied) {
      image->ConvertTo32Bit();
      image->Picture().PixelLine(1)[4 + 0] = 0x10;  // a premultiplied colour, blue 0x10 at alpha 128
      image->SetAlphaMode(TPngAlphaMode::Premultiplied);
    }
    TBitmap bitmap;
    bitmap.Assign(image.get());
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
    EXPECT_EQ(bitmap.AlphaFormat(), afPremultiplied);
    EXPECT_EQ(PixelBits(bitmap, 1, 1), premultiplied ? 0x80204010u : 0x80102040u);
    EXPECT_EQ(PixelBits(bitmap, 0, 0), 0u);

    // The image made back from the bitmap stays premultiplied, so GetPixel returns the stored
    // colours in TColor order under alpha: 0x80402010 for the straight case.
    TPngImagePtr back(CreateObject<TPngImage>());
    back->Assign(&bitmap);
    EXPECT_EQ(back->Picture().Header()->ColorType, kPngTrueColorAlpha);
    EXPECT_EQ(back->AlphaMode(), TPngAlphaMode::Premultiplied);
    EXPECT_EQ(uint32_t(back->GetPixel(1, 1)), premultiplied ? 0x80104020u : 0x80402010u);
  }
}

// A bitmap copy shows the picture as it is drawn: its opacity and grey mode
// go along, over black.
TEST(PngImageCopies, ABitmapCopyHasThePicturesOpacityAndGreyMode) {
  for (bool with_alpha : {false, true}) {
    for (bool gray : {false, true}) {
      SCOPED_TRACE(std::string(with_alpha ? "alpha" : "opaque") + (gray ? ", grey" : ""));
      TPngImagePtr image = NewImage(with_alpha ? kPngTrueColorAlpha : kPngTrueColor, 8, false, 2, 1);
      image->SetPixel(0, 0, clRed);
      if (with_alpha) image->GetAlphaLine(0)[0] = 255;
      // Grey mode is tried at full opacity and colour at opacity 128, so red over black reads
      // about 128 with no green or blue.
      image->SetAlphaBlendValue(gray ? 255 : 128);
      image->SetGrayMode(gray);
      TBitmap bitmap;
      bitmap.Assign(image.get());
      ASSERT_EQ(bitmap.PixelFormat(), with_alpha ? pf32bit : pf24bit);
      const uint32_t rgb = uint32_t(ColorToRGB(bitmap.Canvas().Pixels(0, 0)));
      const int red = int(rgb & 0xFF), green = int(rgb >> 8 & 0xFF), blue = int(rgb >> 16 & 0xFF);
      if (gray) {
        EXPECT_GT(red, 0);
        EXPECT_EQ(green, red);
        EXPECT_EQ(blue, red);
      } else {
        EXPECT_NEAR(red, 128, 1);
        EXPECT_EQ(green + blue, 0);
      }
      if (with_alpha) {
        // The alpha byte of the copy carries the picture's opacity: 255 for grey, about 128
        // otherwise.
        EXPECT_NEAR(int(PixelBits(bitmap, 0, 0) >> 24), gray ? 255 : 128, 1);
      }
    }
  }
}

TEST(PngImageCopies, BitmapsOfEveryKindBecomeImagesAndBack) {
  // 24 bits.
  TBitmap rgb(4, 3, pf24bit);
  rgb.Canvas().SetPixels(2, 1, TColor(0x00336699));
  TPngImagePtr image(CreateObject<TPngImage>());
  image->Assign(&rgb);
  EXPECT_EQ(image->Picture().Header()->ColorType, kPngTrueColor);
  EXPECT_EQ(uint32_t(image->GetPixel(2, 1)), 0x336699u);
  EXPECT_EQ(image->TransparencyMode(), 0);
  TBitmap out;
  out.Assign(image.get());
  EXPECT_EQ(out.PixelFormat(), pf24bit);
  EXPECT_EQ(out.Canvas().Pixels(2, 1), TColor(0x336699));

  // A plain 32-bit surface drawn by the device carries no alpha: opaque.
  TBitmap plain(2, 2, pf32bit);
  plain.Canvas().SetPixels(0, 0, clRed);
  image->Assign(&plain);
  EXPECT_EQ(uint32_t(image->GetPixel(0, 0)), 0xFF0000FFu);

  // A palette.
  TBitmap indexed(4, 2, pf8bit);
  indexed.Canvas().SetPixels(1, 0, clWhite);
  image->Assign(&indexed);
  EXPECT_EQ(image->Picture().Header()->ColorType, kPngIndexed);
  EXPECT_EQ(uint32_t(image->GetPixel(1, 0)), 0xFFFFFFu);
  EXPECT_EQ(uint32_t(image->GetPixel(0, 0)), 0u);
  out.Assign(image.get());
  EXPECT_EQ(out.PixelFormat(), pf8bit);
  EXPECT_EQ(out.Canvas().Pixels(1, 0), clWhite);

  // A transparent colour.
  rgb.SetTransparentColor(TColor(0x00336699));
  rgb.SetTransparent(true);
  image->Assign(&rgb);
  EXPECT_EQ(image->TransparencyMode(), 1);
  TBitmap keyed;
  keyed.Assign(image.get());
  EXPECT_TRUE(keyed.Transparent());
  EXPECT_EQ(keyed.TransparentColor(), TColor(0x336699));
}

TEST(PngImageCopies, IconsWithAlphaAndWithOnlyAMask) {
  // With alpha: a 32-bit colour bitmap.
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = 4;
  header.bV5Height = -4;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int i = 0; i < 16; ++i) pixels[i] = 0;
  pixels[5] = 0xFF00FF00;   // opaque green at (1, 1)
  pixels[10] = 0x80000080;  // half-transparent blue, premultiplied, at (2, 2)
  HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, color};
  TIcon icon;
  icon.SetHandle(CreateIconIndirect(&info));
  TPngImagePtr image(CreateObject<TPngImage>());
  image->Assign(&icon);
  EXPECT_EQ(image->Width(), 4);
  EXPECT_EQ(uint32_t(image->GetPixel(1, 1)), 0xFF00FF00u);
  EXPECT_EQ(uint32_t(image->GetPixel(2, 2)) >> 24, 0x80u);
  EXPECT_EQ(uint32_t(image->GetPixel(0, 0)) >> 24, 0u);
  // Icon colour with alpha comes in as premultiplied.
  EXPECT_EQ(image->AlphaMode(), TPngAlphaMode::Premultiplied);

  // Without alpha: the mask decides.
  for (int i = 0; i < 16; ++i) pixels[i] = 0x00FF0000;  // red, no alpha
  // A set mask bit makes a pixel transparent; row 1's first byte 0x7F has only its top bit clear,
  // so only (0,1) shows, as opaque red 0xFF0000FF.
  const uint16_t mask_rows[4] = {0xFF, 0x7F, 0xFF, 0xFF};  // word-aligned rows; (0, 1) shows
  HBITMAP mask2 = CreateBitmap(4, 4, 1, 1, mask_rows);
  ICONINFO info2{TRUE, 0, 0, mask2, color};
  TIcon masked;
  masked.SetHandle(CreateIconIndirect(&info2));
  image->Assign(&masked);
  EXPECT_EQ(uint32_t(image->GetPixel(0, 1)), 0xFF0000FFu);
  EXPECT_EQ(uint32_t(image->GetPixel(1, 1)), 0u);
  EXPECT_EQ(uint32_t(image->GetPixel(0, 0)), 0u);

  // Loaded into an image that shares its pixels with another, keeping its
  // type: the other keeps its pixels.
  TPngImagePtr twin = NewImage(kPngTrueColorAlpha, 8, true, 4, 4);
  twin->SetPixel(0, 1, TColor(0x00336699));
  TPngImagePtr sharing(CreateObject<TPngImage>());
  sharing->Assign(twin.get());
  ASSERT_NE(sharing->Picture().SharedData(), nullptr);
  ASSERT_TRUE(sharing->LoadFromIcon(masked.Handle(), false));
  EXPECT_EQ(uint32_t(sharing->GetPixel(0, 1)), 0xFF0000FFu);
  EXPECT_EQ(uint32_t(twin->GetPixel(0, 1)), 0xFF336699u);
  // The icons were built from copies of these bitmaps, so the bitmaps remain the test's to delete.
  DeleteObject(mask);
  DeleteObject(mask2);
  DeleteObject(color);
}

TEST(PngImageDevice, AlphaForNarrowGreyKeepsThePixelsInTheDc) {
  // Grey of 1, 2 or 4 bits with an alpha plane keeps its DC. GDI drawing must show in GetPixel
  // after GdiFlush, while the alpha plane keeps 200 for the pixel drawn at (3,2).
  for (uint8_t depth : {1, 2, 4}) {
    SCOPED_TRACE(depth);
    TPngImagePtr image = NewImage(kPngGrey, depth, false, 5, 3, true);
    image->SetPixel(1, 1, clWhite);
    image->SetAllAlpha(200);
    ASSERT_TRUE(image->HasDeviceContext());
    ::SetPixel(image->DeviceContext(), 3, 2, RGB(255, 255, 255));
    GdiFlush();
    EXPECT_EQ(uint32_t(image->GetPixel(3, 2)) & 0xFFFFFF, 0xFFFFFFu) << "drawing on the DC reaches the pixels";
    EXPECT_EQ(uint32_t(image->GetPixel(1, 1)) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(uint32_t(image->GetPixel(0, 0)) & 0xFFFFFF, 0u);
    EXPECT_EQ(image->Picture().ReadAlphaLine(2)[3], 200);
  }
}

TEST(PngImagePixels, ReadAndWrittenThroughTheFrameworkColoursPerType) {
  struct TCase {
    uint8_t Type, Depth;
    bool Want32;
    TColor Written;
    uint32_t Read;
  };
  const TCase cases[] = {
      {kPngTrueColor, 8, false, clRed, 0x0000FF},
      {kPngTrueColorAlpha, 8, true, clBlue, 0xFFFF0000},
      {kPngGrey, 8, false, clWhite, 0xFFFFFF},
      {kPngGreyAlpha, 8, false, TColor(0x000055), 0x555555},
      {kPngDeviceBitmap, 8, false, TColor(0x00336699), 0x336699},
  };
  // Each type writes and reads the last pixel (5,3). Reading one past the width gives 0, and
  // writing at x = -1 must not throw.
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Type));
    TPngImagePtr image = NewImage(c.Type, c.Depth, c.Want32, 6, 4);
    image->SetPixel(5, 3, c.Written);
    EXPECT_EQ(uint32_t(image->GetPixel(5, 3)), c.Read);
    EXPECT_EQ(uint32_t(image->GetPixel(6, 3)), 0u);
    image->SetPixel(-1, 0, c.Written);
  }
  // A system colour resolves to what the system uses.
  TPngImagePtr image = NewImage(kPngTrueColor, 8, false, 2, 2);
  image->SetPixel(0, 0, clBtnFace);
  EXPECT_EQ(uint32_t(image->GetPixel(0, 0)), uint32_t(GetSysColor(COLOR_BTNFACE)));
}

TEST(PngImagePixels, ConvertTo32BitDrawsOtherTypesPremultiplied) {
  // Grey 0x80 becomes opaque 0xFF808080 at the same size.
  TPngImagePtr grey = NewImage(kPngGrey, 8, false, 3, 2);
  grey->SetPixel(2, 1, TColor(0x808080));
  ASSERT_TRUE(grey->ConvertTo32Bit());
  EXPECT_TRUE(grey->Picture().Is32Bit());
  EXPECT_EQ(uint32_t(grey->GetPixel(2, 1)), 0xFF808080u);
  EXPECT_EQ(grey->Width(), 3);

  // Palette entry 1 is red and alpha is 128, so the converted pixel is red halved to 0x80 under
  // premultiplied alpha 0x80.
  TPngImagePtr indexed = NewImage(kPngIndexed, 8, false, 2, 1);
  TChunkPLTE& plte = *indexed->Picture().Chunks().Find<TChunkPLTE>();
  plte.Entries[1] = {0, 0, 255, 0};  // red
  indexed->Picture().Header()->SetPaletteColors(indexed->Picture().Chunks(), indexed->Picture().GammaTable);
  indexed->GetPixelLine(0)[1] = 1;
  indexed->SetAllAlpha(128);
  ASSERT_TRUE(indexed->ConvertTo32Bit());
  EXPECT_EQ(indexed->AlphaMode(), TPngAlphaMode::Premultiplied);
  EXPECT_EQ(uint32_t(indexed->GetPixel(1, 0)), 0x80000080u) << "red at alpha 128, premultiplied";

  TPngImage none;
  // An empty image has nothing to convert and returns false.
  EXPECT_FALSE(none.ConvertTo32Bit());
}

TEST(PngImageCopies, ClipboardFormatAndPaletteRoundTrips) {
  TPngImagePtr image = NewImage(kPngTrueColor, 8, false, 3, 2);
  image->SetPixel(2, 1, TColor(0x00123456));
  uint16_t format = 0;
  HANDLE data = nullptr;
  HPALETTE palette = nullptr;
  // Gives a CF_BITMAP handle that the test then owns and deletes after loading from it.
  image->SaveToClipboardFormat(format, data, palette);
  EXPECT_EQ(format, CF_BITMAP);
  TPngImagePtr back(CreateObject<TPngImage>());
  back->LoadFromClipboardFormat(format, data, palette);
  DeleteObject(data);
  EXPECT_EQ(back->Width(), 3);
  EXPECT_EQ(uint32_t(back->GetPixel(2, 1)) & 0xFFFFFF, 0x123456u);
  // The clipboard's copy is a 32-bit device bitmap here; its pixels show.
  if (back->Picture().Is32Bit()) {
    EXPECT_EQ(uint32_t(back->GetPixel(2, 1)) >> 24, 255u);
  }

  // The palette of a palette type, made from its colours; a new one replaces it.
  TPngImagePtr grey = NewImage(kPngGrey, 4, false, 2, 2);
  PALETTEENTRY entries[16];
  ASSERT_EQ(GetPaletteEntries(grey->Palette(), 0, 16, entries), 16u);
  EXPECT_EQ(entries[15].peRed, 255);
  EXPECT_EQ(entries[1].peGreen, 17);
  EXPECT_EQ(image->Palette(), nullptr) << "truecolour has none";
  LOGPALETTE one{0x300, 1, {{1, 2, 3, 0}}};
  HPALETTE replacement = CreatePalette(&one);
  // The DC is made first so SetPalette has one to select the new palette into.
  grey->DeviceContext();
  grey->SetPalette(replacement);
  EXPECT_EQ(grey->Palette(), replacement);
  EXPECT_EQ(GetCurrentObject(grey->DeviceContext(), OBJ_PAL), replacement) << "selected into the DC";

  // A palette picture just loaded (nothing decoded yet) has its own colours
  // in the palette, not the black of an undecoded layout.
  TPngImagePtr indexed = NewImage(kPngIndexed, 8, false, 2, 2);
  TChunkPLTE& plte = *indexed->Picture().Chunks().Find<TChunkPLTE>();
  // Two entries are set and saved; loading decodes only the chunks, so the palette must come from
  // the PLTE colours.
  plte.Count = 2;
  plte.Entries[0].Red = 30;
  plte.Entries[0].Blue = 10;
  plte.Entries[1].Red = 250;
  plte.Entries[1].Green = 150;
  TMemoryStream stream;
  indexed->SaveToStream(stream);
  stream.SetPosition(0);
  TPngImagePtr loaded(CreateObject<TPngImage>());
  loaded->LoadFromStream(stream);
  ASSERT_EQ(GetPaletteEntries(loaded->Palette(), 0, 2, entries), 2u);
  EXPECT_EQ(entries[0].peRed, 30);
  EXPECT_EQ(entries[0].peBlue, 10);
  EXPECT_EQ(entries[1].peRed, 250);
  EXPECT_EQ(entries[1].peGreen, 150);
}

TEST(PngImagePicture, StreamsThroughAFormPropertyAndDrawsWithTheCanvas) {
  // The holder is written with TWriter and read into a fresh one; the loaded graphic must equal
  // the original and keep opacity 200.
  TPngHolder holder(nullptr);
  holder.SetName(u"Holder");
  TPngImagePtr image = NewImage(kPngTrueColorAlpha, 8, false, 4, 2);
  image->SetPixel(1, 0, TColor(0x0000FF));
  image->GetAlphaLine(0)[1] = 255;
  image->SetPixel(2, 0, TColor(0xFF0000));
  image->GetAlphaLine(0)[2] = 128;
  image->SetAlphaBlendValue(200);
  holder.Picture()->TakeGraphic(TGraphicPtr(image.release()));
  TMemoryStream stream;
  {
    TWriter writer(stream);
    writer.WriteRootComponent(holder);
  }
  stream.SetPosition(0);
  TPngHolder read(nullptr);
  {
    TReader reader(stream);
    reader.ReadRootComponent(read);
  }
  auto* loaded = ObjectAs<TPngImage>(read.Picture()->Graphic());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->AlphaBlendValue(), 200);
  EXPECT_TRUE(loaded->Equals(holder.Picture()->Graphic()));

  // Drawn at (1,1), image pixel (1,0) lands at (2,1) and (2,0) at (3,1). Blue at alpha 128 over
  // white leaves red and green at 255*127/255 = 0x7F.
  DibSurface surface(6, 3, 0xFFFFFFFF);
  TCanvas canvas;
  canvas.SetHandle(surface.dc());
  loaded->SetAlphaBlendValue(255);
  canvas.Draw(1, 1, loaded);
  EXPECT_EQ(surface.Pixel(2, 1), 0xFFFF0000u) << "opaque red";
  EXPECT_EQ(surface.Pixel(3, 1), 0xFF7F7FFFu) << "blue at alpha 128 over white";
  EXPECT_EQ(surface.Pixel(1, 1), 0xFFFFFFFFu) << "alpha 0 leaves the background";
  // Red at opacity 128 over white, drawn at (1,0), gives green and blue 0x7F at (2,0).
  canvas.Draw(1, 0, loaded, 128);
  EXPECT_EQ(surface.Pixel(2, 0), 0xFFFF7F7Fu) << "opacity 128";
  canvas.SetHandle(nullptr);
}

// ---- Pictures whose pixels only a device bitmap holds (colour type 240).

// 6 x 4 pixels as the device holds them (0xAARRGGBB): with AlphaMode 1
// premultiplied colours under their alpha, with AlphaMode 0 colours whose
// alpha byte means nothing.
constexpr int32_t kDeviceW = 6, kDeviceH = 4;
// Straight pixels carry a meaningless alpha 0x11. Premultiplied colours stay below alpha because
// (x+1)/7 and (y+1)/5 are under 1 for x < 6 and y < 4; alpha runs from 0x40 at x = 0 to 0xE0 at x
// = 5.
uint32_t DevicePixel(bool premultiplied, int32_t x, int32_t y) {
  if (!premultiplied) return 0x11000000u | uint32_t(x * 40) << 16 | uint32_t(y * 60) << 8 | 0x90;
  const uint32_t alpha = 0x40 + uint32_t(x * 0x20);
  return alpha << 24 | (alpha * uint32_t(x + 1) / 7) << 16 | (alpha * uint32_t(y + 1) / 5) << 8 | alpha / 2;
}
// What the pixels are as 32-bit ones in memory: the others are opaque.
uint32_t MemoryPixel(bool premultiplied, int32_t x, int32_t y) {
  // Straight pixels become opaque in memory; premultiplied ones keep their alpha.
  const uint32_t p = DevicePixel(premultiplied, x, y);
  return premultiplied ? p : p | 0xFF000000u;
}

// Writes the pixels onto the picture's DC from a top-down 32-bit header, then flushes so the
// device bitmap holds them before the picture is returned.
TPngImagePtr DeviceBitmapPicture(bool premultiplied) {
  TPngImagePtr image = NewImage(kPngDeviceBitmap, 8, false, kDeviceW, kDeviceH);
  image->SetAlphaMode(premultiplied ? TPngAlphaMode::Premultiplied : TPngAlphaMode::Straight);
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < kDeviceH; ++y)
    for (int32_t x = 0; x < kDeviceW; ++x) pixels.push_back(DevicePixel(premultiplied, x, y));
  BITMAPINFOHEADER info{sizeof info, kDeviceW, -kDeviceH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  SetDIBitsToDevice(image->DeviceContext(), 0, 0, kDeviceW, kDeviceH, 0, 0, 0, kDeviceH, pixels.data(),
                    reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  GdiFlush();
  return image;
}

// The same pixels as a 32-bit picture in memory.
TPngImagePtr MemoryPicture(bool premultiplied) {
  // Writes the same values as raw 32-bit words, each pixel's memory form, into a 32-bit picture in
  // the matching mode.
  TPngImagePtr image = NewImage(kPngTrueColorAlpha, 8, true, kDeviceW, kDeviceH);
  image->SetAlphaMode(premultiplied ? TPngAlphaMode::Premultiplied : TPngAlphaMode::Straight);
  for (int32_t y = 0; y < kDeviceH; ++y)
    for (int32_t x = 0; x < kDeviceW; ++x)
      reinterpret_cast<uint32_t*>(image->GetPixelLine(y))[x] = MemoryPixel(premultiplied, x, y);
  return image;
}

// Differences between the 32-bit pixels of `image` (in memory) and those of
// `expected`, as "(x,y) got/wanted" for the first, or "".
std::string MemoryDifferences(TPngImage& image, TPngImage& expected) {
  // Returns at the first difference, so a failure names only one pixel.
  if (!image.Picture().Is32Bit()) return "not 32-bit in memory";
  if (image.Width() != expected.Width() || image.Height() != expected.Height()) return "another size";
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x) {
      const uint32_t got = reinterpret_cast<const uint32_t*>(image.Picture().ReadPixelLine(y))[x];
      const uint32_t want = reinterpret_cast<const uint32_t*>(expected.Picture().ReadPixelLine(y))[x];
      if (got != want) {
        char text[64];
        std::snprintf(text, sizeof text, "(%d,%d) %08X/%08X", int(x), int(y), unsigned(got), unsigned(want));
        return text;
      }
    }
  return "";
}

// A device-bitmap picture's pixels through a copy converted to 32 bits.
std::string DeviceDifferences(TPngImage& image, TPngImage& expected) {
  // Works on a copy, so the picture under test keeps its device-bitmap type.
  TPngImagePtr copy(CreateObject<TPngImage>());
  copy->Assign(&image);
  if (!copy->ConvertTo32Bit()) return "no conversion";
  return MemoryDifferences(*copy, expected);
}

TEST(PngImageDevice, DeviceBitmapPicturesGiveTheirPixelsToEveryOperation) {
  for (bool premultiplied : {false, true}) {
    SCOPED_TRACE(premultiplied ? "AlphaMode 1" : "AlphaMode 0");
    TPngImagePtr expected = MemoryPicture(premultiplied);

    TPngImagePtr converted = DeviceBitmapPicture(premultiplied);
    // Converting moves the pixels into memory as kPngTrueColorAlpha, equal to the memory twin.
    ASSERT_TRUE(converted->ConvertTo32Bit());
    EXPECT_EQ(converted->Picture().Header()->ColorType, kPngTrueColorAlpha);
    EXPECT_EQ(MemoryDifferences(*converted, *expected), "") << "ConvertTo32Bit";

    TPngImagePtr copy(CreateObject<TPngImage>());
    // Assign keeps the device-bitmap type, and its pixels match once the copy is converted.
    copy->Assign(DeviceBitmapPicture(premultiplied).get());
    EXPECT_EQ(copy->Picture().Header()->ColorType, kPngDeviceBitmap);
    EXPECT_EQ(DeviceDifferences(*copy, *expected), "") << "Assign";

    TPngImagePtr alpha = DeviceBitmapPicture(premultiplied);
    // SetAllAlpha keeps the colour bits: straight (0,0) goes from memory 0xFF000090 to 0x4D000090,
    // as 77 is 0x4D.
    alpha->SetAllAlpha(77);
    for (int32_t y = 0; y < kDeviceH; ++y)
      for (int32_t x = 0; x < kDeviceW; ++x)
        reinterpret_cast<uint32_t*>(expected->GetPixelLine(y))[x] = (MemoryPixel(premultiplied, x, y) & 0xFFFFFF) | 77u << 24;
    EXPECT_EQ(MemoryDifferences(*alpha, *expected), "") << "SetAllAlpha";
    // expected is rebuilt after each change so the next operation compares against untouched
    // pixels.
    expected = MemoryPicture(premultiplied);

    TPngImagePtr blurred = DeviceBitmapPicture(premultiplied);
    // Blur must act on the device picture's pixels just as on the memory twin.
    EXPECT_NO_THROW(blurred->Blur(2, 0, 0, 0, 0));
    expected->Blur(2, 0, 0, 0, 0);
    EXPECT_EQ(MemoryDifferences(*blurred, *expected), "") << "Blur";
    expected = MemoryPicture(premultiplied);

    // Saved as the 32-bit twin is (the file holds straight colours).
    TPngImagePtr loaded[2];
    for (TPngImagePtr& image : loaded) {
      TMemoryStream stream;
      // loaded[0] comes from the device picture and loaded[1] from the memory twin; both are
      // converted after loading so their memory pixels can be compared.
      const TPngImagePtr saved = &image == &loaded[0] ? DeviceBitmapPicture(premultiplied) : MemoryPicture(premultiplied);
      EXPECT_NO_THROW(saved->SaveToStream(stream));
      stream.SetPosition(0);
      image.reset(CreateObject<TPngImage>());
      image->LoadFromStream(stream);
      ASSERT_TRUE(image->ConvertTo32Bit());
    }
    EXPECT_EQ(MemoryDifferences(*loaded[0], *loaded[1]), "") << "SaveToStream";

    for (bool to_memory : {false, true}) {
      TPngImagePtr resized = DeviceBitmapPicture(premultiplied);
      // to_memory decides whether the result moves into 32-bit memory or stays a device bitmap.
      resized->ResizeEx(kDeviceW + 2, kDeviceH + 1, 1, 2, to_memory, 200);
      TPngImagePtr reference = MemoryPicture(premultiplied);
      // A device bitmap without alpha reads back opaque wherever it was filled.
      reference->ResizeEx(kDeviceW + 2, kDeviceH + 1, 1, 2, true, premultiplied || to_memory ? 200 : 255);
      EXPECT_EQ(resized->Picture().Header()->ColorType, to_memory ? kPngTrueColorAlpha : kPngDeviceBitmap);
      EXPECT_EQ(to_memory ? MemoryDifferences(*resized, *reference) : DeviceDifferences(*resized, *reference), "")
          << "ResizeEx, to memory " << to_memory;
    }

    // Drawn onto a DIB section as its 32-bit twin is.
    TPngImagePtr device = DeviceBitmapPicture(premultiplied);
    for (uint8_t opacity : {255, 128}) {
      DibSurface got(10, 8, 0xFF203040), want(10, 8, 0xFF203040);
      // Both pictures are drawn the same way onto equal backgrounds; only RGB is compared, and at
      // least one pixel must differ from the background, so the drawing did something.
      device->DrawEx(got.dc(), 1, 0, psfDefault, false, opacity, kDeviceH, kDeviceW, 0, 0, kDeviceH, kDeviceW, 2);
      expected->DrawEx(want.dc(), 1, 0, psfDefault, false, opacity, kDeviceH, kDeviceW, 0, 0, kDeviceH, kDeviceW, 2);
      int differing = 0;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) differing += got.Rgb(x, y) != want.Rgb(x, y);
      EXPECT_EQ(differing, 0) << "drawn at opacity " << int(opacity);
      EXPECT_GT(got.CountOther(0, 0, 10, 8, 0x203040), 0);
    }
  }
}

}  // namespace
