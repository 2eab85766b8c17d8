// Named pictures through the resolver (cache, fetch sources and their
// order, descriptors, errors said once, two threads), the engine's picture
// formats and icon, and pictures stored in a form read from its resource.
#include "vcl/win_api.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/image/picture/png_image_win.h"
#include "engine/image/rdg/rdg_image_win.h"
#include "engine/image/resources/engine_icon_win.h"
#include "engine/image/resources/picture_formats_win.h"
#include "engine/image/resources/picture_resolver_win.h"
#include "rtl/exceptions.h"
#include "rtl/objtext.h"
#include "rtl/stringlist.h"
#include "rtl/wide_string.h"
#include "rtl/writer.h"
#include "vcl/bitmap.h"
#include "vcl/file_formats.h"
#include "vcl/forms.h"
#include "vcl/image.h"
#include "vcl/picture.h"
#include "vcl/standard_classes.h"

namespace {

String ExecutableFolderForTest() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  String folder = FromWide(path, length);
  // Keeps everything up to and including the last backslash. With no backslash, find_last_of gives
  // npos, npos + 1 wraps to 0, and the folder is empty.
  return folder.substr(0, folder.find_last_of(u'\\') + 1);
}

// A 3 x 2 RGBA picture of our own.
std::string SmallPng() {
  TPngImagePtr image(CreateObject<TPngImage>());
  // Height 2 is passed before width 3, so the picture is 3 wide.
  image->CreateBlank(kPngTrueColorAlpha, 8, true, false, 2, 3);
  TMemoryStream stream;
  image->SaveToStream(stream);
  return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

// What the fetch hook serves: keys and their bytes, and every key asked for.
struct THookStore {
  std::map<String, std::string> data;
  std::vector<String> asked;
  // calls is atomic because two threads can run the hook at once.
  std::atomic<int> calls{0};
  // Holds each fetch open, so a second caller arrives while the first is still loading.
  int delay_ms = 0;
};
// The hook is a plain function pointer, so it reaches the fixture's store through this global,
// which is set in SetUp and cleared in TearDown.
THookStore* g_store = nullptr;

bool ServeFromStore(TStream& stream, const String& key) {
  ++g_store->calls;
  g_store->asked.push_back(key);
  if (g_store->delay_ms) Sleep(DWORD(g_store->delay_ms));
  const auto found = g_store->data.find(key);
  // An unknown key returns false without writing, and the resolver goes on to its next source, as
  // the local-file test shows.
  if (found == g_store->data.end()) return false;
  stream.WriteBuffer(found->second.data(), int32_t(found->second.size()));
  return true;
}

// Each test starts the resolver anew, so that its cache starts empty.
class PictureResolverTest : public testing::Test {
 protected:
  void SetUp() override {
    // Stopping and then starting empties the cache; a running resolver is asserted because every
    // test needs one.
    StopImageResources();
    ASSERT_TRUE(StartImageResources());
    g_store = &store_;
    SetPictureFetchHook(&ServeFromStore);
  }
  void TearDown() override {
    // Every global setting a test can change is reset, so the next SetUp starts plain.
    SetPictureFetchHook(nullptr);
    SetPictureFetchFunction(nullptr, nullptr);
    SetPictureResourceRoot(String());
    SetLocalPictureFilesAllowed(false);
    g_store = nullptr;
  }
  THookStore store_;
};

TEST_F(PictureResolverTest, ANameIsResolvedOnceAndCaseMatters) {
  store_.data[u"a.png"] = SmallPng();
  store_.data[u"A.png"] = SmallPng();
  // Both spellings are in the store. a.png is fetched once and then cached; A.png is a different
  // name, which makes two calls in all.
  TRdGraphic* first = ResolvePicture(nullptr, u"a.png");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->ClassType(), &TPngImage::StaticClass());
  EXPECT_EQ(first->Width(), 3);
  EXPECT_EQ(ResolvePicture(nullptr, u"a.png"), first);
  TRdGraphic* other = ResolvePicture(nullptr, u"A.png");
  EXPECT_NE(other, first);
  EXPECT_EQ(store_.calls, 2);
}

TEST_F(PictureResolverTest, ANameFoundNowhereIsAnEmptyPictureAndNotFetchedAgain) {
  // A name no source has still gives a picture, an empty one, and it is cached, so the second
  // resolve makes no call.
  TRdGraphic* missing = ResolvePicture(nullptr, u"missing.png");
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(missing->Empty());
  EXPECT_EQ(ResolvePicture(nullptr, u"missing.png"), missing);
  EXPECT_EQ(store_.calls, 1);
}

TEST_F(PictureResolverTest, KeysFollowTheResourceRootAndUnsafeNamesAreNeverFetched) {
  EXPECT_EQ(PictureResourceRoot(), u"");
  SetPictureResourceRoot(u"r");
  // With root r, a plain name is fetched under ":/r/", while a name already starting with ":/" is
  // fetched as given.
  EXPECT_EQ(PictureResourceRoot(), u"r");
  ResolvePicture(nullptr, u"a.png");
  ResolvePicture(nullptr, u":/images/b.png");
  EXPECT_EQ(store_.asked, (std::vector<String>{u":/r/a.png", u":/images/b.png"}));
  // A name climbing out with "..\\" gives an empty picture without asking the hook.
  TRdGraphic* outside = ResolvePicture(nullptr, u"..\\..\\x.png");
  ASSERT_NE(outside, nullptr);
  EXPECT_TRUE(outside->Empty());
  EXPECT_EQ(store_.calls, 2) << "a name leading out of the folder is not looked for";
}

TEST_F(PictureResolverTest, LocalFilesComeAfterTheHookAndOnlyWhenAllowed) {
  const std::filesystem::path folder = std::filesystem::path(WideCStr(ExecutableFolderForTest())) / "resolver_files";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "local.png", std::ios::binary) << SmallPng();
  // Local files are not allowed yet, so the name resolves empty. That empty picture is cached,
  // which is why the resolver is restarted before local files are allowed.
  EXPECT_TRUE(ResolvePicture(nullptr, u"resolver_files/local.png")->Empty()) << "local files not allowed";
  StopImageResources();
  ASSERT_TRUE(StartImageResources());
  SetLocalPictureFilesAllowed(true);
  // The hook has no such key, so the local file is read after it.
  EXPECT_EQ(ResolvePicture(nullptr, u"resolver_files/local.png")->Width(), 3);
  std::filesystem::remove_all(folder);
}

// The provider's function: a size, then the data; each call can be made to raise.
struct TProvider {
  std::string data;
  bool raise_on_size = false;
  bool raise_on_data = false;
  uint32_t announced = 0;  // a size to announce instead of the data's
  int size_calls = 0, data_calls = 0;
};
TProvider* g_provider = nullptr;

void WINAPI ProviderFetch(const wchar_t*, void* buffer, uint32_t* size) {
  if (size) {
    ++g_provider->size_calls;
    *size = g_provider->announced ? g_provider->announced : uint32_t(g_provider->data.size());
    if (g_provider->raise_on_size) throw Exception(u"size query failed");
    return;
  }
  ++g_provider->data_calls;
  if (g_provider->raise_on_data) throw Exception(u"data failed");
  std::memcpy(buffer, g_provider->data.data(), g_provider->data.size());
}

TEST_F(PictureResolverTest, TheProvidersFunctionIsAskedForTheSizeThenTheData) {
  TProvider provider;
  g_provider = &provider;
  SetPictureFetchFunction(&ProviderFetch, kNoFetchLibrary);
  provider.data = SmallPng();
  // A successful fetch makes one size call and one data call.
  EXPECT_EQ(ResolvePicture(nullptr, u"p.png")->Width(), 3);
  EXPECT_EQ(provider.size_calls, 1);
  EXPECT_EQ(provider.data_calls, 1);

  provider.raise_on_data = true;
  EXPECT_TRUE(ResolvePicture(nullptr, u"q.png")->Empty()) << "a failing data call leaves the picture empty";
  provider.raise_on_data = false;
  provider.raise_on_size = true;
  provider.data.clear();
  // With empty data the announced size is 0 and the query raises, so the picture stays empty.
  EXPECT_TRUE(ResolvePicture(nullptr, u"r.png")->Empty()) << "a failing size query with no size is nothing";
  g_provider = nullptr;
}

TEST_F(PictureResolverTest, DataThatDoesNotLoadRaisesOnceThenStaysEmpty) {
  // Only the first 30 bytes of a PNG: the hook serves them, but they do not load.
  store_.data[u"bad.png"] = SmallPng().substr(0, 30);
  // Only the first resolve raises the load error. After that the cached empty picture comes back,
  // with no second fetch.
  EXPECT_THROW(ResolvePicture(nullptr, u"bad.png"), Exception);
  TRdGraphic* cached = nullptr;
  EXPECT_NO_THROW(cached = ResolvePicture(nullptr, u"bad.png"));
  ASSERT_NE(cached, nullptr);
  EXPECT_TRUE(cached->Empty());
  EXPECT_EQ(store_.calls, 1);
}

bool RaisingHook(TStream&, const String&) { throw Exception(u"the hook failed"); }

// Whatever fails, the source or the data, is raised by the first resolve
// only: the name then stays an empty picture that is not fetched again.
// Data of 2 GiB or more are refused before they are read.
TEST_F(PictureResolverTest, EveryFailureIsRaisedOnceThenTheNameStaysEmpty) {
  const std::filesystem::path folder = std::filesystem::path(WideCStr(ExecutableFolderForTest())) / "failing_files";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "locked.png", std::ios::binary) << SmallPng();
  {
    // Its end set past 2 GiB: the file system keeps it sparse.
    HANDLE huge = CreateFileW((folder / "huge.png").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(huge, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    // 2^31 + 16 bytes, just over 2 GiB; setting the end without writing leaves the file sparse.
    end.QuadPart = (int64_t(1) << 31) + 16;
    EXPECT_TRUE(SetFilePointerEx(huge, end, nullptr, FILE_BEGIN) && SetEndOfFile(huge));
    CloseHandle(huge);
  }
  // Opened with share mode 0, so the resolver cannot open locked.png while this handle is open.
  HANDLE locked = CreateFileW((folder / "locked.png").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  TProvider provider;
  g_provider = &provider;
  struct Case {
    const char* name;
    const char16_t* picture;
    std::function<void()> setup;
    const char* message;  // a part of the error's text
  };
  const Case cases[] = {
      {"a file that cannot be opened", u"failing_files/locked.png", [] { SetLocalPictureFilesAllowed(true); }, ""},
      {"a file of 2 GiB", u"failing_files/huge.png", [] { SetLocalPictureFilesAllowed(true); }, "too large"},
      {"a raising fetch hook", u"hooked.png", [] { SetPictureFetchHook(&RaisingHook); }, "the hook failed"},
      {"a provider announcing 2 GiB", u"provided.png",
       [&] {
         // Exactly 2 GiB is announced, which is already refused.
         provider.announced = uint32_t(1) << 31;
         SetPictureFetchFunction(&ProviderFetch, kNoFetchLibrary);
       },
       "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets up its source and expects one raise containing its message (any message for
    // the locked file), then an empty cached picture.
    c.setup();
    std::string raised;
    try {
      ResolvePicture(nullptr, c.picture);
    } catch (const Exception& error) {
      raised = error.what();
    }
    EXPECT_NE(raised, "");
    EXPECT_NE(raised.find(c.message), std::string::npos) << raised;
    TRdGraphic* cached = nullptr;
    EXPECT_NO_THROW(cached = ResolvePicture(nullptr, c.picture));
    ASSERT_NE(cached, nullptr);
    EXPECT_TRUE(cached->Empty());
    // TearDown and then SetUp between cases restore the store's hook, clear the settings and empty
    // the cache for the next case.
    TearDown();
    SetUp();
  }
  // The provider case was refused on the announced size alone.
  EXPECT_EQ(provider.data_calls, 0) << "nothing was asked of a provider whose size does not fit";
  g_provider = nullptr;
  CloseHandle(locked);
  std::filesystem::remove_all(folder);
}

TEST_F(PictureResolverTest, BracketedNamesAreRdgPicturesFromTheirDescriptors) {
  // A bracketed name with no registered lines gives an empty TRdgImage.
  TRdGraphic* plain = ResolvePicture(nullptr, u"[none]");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->ClassType(), &TRdgImage::StaticClass());
  EXPECT_TRUE(plain->Empty());

  store_.data[u"base.png"] = SmallPng();
  TStringList lines;
  lines.Add(u"imgname=base.png");
  // The registered lines become the RDG picture for [button], which names base.png from the store.
  RegisterPictureDescriptor(u"[button]", lines);
  auto* button = dynamic_cast<TRdgImage*>(ResolvePicture(nullptr, u"[button]"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->ImgName(), u"base.png");
  EXPECT_EQ(button->Width(), 3) << "drawn from the PNG the resolver gives";
}

TEST_F(PictureResolverTest, TwoThreadsAskingForOneNameLoadItOnce) {
  store_.data[u"shared.png"] = SmallPng();
  // The 200 ms delay keeps the first fetch running while the second thread asks, so one fetch must
  // serve both threads.
  store_.delay_ms = 200;
  TRdGraphic* seen[2] = {};
  std::thread first([&] { seen[0] = ResolvePicture(nullptr, u"shared.png"); });
  std::thread second([&] { seen[1] = ResolvePicture(nullptr, u"shared.png"); });
  first.join();
  second.join();
  EXPECT_EQ(store_.calls, 1);
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_NE(seen[0], nullptr);
}

TEST(PictureResolver, AfterShutDownNothingResolves) {
  // Once stopped, the resolver returns nullptr; it is restarted for the tests that follow.
  StopImageResources();
  EXPECT_EQ(ResolvePicture(nullptr, u"a.png"), nullptr);
  ASSERT_TRUE(StartImageResources());
}

TEST(PictureFormats, ClassNamesExtensionsAndTheRegistrations) {
  // Class names match without regard to case, and several names map to the PNG class.
  EXPECT_EQ(FindGraphicClass(u"TPngImage"), &TPngImage::StaticClass());
  EXPECT_EQ(FindGraphicClass(u"tpnggraphic"), &TPngImage::StaticClass());
  EXPECT_EQ(FindGraphicClass(u"TRaZuvePng"), &TPngImage::StaticClass());
  EXPECT_EQ(FindGraphicClass(u"ticon"), &TEngineIcon::StaticClass());
  EXPECT_EQ(FindGraphicClass(u"TBitmap"), &TBitmap::StaticClass());
  EXPECT_EQ(FindGraphicClass(u"TRdgImage"), &TRdgImage::StaticClass());
  EXPECT_EQ(FindGraphicClass(u"TFooGraphic"), nullptr);
  EXPECT_EQ(FindGraphicClassByExtension(u"PNG"), &TPngImage::StaticClass());
  EXPECT_EQ(FindGraphicClassByExtension(u"rdg"), &TRdgImage::StaticClass());
  EXPECT_EQ(FindGraphicClassByExtension(u"ico"), &TEngineIcon::StaticClass());
  // The engine icon class reports the name TIcon.
  EXPECT_EQ(TEngineIcon::StaticClass().ClassName(), u"TIcon");

  // Unregistering gives ico back to TIcon and removes png and rdg; registering again restores the
  // engine's icon.
  UnregisterEnginePictureFormats();
  EXPECT_EQ(GraphicFileFormats().FindExt(u"ico"), &TIcon::StaticClass());
  EXPECT_EQ(GraphicFileFormats().FindExt(u"png"), nullptr);
  EXPECT_EQ(GraphicFileFormats().FindExt(u"rdg"), nullptr);
  RegisterEnginePictureFormats();
  EXPECT_EQ(GraphicFileFormats().FindExt(u"ico"), &TEngineIcon::StaticClass());
}

TEST(PictureFormats, LoadFromFileByExtension) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "rd-picture-load";
  std::filesystem::create_directories(folder);
  // The capital in .Png checks that extensions match without regard to case.
  std::ofstream(folder / "a.Png", std::ios::binary) << SmallPng();
  std::ofstream(folder / "a.foo", std::ios::binary) << "x";
  TPicture picture;
  picture.LoadFromFile(FromWide((folder / "a.Png").c_str()));
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_EQ(picture.Graphic()->ClassType(), &TPngImage::StaticClass());
  // An unknown extension raises EInvalidGraphic with the extension in its message and leaves the
  // earlier graphic in place.
  try {
    picture.LoadFromFile(FromWide((folder / "a.foo").c_str()));
    ADD_FAILURE() << "no error";
  } catch (const EInvalidGraphic& error) {
    EXPECT_EQ(error.Message(), u"Unknown picture file extension (.foo)");
  }
  EXPECT_EQ(picture.Graphic()->ClassType(), &TPngImage::StaticClass()) << "kept";
  std::filesystem::remove_all(folder);
}

TEST(EngineIcon, AMonochromeIconTakesItsShapeFromTheAndMask) {
  // 16 x 16: the AND mask sets the left half (transparent), the XOR half is black.
  uint8_t and_bits[32], xor_bits[32] = {};
  // Each row of a 16-pixel mask is 2 bytes: 0xFF sets the AND bits of the left 8 pixels, and 0x00
  // clears those of the right 8.
  for (int row = 0; row < 16; ++row) {
    and_bits[row * 2] = 0xFF;
    and_bits[row * 2 + 1] = 0x00;
  }
  const HICON handle = CreateIcon(GetModuleHandleW(nullptr), 16, 16, 1, 1, and_bits, xor_bits);
  ASSERT_NE(handle, nullptr);
  TGraphicPtr icon(CreateObject<TEngineIcon>());
  static_cast<TIcon&>(*icon).SetHandle(handle);
  TBitmap bitmap;
  bitmap.Assign(icon.get());
  ASSERT_EQ(bitmap.Width(), 16);
  ASSERT_EQ(bitmap.Height(), 16);
  EXPECT_EQ(bitmap.AlphaFormat(), afDefined);
  // Pixels in the left half are fully transparent 0; those in the right half are black with alpha
  // 0xFF.
  for (int row = 0; row < 16; ++row) {
    const auto* line = static_cast<const uint32_t*>(bitmap.ScanLine(row));
    for (int x = 0; x < 16; ++x) {
      if (x < 8) {
        EXPECT_EQ(line[x], 0u) << x << "," << row;
      } else {
        EXPECT_EQ(line[x], 0xFF000000u) << x << "," << row;
      }
    }
  }
  TStringList not_a_bitmap;
  // A string list cannot take an icon and raises EConvertError.
  EXPECT_THROW(not_a_bitmap.Assign(icon.get()), EConvertError) << "only a bitmap takes an icon";
}

class TPictureForm : public TForm {
  RD_CLASS(TPictureForm, TForm)
  explicit TPictureForm(TComponent* owner) : TForm(owner) {}
  // Each field is filled by name, as listed in RD_DEFINE_CLASS, when the form is read from its
  // stored resource.
  TImage* PngImage = nullptr;
  TImage* RdgImage = nullptr;
  TImage* PngGraphic = nullptr;
  TImage* UnknownWithPng = nullptr;
  TImage* UnknownWithoutPng = nullptr;
};

RD_DEFINE_CLASS(TPictureForm, Field<&TPictureForm::PngImage>(u"PngImage"), Field<&TPictureForm::RdgImage>(u"RdgImage"),
                Field<&TPictureForm::PngGraphic>(u"PngGraphic"),
                Field<&TPictureForm::UnknownWithPng>(u"UnknownWithPng"),
                Field<&TPictureForm::UnknownWithoutPng>(u"UnknownWithoutPng"));

TEST(PictureStreaming, AFormsStoredPicturesReadAsTheirKinds) {
  // The control classes must be registered before the form's resource names them.
  RegisterStandardControlClasses();
  // Creating the form reads its stored pictures, and TFreeObject frees the form at the end of the
  // scope.
  std::unique_ptr<TPictureForm, TFreeObject> form(CreateObject<TPictureForm>(nullptr));
  const struct {
    TImage* image;
    TClass expected;  // null: no graphic
  } table[] = {
      {form->PngImage, &TPngImage::StaticClass()},
      {form->RdgImage, &TRdgImage::StaticClass()},
      {form->PngGraphic, &TPngImage::StaticClass()},
      {form->UnknownWithPng, &TPngImage::StaticClass()},
      {form->UnknownWithoutPng, nullptr},
  };
  for (const auto& row : table) {
    ASSERT_NE(row.image, nullptr);
    const TGraphic* graphic = row.image->Picture().Graphic();
    SCOPED_TRACE(StringToUtf8(row.image->Name()));
    // UnknownWithoutPng holds no graphic at all.
    if (!row.expected) {
      EXPECT_EQ(graphic, nullptr);
      continue;
    }
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->ClassType(), row.expected);
  }
  // The stored PNG pictures are 8 wide and 6 high, and the RDG picture names a.png with opacity
  // 128.
  EXPECT_EQ(form->PngImage->Picture().Width(), 8);
  EXPECT_EQ(form->PngGraphic->Picture().Height(), 6);
  auto* rdg = static_cast<TRdgImage*>(form->RdgImage->Picture().Graphic());
  EXPECT_EQ(rdg->ImgName(), u"a.png");
  EXPECT_EQ(rdg->GetAlphaBlendValue(), 128);

  // Written back: the RDG picture as "Text", the PNG as "Data" under its class name.
  TMemoryStream binary;
  TWriter(binary).WriteRootComponent(*form);
  binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(binary, text);
  const std::string written(static_cast<const char*>(text.Memory()), size_t(text.Size()));
  EXPECT_NE(written.find("Picture.Text = (\r\n"), std::string::npos);
  EXPECT_NE(written.find("Picture.Data = {\r\n      0954506E67496D616765"), std::string::npos) << written;
}

}  // namespace
