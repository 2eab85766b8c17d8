#include "tool/skin_maker.h"

#include <memory>

#include "engine/image/picture/png_image_win.h"
#include "rtl/exceptions.h"
#include "rtl/filesystem.h"
#include "rtl/wide_string.h"
#include "system/system_api.h"
#include "tool/color_settings.h"
#include "tool/product_locator.h"
#include "tool/product_paths.h"
#include "tool/skin_links.h"
#include "tool/skin_name.h"
#include "vcl/message_boxes.h"
#include "vcl/picture.h"

namespace {

String JoinLines(const std::vector<String>& lines) {
  String text;
  for (const String& line : lines) text += u"\n" + line;
  return text;
}

void OpenHomePage(HWND owner) {
  const String address(kProductHomePage);
  CurrentSystemApi().ShellExecuteW(owner, L"Open", WideCStr(address), nullptr, nullptr, SW_SHOWNORMAL);
}

// The "Make" button is off and closing refused for as long as it lives.
class BuildScope {
 public:
  BuildScope(TSkinMakerHost& host, bool& building) : host_(host), building_(building) {
    host_.SetMakeEnabled(false);
    building_ = true;
  }
  ~BuildScope() {
    building_ = false;
    host_.SetMakeEnabled(true);
  }
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;

 private:
  TSkinMakerHost& host_;
  bool& building_;
};

}  // namespace

TSkinMaker::TSkinMaker(TSkinMakerHost& host, TSkinMakerSettings settings)
    : host_(host), settings_(std::move(settings)) {}

void TSkinMaker::Make() {
  const String name = SkinNameFromText(host_.SkinNameText());
  if (!AcceptName(name)) return;
  // The one install folder of this build, even if the entries change meanwhile.
  const String install_dir = GetProductInstallDir();
  if (install_dir.empty()) {
    ShowMessage(u"Please install Systavo");
    OpenHomePage(host_.OwnerWindow());
    return;
  }
  const BuildScope scope(host_, building_);
  Build(name);
  Finish(name, install_dir);
}

bool TSkinMaker::AcceptName(const String& name) {
  if (name.empty()) {
    ShowMessage(u"Skin name cannot be empty!");
  } else if (!IsUsableSkinName(name)) {
    // The name becomes file names in the tool's and the suite's folders.
    ShowMessage(u"The skin name \"" + name +
                u"\" cannot be used. Use a name that is valid as a file name, is not a device name such as "
                u"CON or NUL, and is not \"public\".");
  } else {
    return true;
  }
  host_.FocusNameBox();
  return false;
}

void TSkinMaker::Build(const String& name) {
  const String& tool_dir = settings_.tool_dir;
  TColorSettingsRequest stamp;
  stamp.tool_dir = tool_dir;
  stamp.name = name;
  stamp.swap_colors = host_.SwapColorsChecked();
  stamp.report_failure = [](const String& message) { ShowMessage(message); };
  StampColorSettings(stamp);

  TPackageBuildContext context;
  context.tool_dir = tool_dir;
  context.owner = host_.OwnerWindow();
  context.owner_caption = host_.WindowCaption();
  context.process_messages = [this] { host_.ProcessMessages(); };
  context.compiler_timeout_ms = settings_.compiler_timeout_ms;
  BuildSkinPackage(context, name, tool_dir + u"classic\\");
  // The preview travels in the shared package.
  SavePreviewPictures(name);
  BuildSkinPackage(context, u"public", tool_dir + u"public\\");
}

void TSkinMaker::SavePreviewPictures(const String& name) {
  const String public_dir = settings_.tool_dir + u"public\\";
  TPicture& preview = host_.PreviewPicture();
  const String custom = public_dir + u"preview\\custom.png";
  if (FileExists(custom)) {
    const TGraphicPtr picture(CreateObject<TPngImage>());
    try {
      picture->LoadFromFile(custom);
      preview.SetGraphic(picture.get());
    } catch (const Exception&) {
      // An unreadable custom preview leaves the one the window had.
    }
  }
  preview.SaveToFile(public_dir + u"preview\\preview_" + name + u".png");
  const TPicture& menu = host_.MenuPicture();
  if (menu.Graphic() && !menu.Graphic()->Empty()) menu.SaveToFile(public_dir + u"images\\skin_menu_" + name + u".png");
}

void TSkinMaker::Finish(const String& name, const String& install_dir) {
  if (!FileExists(settings_.tool_dir + u"NewSkin\\" + name + u".rcc")) {
    ShowMessage(u"Failed to make new skin!");
    return;
  }
  ShowMessage(u"New skin is created successfully. Click the \"OK\" button to apply the new skin!");
  TSkinInstallRequest request;
  request.tool_dir = settings_.tool_dir;
  request.install_dir = install_dir;
  request.data_dir = GetProductDataDir();
  request.name = name;
  request.owner = host_.OwnerWindow();
  request.suite_exit_timeout_ms = settings_.suite_exit_timeout_ms;
  const std::vector<String> problems = ApplySkin(request);
  if (!problems.empty()) {
    ShowOwnedWarning(host_.OwnerWindow(), u"The new skin could not be applied completely:\n" + JoinLines(problems),
                     host_.WindowCaption());
  }
  host_.ShowOpenSkinLink();
  RevealCreatedSkin(install_dir, host_.SkinNameText());
}
