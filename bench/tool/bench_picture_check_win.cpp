// The picture check's window under Wine, in one run: a folder of 500
// pictures (450 as installed, 40 repainted, 10 of another size) and its
// installed package. Opening the window (the check, the window made and
// painted once) and one page of scrolling, against decoding all 500
// pictures once, which is what a window that decoded every thumbnail would
// pay at least. The window should cost about as much as the rows in view.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/harness.h"
#include "engine/engine_startup.h"
#include "engine/image/picture/png_image_win.h"
#include "engine/support/safe_file_io.h"
#include "resource_collection.h"
#include "rtl/numbers.h"
#include "rtl/streams.h"
#include "rtl/wide_string.h"
#include "tool/picture_check_form.h"
#include "tool/picture_check_list.h"
#include "tool/picture_thumbnails.h"
#include "vcl/application.h"

namespace {

constexpr int kPictures = 500;
constexpr int kSide = 48;

// A 48 x 48 RGBA picture with a soft disc of a colour of its own.
std::string PicturePng(int number, int side) {
  TPngImagePtr png(CreateObject<TPngImage>());
  png->CreateBlank(6, 8, true, false, side, side);
  for (int y = 0; y < side; ++y) {
    uint8_t* bgra = png->GetPixelLine(y);
    for (int x = 0; x < side; ++x, bgra += 4) {
      const int dx = 2 * x - side, dy = 2 * y - side;
      bgra[0] = uint8_t(number * 37);
      bgra[1] = uint8_t(number * 11 + x * 3);
      bgra[2] = uint8_t(200 - y * 2);
      bgra[3] = dx * dx + dy * dy < side * side ? 255 : 40;
    }
  }
  TMemoryStream stream;
  png->SaveToStream(stream);
  return std::string(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
}

void WriteFile(const String& path, const std::string& bytes) {
  const TBytes content(bytes.begin(), bytes.end());
  if (ReplaceFileContent(path, content) != 0) std::fprintf(stderr, "cannot write %s\n", StringToUtf8(path).c_str());
}

struct Folders {
  String root, images, install, data;
};

Folders MakeFolders() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  Folders folders;
  folders.root = FromWide(temp) + u"rd-bench-picture-check\\";
  folders.images = folders.root + u"classic\\images\\";
  folders.install = folders.root + u"suite\\";
  folders.data = folders.root + u"data\\";
  for (const String& folder : {folders.root, folders.root + u"classic\\", folders.images, folders.install,
                               folders.install + u"Skin\\", folders.data}) {
    CreateDirectoryW(WideCStr(folder), nullptr);
  }
  // The originals, packed as the suite has them; the edited folder with
  // 40 repainted pictures and 10 of another size.
  rcc::ResourceCollection collection;
  for (int i = 0; i < kPictures; ++i) {
    const String name = u"picture_" + IntToStr(1000 + i) + u".png";
    const String original = folders.root + u"original_" + name;
    WriteFile(original, PicturePng(i, kSide));
    rcc::ResourceFile file;
    file.path = {u"classic", u"images", std::u16string(name)};
    file.source = StringToUtf8(original);
    file.size = uint64_t(PicturePng(i, kSide).size());
    collection.Add(file);
    std::string edited = PicturePng(i, kSide);
    if (i % 50 == 7) {
      edited = PicturePng(i, kSide + 8);
    } else if (i % 12 == 5) {
      edited = PicturePng(i + 1, kSide);
    }
    WriteFile(folders.images + name, edited);
  }
  const std::string package = StringToUtf8(folders.install + u"Skin\\classic.dll");
  std::FILE* out = std::fopen(package.c_str(), "wb");
  std::string messages;
  if (!out || !collection.Write(out, messages)) std::fprintf(stderr, "no package: %s\n", messages.c_str());
  if (out) std::fclose(out);
  return folders;
}

void RemoveFolders(const Folders& folders) {
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(WideCStr(folders.root)), ignored);
}

}  // namespace

int main() {
  if (!StartEngine()) {
    std::fprintf(stderr, "the engine did not start\n");
    return 1;
  }
  const Folders folders = MakeFolders();

  // The window is timed until its first paint (and one page of scrolling);
  // closing it is not timed: under Wine without a window manager, taking a
  // shown window down waits for the X server's word for about a second.
  size_t decoded_on_open = 0, decoded_after_page = 0, problems = 0;
  int32_t rows_in_view = 0;
  double open_best = 1e300, page_best = 1e300;
  const auto open_window = [&] {
    const auto start = std::chrono::steady_clock::now();
    const TPreflightResult check = CheckSkinPictures(folders.images, folders.install, folders.data);
    std::unique_ptr<TPictureCheckForm, TFreeObject> form(CreateObject<TPictureCheckForm>(nullptr));
    form->SetCheck(check, TPictureCheckUse::BeforeMake);
    form->Show();
    UpdateWindow(form->Handle());
    const auto painted = std::chrono::steady_clock::now();
    decoded_on_open = form->Thumbnails()->DecodedCount();
    rows_in_view = form->List->RowsInView();
    problems = check.ProblemCount();
    SendMessageW(form->List->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(form->List->Handle());
    const auto scrolled = std::chrono::steady_clock::now();
    decoded_after_page = form->Thumbnails()->DecodedCount();
    open_best = std::min(open_best, std::chrono::duration<double>(painted - start).count());
    page_best = std::min(page_best, std::chrono::duration<double>(scrolled - painted).count());
  };
  const auto decode_all = [&] {
    for (int i = 0; i < kPictures; ++i) {
      TBytes bytes;
      ReadWholeFile(folders.images + u"picture_" + IntToStr(1000 + i) + u".png", bytes);
      TPngImagePtr png(CreateObject<TPngImage>());
      TResourceStream stream(bytes.data(), int64_t(bytes.size()));
      png->LoadFromStream(stream);
      png->GetPixelLine(0);  // the pixels themselves (decoding is deferred until then)
    }
  };
  const auto check_only = [&] { CheckSkinPictures(folders.images, folders.install, folders.data); };
  const auto times = bench::BestSecondsInTurns(5, decode_all, check_only, open_window);
  bench::PrintHeader("Picture check window, 500 pictures of 48 x 48 (40 repainted, 10 of another size), under Wine");
  bench::PrintRow("decode all 500 pictures once (reference)", times[0], times[0]);
  bench::PrintRow("the check alone", times[1], times[0]);
  bench::PrintRow("open: check, window, first paint", open_best, times[0]);
  bench::PrintRow("one page of scrolling", page_best, times[0]);
  std::printf("problems found: %zu; rows in view: %d; pictures decoded for thumbnails: %zu at first paint, %zu after "
              "one page\n",
              problems, rows_in_view, decoded_on_open, decoded_after_page);
  std::printf("first paint within 200 ms: %s\n", open_best < 0.2 ? "yes" : "no");
  RemoveFolders(folders);
  return 0;
}
