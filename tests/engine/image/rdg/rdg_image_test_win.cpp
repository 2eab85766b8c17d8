// The RDG picture under Wine: chains of real PNG pictures through a test
// resolver, cycles, drawing each way against the PNG drawn directly, the
// animation on real timer ticks with a faked tick count, copies into PNG
// pictures and bitmaps, and the file format.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/dib_surface.h"
#include "engine/image/design/nine_grid_draw_win.h"
#include "engine/image/pixels/pixel_tables.h"
#include "engine/image/rdg/rdg_image_win.h"
#include "rtl/numbers.h"
#include "rtl/objtext.h"
#include "rtl/reader.h"
#include "rtl/writer.h"
#include "rtl/stringlist.h"
#include "rtl/streams.h"
#include "vcl/bitmap.h"
#include "vcl/canvas.h"
#include "vcl/file_formats.h"

namespace {

// 0xRRGGBB of PNG pixel (x, y): every pixel differs, so a shifted window shows.
uint32_t SourceColour(int32_t x, int32_t y) { return uint32_t(x * 6) << 16 | uint32_t(y * 8) << 8 | 0x40; }

// Swaps the lowest and highest bytes, so 0x112233 becomes 0x332211: the 0xRRGGBB of SourceColour
// turned into the byte order used for TColor here.
TColor AsColor(uint32_t rgb) { return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16)); }

// The default 0xFFFFFFFF means no solid colour, and each pixel then gets its own SourceColour; any
// other value fills the whole picture.
TPngImagePtr MakePng(int32_t width, int32_t height, uint32_t solid = 0xFFFFFFFF) {
  TPngImagePtr png(CreateObject<TPngImage>());
  // CreateBlank takes the height before the width, so MakePng(40, 30) passes 30 and then 40.
  png->CreateBlank(kPngTrueColor, 8, false, false, height, width);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) png->SetPixel(x, y, AsColor(solid == 0xFFFFFFFF ? SourceColour(x, y) : solid));
  return png;
}

std::unique_ptr<TRdgImage> MakeRdg(std::initializer_list<const char16_t*> lines) {
  auto rdg = std::make_unique<TRdgImage>();
  TStringList list;
  for (const char16_t* line : lines) list.Add(line);
  // Reset is true, so the picture starts from exactly these lines; the caller owns the result.
  rdg->ApplyValues(&list, false, true);
  return rdg;
}

// Narrows each UTF-16 code unit to a char; both sides of each comparison below go through it in
// the same way.
std::string Text(const String& s) { return std::string(s.begin(), s.end()); }

// The pictures the test resolver knows by name.
class RdgImageTest : public testing::Test {
 protected:
  void SetUp() override {
    // The lambda captures this, so TearDown must put the previous resolver back before the fixture
    // and its maps go. Unknown names resolve to nullptr.
    previous_ = SetRdgNameResolver([this](const String& name) -> TRdGraphic* {
      const auto found = pictures_.find(name);
      return found == pictures_.end() ? nullptr : found->second;
    });
  }
  void TearDown() override { SetRdgNameResolver(previous_); }

  // The fixture owns the PNG in pngs_, while pictures_ holds only a raw pointer; a test removes a
  // picture by erasing its name and clearing pngs_.
  TPngImage* AddPng(const String& name, TPngImagePtr png) {
    pngs_.push_back(std::move(png));
    pictures_[name] = pngs_.back().get();
    return pngs_.back().get();
  }
  TRdgImage* AddRdg(const String& name, std::initializer_list<const char16_t*> lines) {
    rdgs_.push_back(MakeRdg(lines));
    pictures_[name] = rdgs_.back().get();
    return rdgs_.back().get();
  }

  std::map<String, TRdGraphic*> pictures_;
  std::vector<TPngImagePtr> pngs_;
  std::vector<std::unique_ptr<TRdgImage>> rdgs_;

 private:
  TRdgNameResolver previous_;
};

TEST_F(RdgImageTest, ChainTakesRectangleAndOpacityAndFollowsChanges) {
  TPngImage* a = AddPng(u"a.png", MakePng(40, 30));
  TRdgImage* b = AddRdg(u"b", {u"imgname=a.png", u"imgrect=10,0,30,20"});
  auto c = MakeRdg({u"imgname=b", u"imgalpha=128"});

  // c names b, and b names a.png with a rectangle. So c resolves to a itself, takes b's 20 x 20
  // rectangle, and uses its own opacity.
  EXPECT_EQ(c->ResolvePng(), a);
  EXPECT_EQ(c->Width(), 20);
  EXPECT_EQ(c->Height(), 20);
  EXPECT_EQ(c->GetAlphaBlendValue(), 128);
  // Each link registers one user: b uses a, and c uses b.
  EXPECT_EQ(a->UserCount(), 1);
  EXPECT_EQ(b->UserCount(), 1);
  // Pixels are offset by the rectangle's left edge: (0,0) is a's (10,0), (19,19) is a's (29,19),
  // and (20,0) lies outside and reads as 0.
  EXPECT_EQ(c->GetPixel(0, 0), a->GetPixel(10, 0));
  EXPECT_EQ(c->GetPixel(19, 19), a->GetPixel(29, 19));
  EXPECT_EQ(c->GetPixel(20, 0), TColor(0));
  // The rectangle lies inside the picture: its own row, offset.
  EXPECT_EQ(c->GetPixelLine(3), a->GetPixelLine(3) + 10 * 3);

  // Written back: the inherited rectangle is no line of c's, nothing pinned.
  TStringList written;
  // c's own lines hold neither a pinned rectangle nor a pinned opacity, so neither is written with
  // the mark.
  c->WriteValues(written);
  EXPECT_EQ(written.IndexOfName(u"imgrect!"), -1);
  EXPECT_EQ(written.IndexOfName(u"imgalpha!"), -1);

  // The base's change (mode 0) reaches c, which inherits again.
  TStringList changed;
  changed.Add(u"imgname=a.png");
  changed.Add(u"imgrect=35,20,45,30");  // half outside the picture
  // Applying to b makes c pick up the new rectangle: width 45 - 35 = 10, though only 5 columns, 35
  // to 39, lie inside the 40-wide PNG.
  b->ApplyValues(&changed, false, true);
  EXPECT_EQ(c->Width(), 10);
  uint8_t* row = c->GetPixelLine(0);
  ASSERT_NE(row, nullptr);
  EXPECT_NE(row, a->GetPixelLine(20) + 35 * 3);  // copied into the padded buffer
  // The first 5 pixels, 3 bytes each, match a's row 20 from column 35. Bytes 15 to 29, past the
  // PNG's right edge, are 0.
  EXPECT_EQ(std::memcmp(row, a->GetPixelLine(20) + 35 * 3, 5 * 3), 0);
  EXPECT_EQ(row[5 * 3], 0);
  EXPECT_EQ(row[10 * 3 - 1], 0);

  // The PNG goes: both forget it.
  pictures_.erase(u"a.png");
  pngs_.clear();
  // With its name gone from the resolver and the PNG freed, c no longer resolves.
  EXPECT_EQ(c->ResolvePng(), nullptr);
  EXPECT_EQ(b->Width(), 10);  // its own rectangle still
  b->SetWidth(INT32_MAX);      // past the 32-bit range: an empty rectangle, no wrap
  EXPECT_EQ(b->Width(), 0);
  b->SetWidth(7);
  EXPECT_EQ(b->Width(), 7);
}

TEST_F(RdgImageTest, CyclesAndOverlongChainsResolveToNothing) {
  AddPng(u"a.png", MakePng(4, 4));
  TRdgImage* x = AddRdg(u"x", {u"imgname=y"});
  TRdgImage* y = AddRdg(u"y", {u"imgname=x"});
  TRdgImage* self = AddRdg(u"self", {u"imgname=self"});
  // x, y and self each end in a cycle. None resolves, so the width is 0 and the opacity -1, and
  // drawing leaves the 0x123456 background untouched.
  for (TRdgImage* image : {x, y, self}) {
    EXPECT_EQ(image->ResolvePng(), nullptr);
    EXPECT_EQ(image->Width(), 0);
    EXPECT_EQ(image->GetAlphaBlendValue(), -1);
    image->Changed(image);  // the users' notifications come round and stop
    DibSurface surface(8, 8, 0xFF123456);
    TCanvas canvas;
    canvas.SetHandle(surface.dc());
    canvas.StretchDraw(TRect(0, 0, 8, 8), image);
    canvas.SetHandle(nullptr);
    EXPECT_EQ(surface.CountOther(0, 0, 8, 8, 0x123456), 0);
  }
  // x and y use each other, so the notices above went round a real cycle.
  EXPECT_EQ(x->UserCount(), 1);
  EXPECT_EQ(y->UserCount(), 1);
  EXPECT_EQ(self->UserCount(), 0);

  // Chains below the limit resolve; beyond it they do not.
  for (const int32_t length : {kMaxRdgChainDepth - 2, kMaxRdgChainDepth + 8}) {
    const String prefix = u"L" + IntToStr(length) + u"_";
    String previous = u"a.png";
    for (int32_t i = 0; i < length; ++i) {
      const String name = prefix + IntToStr(i);
      const String line = u"imgname=" + previous;
      AddRdg(name, {line.c_str()});
      previous = name;
    }
    const String top = u"imgname=" + previous;
    auto image = MakeRdg({top.c_str()});
    EXPECT_EQ(image->ResolvePng() != nullptr, length < kMaxRdgChainDepth) << length;
  }
}

// One way of drawing: the RDG picture's draw and the same drawn with the PNG.
struct DrawCase {
  const char* name;
  std::vector<const char16_t*> lines;
  uint8_t opacity;
  TRect rect;
  // Draws the same picture straight from the PNG onto a second surface, for a pixel-by-pixel
  // comparison.
  std::function<void(HDC, TPngImage&)> expected;
};

TEST_F(RdgImageTest, DrawsLikeThePngDrawnDirectly) {
  TPngImage* a = AddPng(u"a.png", MakePng(40, 30));
  // Canvas.Draw with an opacity draws at the picture's own size.
  const auto grid = [](uint8_t opacity, int32_t width, int32_t height) {
    return [=](HDC dc, TPngImage& png) {
      TDrawOptions options;
      options.Opacity = opacity;
      DrawNineGrid(options, dc, &png, sdmStretch, 5, 5, 5, 5, TRect(0, 0, width, height));
    };
  };
  const DrawCase cases[] = {
      {"plain", {u"imgname=a.png"}, 255, TRect(0, 0, 40, 30),
       [](HDC dc, TPngImage& png) { png.DrawEx(dc, 0, 0, psfDefault, false, 255, 30, 40, 0, 0, 30, 40, 0); }},
      {"rectangle stretched", {u"imgname=a.png", u"imgrect=10,5,30,25"}, 255, TRect(5, 5, 45, 35),
       [](HDC dc, TPngImage& png) { png.DrawEx(dc, 5, 0, psfDefault, false, 255, 20, 20, 5, 10, 30, 40, 5); }},
      {"own opacity", {u"imgname=a.png", u"imgalpha=100"}, 255, TRect(0, 0, 40, 30),
       [](HDC dc, TPngImage& png) { png.DrawEx(dc, 0, 0, psfDefault, false, 100, 30, 40, 0, 0, 30, 40, 0); }},
      {"transparent", {u"imgname=a.png", u"imgalpha=200"}, 128, TRect(0, 0, 40, 30),
       [](HDC dc, TPngImage& png) {
         // The canvas opacity 128 and the picture's own 200 are combined through MulTrunc.
         png.DrawEx(dc, 0, 0, psfDefault, false, MulTrunc[128][200], 30, 40, 0, 0, 30, 40, 0);
       }},
      {"nine-grid", {u"imgname=a.png", u"imgopt=5,5,-1000,-1000,1"}, 255, TRect(0, 0, 60, 40), grid(255, 60, 40)},
      {"nine-grid transparent", {u"imgname=a.png", u"imgopt=5,5,5,5,1"}, 90, TRect(0, 0, 40, 30), grid(90, 40, 30)},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case's picture stays in rdgs_ until the fixture ends, but it is never named in
    // pictures_.
    rdgs_.push_back(std::make_unique<TRdgImage>());
    TRdgImage& rdg = *rdgs_.back();
    TStringList list;
    for (const char16_t* line : c.lines) list.Add(line);
    rdg.ApplyValues(&list, false, true);

    DibSurface actual(60, 40, 0xFF336699), expected(60, 40, 0xFF336699);
    TCanvas canvas;
    canvas.SetHandle(actual.dc());
    // Full opacity goes through StretchDraw into the case's rectangle. Any other opacity goes
    // through Draw at the rectangle's top-left corner, at the picture's own size.
    if (c.opacity == 255) {
      canvas.StretchDraw(c.rect, &rdg);
    } else {
      canvas.Draw(c.rect.Left, c.rect.Top, &rdg, c.opacity);
    }
    canvas.SetHandle(nullptr);
    c.expected(expected.dc(), *a);
    int differing = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) differing += actual.Rgb(x, y) != expected.Rgb(x, y);
    EXPECT_EQ(differing, 0);
    // At least one pixel must differ from the background, so two untouched surfaces cannot pass as
    // equal.
    EXPECT_GT(actual.CountOther(0, 0, 60, 40, 0x336699), 0);
  }
}

TEST_F(RdgImageTest, SettingImgOptNotEmptyGivesMarginsOfAThird) {
  AddPng(u"big.png", MakePng(90, 60, 0x808080));
  auto rdg = MakeRdg({u"imgname=big.png"});
  // Turning the margins on gives a third of each side: 90 / 3 = 30 left and right, 60 / 3 = 20 top
  // and bottom. The margins are pinned as well.
  rdg->ImgOpt().SetEmpty(false);
  const TDesignRect& opt = rdg->Descriptor().ImgOpt;
  EXPECT_EQ(opt.Left(), 30);
  EXPECT_EQ(opt.Top(), 20);
  EXPECT_EQ(opt.Right(), 30);
  EXPECT_EQ(opt.Bottom(), 20);
  EXPECT_TRUE(rdg->Descriptor().ImgOptPinned);
}

// The tick count the picture sees through SetRdgTickCount; the test sets it by hand.
uint32_t g_now = 1;
uint32_t FakeTick() { return g_now; }

// Pumps the thread's messages until `done` or a generous wall-clock bound
// (a hang guard, not a speed check).
bool PumpUntil(const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // Unsigned subtraction of the real tick count stays right even when it wraps between calls.
    if (GetTickCount() - start > 10000) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // Sleeping 5 ms between polls lets the timer's messages arrive without a busy loop.
    Sleep(5);
  }
  return true;
}

TEST_F(RdgImageTest, AnimatesOnTimerTicksAndStopsThreeSecondsAfterTheLastDraw) {
  const TRdgTickCount previous = SetRdgTickCount(&FakeTick);
  TPngImage* frames[4] = {nullptr};
  for (int i = 1; i <= 3; ++i) frames[i] = AddPng(u"f" + IntToStr(i) + u".png", MakePng(4, 4, 0x111111u * i));
  auto rdg = MakeRdg({u"imgname=f%d.png<1-3>", u"duration=300"});
  DibSurface surface(4, 4);
  const auto draw = [&] {
    TCanvas canvas;
    canvas.SetHandle(surface.dc());
    canvas.Draw(0, 0, rdg.get());
    canvas.SetHandle(nullptr);
  };

  // The first draw at 1000 ms starts the timer: 300 ms over frames 1 to 3 gives 100 ms, and frame
  // 1 is solid 0x111111.
  g_now = 1000;
  draw();
  ASSERT_NE(rdg->Timer(), nullptr);
  EXPECT_TRUE(rdg->Timer()->Enabled());
  EXPECT_EQ(rdg->Timer()->Interval(), 100);
  EXPECT_EQ(rdg->ResolvePng(), frames[1]);
  EXPECT_EQ(surface.Rgb(0, 0), 0x111111u);

  // Real ticks step 2, 3 and back to 1; the faked clock stays within 3 s.
  std::vector<TPngImage*> seen{rdg->ResolvePng()};
  // Records each change of the resolved frame until four frames are seen, which takes three real
  // ticks.
  ASSERT_TRUE(PumpUntil([&] {
    TPngImage* now = rdg->ResolvePng();
    if (now != seen.back()) seen.push_back(now);
    return seen.size() == 4;
  }));
  EXPECT_EQ(seen, (std::vector<TPngImage*>{frames[1], frames[2], frames[3], frames[1]}));

  // Exactly 3 s after the last draw it still runs.
  g_now = 1000 + 3000;
  TPngImage* before = rdg->ResolvePng();
  ASSERT_TRUE(PumpUntil([&] { return rdg->ResolvePng() != before; }));
  EXPECT_NE(rdg->Timer(), nullptr);

  // Not drawn for longer than 3 s: the next tick frees the timer it runs in.
  g_now = 1000 + 3001;
  // At 3001 ms the next tick frees the timer.
  ASSERT_TRUE(PumpUntil([&] { return rdg->Timer() == nullptr; }));
  const TPngImage* stopped_on = rdg->ResolvePng();
  // After a further quarter second of pumping the frame has not moved, so no timer is left
  // running.
  Sleep(250);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(rdg->ResolvePng(), stopped_on);

  // Drawing again restarts it.
  draw();
  ASSERT_NE(rdg->Timer(), nullptr);
  EXPECT_TRUE(rdg->Timer()->Enabled());
  ASSERT_TRUE(PumpUntil([&] { return rdg->ResolvePng() != stopped_on; }));
  SetRdgTickCount(previous);
}

TEST_F(RdgImageTest, AssignsToPngAndBitmap) {
  TPngImage* a = AddPng(u"a.png", MakePng(40, 30));
  // The PNG copy takes the 20 x 20 rectangle from (10,5), the pinned opacity 200, and imgsmooth=2
  // as psfSmooth.
  auto rdg = MakeRdg({u"imgname=a.png", u"imgrect=10,5,30,25", u"imgalpha!=200", u"imgsmooth=2"});
  TPngImagePtr png(CreateObject<TPngImage>());
  png->Assign(rdg.get());
  ASSERT_EQ(png->Width(), 20);
  ASSERT_EQ(png->Height(), 20);
  EXPECT_EQ(png->GetPixel(0, 0), a->GetPixel(10, 5));
  EXPECT_EQ(png->GetPixel(19, 19), a->GetPixel(29, 24));
  EXPECT_EQ(png->AlphaBlendValue(), 200);
  EXPECT_EQ(png->SmoothFilter(), psfSmooth);

  // A bitmap gets the rectangle's size, and from this true-colour PNG its format is pf24bit.
  TBitmap bitmap;
  bitmap.Assign(rdg.get());
  EXPECT_EQ(bitmap.Width(), 20);
  EXPECT_EQ(bitmap.Height(), 20);
  EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
  TBitmap opaque;
  // The temporary RDG picture is freed at the end of this statement, yet the bitmap keeps the
  // copied pixels.
  opaque.Assign(MakeRdg({u"imgname=a.png", u"imgrect=10,5,30,25"}).get());
  EXPECT_EQ(opaque.Canvas().Pixels(0, 0), a->GetPixel(10, 5));
  EXPECT_EQ(opaque.Canvas().Pixels(19, 19), a->GetPixel(29, 24));

  // A bitmap takes the picture's own format and palette, or 32 bits with
  // alpha when the picture is partly transparent.
  TPngImagePtr indexed(CreateObject<TPngImage>());
  // A blank 8 x 8 indexed PNG; only its format matters.
  indexed->CreateBlank(kPngIndexed, 8, false, false, 8, 8);
  AddPng(u"indexed.png", std::move(indexed));
  TBitmap from_palette;
  from_palette.Assign(MakeRdg({u"imgname=indexed.png"}).get());
  EXPECT_EQ(from_palette.PixelFormat(), pf8bit);
  EXPECT_NE(from_palette.Palette(), nullptr);
  TPngImagePtr alpha(CreateObject<TPngImage>());
  alpha->CreateBlank(kPngTrueColorAlpha, 8, false, false, 8, 8);
  AddPng(u"alpha.png", std::move(alpha));
  TBitmap from_alpha;
  from_alpha.Assign(MakeRdg({u"imgname=alpha.png"}).get());
  EXPECT_EQ(from_alpha.PixelFormat(), pf32bit);
  EXPECT_EQ(from_alpha.AlphaFormat(), afDefined);

  // An RDG picture with no lines is empty, and assigning it gives the PNG zero size.
  auto empty = std::make_unique<TRdgImage>();
  EXPECT_TRUE(empty->Empty());
  png->Assign(empty.get());
  EXPECT_EQ(png->Width(), 0);
  EXPECT_EQ(png->Height(), 0);
}

TEST_F(RdgImageTest, SavesAsUtf8TextAndLoadsBack) {
  AddPng(u"a.png", MakePng(40, 30));
  auto rdg = MakeRdg({u"imgname=a.png", u"imgrect!=1,2,21,12", u"imgalpha!=128", u"imgopt!=5,5,5,5,1",
                      u"duration!=500", u"custom=\u00e9t\u00e9"});
  TMemoryStream stream;
  // Saved as UTF-8 text with a byte-order mark and CRLF line ends, so é becomes the two bytes C3
  // A9.
  rdg->SaveToStream(stream);
  const auto* bytes = static_cast<const uint8_t*>(stream.Memory());
  const std::string text(reinterpret_cast<const char*>(bytes), size_t(stream.Size()));
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(text.find("imgrect!=1,2,21,12\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("custom=\xC3\xA9t\xC3\xA9\r\n"), std::string::npos) << text;

  stream.SetPosition(0);
  // Loading goes through the format registered for the rdg extension, so the class comes from the
  // registry.
  TGraphicPtr loaded = CreateGraphic(GraphicFileFormats().FindExt(u"rdg"));
  loaded->LoadFromStream(stream);
  auto* copy = ObjectAs<TRdgImage>(loaded.get());
  ASSERT_NE(copy, nullptr);
  TStringList first, second;
  rdg->WriteValues(first);
  copy->WriteValues(second);
  // Both pictures must write the same lines, pinned marks included.
  EXPECT_EQ(Text(first.Text()), Text(second.Text()));
  EXPECT_EQ(copy->Width(), 20);
  EXPECT_EQ(copy->GetAlphaBlendValue(), 128);
  EXPECT_EQ(copy->Duration(), 500);
}

// A component that publishes an RDG picture, as forms hold them.
class TRdgHost : public TComponent {
  RD_CLASS(TRdgHost, TComponent)
  explicit TRdgHost(TComponent* owner) : TComponent(owner) {}
  TRdgImage* Picture() const { return picture_.get(); }
  // Copies the given picture's values into the host's own picture through Assign; the host never
  // takes the argument.
  void SetPicture(TRdgImage* value) { picture_->Assign(value); }

 private:
  std::unique_ptr<TRdgImage> picture_ = std::make_unique<TRdgImage>();
};

}  // namespace

// Publishes Picture, read through Picture and written through SetPicture, so the form streaming
// below sees it.
RD_DEFINE_CLASS(TRdgHost, Prop(u"Picture", &TRdgHost::Picture, &TRdgHost::SetPicture))

namespace {

TEST_F(RdgImageTest, StreamsInFormsAsTheTextProperty) {
  AddPng(u"a.png", MakePng(40, 30));
  TRdgHost host(nullptr);
  host.SetName(u"Host");
  TStringList lines;
  lines.Add(u"imgname=a.png");
  lines.Add(u"imgalpha!=128");
  lines.Add(u"imgrect=1,1,11,11");
  host.Picture()->ApplyValues(&lines, false, true);

  TMemoryStream binary;
  TWriter(binary).WriteRootComponent(host);
  binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(binary, text);
  const std::string written(static_cast<const char*>(text.Memory()), size_t(text.Size()));
  // The picture goes into the form text as Picture.Text, a list of its lines, and also as
  // Picture.AlphaBlendValue.
  EXPECT_NE(written.find("  Picture.Text = (\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("'imgalpha!=128'"), std::string::npos) << written;
  EXPECT_NE(written.find("  Picture.AlphaBlendValue = 128\r\n"), std::string::npos) << written;

  text.SetPosition(0);
  TMemoryStream back;
  ObjectTextToBinary(text, back);
  back.SetPosition(0);
  TRdgHost read(nullptr);
  // Reading the converted binary back goes through SetPicture, and the copy must then write the
  // same lines.
  TReader(back).ReadRootComponent(read);
  TStringList first, second;
  host.Picture()->WriteValues(first);
  read.Picture()->WriteValues(second);
  EXPECT_EQ(Text(first.Text()), Text(second.Text()));
  EXPECT_EQ(read.Picture()->Width(), 10);
  EXPECT_EQ(read.Picture()->GetAlphaBlendValue(), 128);

  // An empty picture writes nothing.
  TRdgHost empty(nullptr);
  empty.SetName(u"Empty");
  TMemoryStream empty_binary, empty_text;
  TWriter(empty_binary).WriteRootComponent(empty);
  empty_binary.SetPosition(0);
  ObjectBinaryToText(empty_binary, empty_text);
  const std::string empty_written(static_cast<const char*>(empty_text.Memory()), size_t(empty_text.Size()));
  // An empty picture writes no Picture.Text.
  EXPECT_EQ(empty_written.find("Picture.Text"), std::string::npos) << empty_written;
}

}  // namespace
