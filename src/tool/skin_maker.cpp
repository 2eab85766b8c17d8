/*
 * Drives the Make button and the restore link through TSkinMakerHost. Make runs in a fixed order:
 * the name is checked, the install folder is found, replacing an installed skin is confirmed, and
 * the pictures are checked. Then Build stamps the colours, builds the skin package, saves the
 * preview and builds the shared package, and Finish installs through ApplySkin. A BuildScope keeps
 * input off and building_ true for as long as a build or restore runs, also when an exception
 * escapes. Both paths write their outcome to NewSkin\make.log and refresh the restore link from
 * the backups left after the change.
 */
#include "tool/skin_maker.h"

#include <memory>

#include "engine/image/picture/png_image_win.h"
#include "rtl/exceptions.h"
#include "rtl/filesystem.h"
#include "rtl/numbers.h"
#include "rtl/wide_string.h"
#include "system/system_api.h"
#include "tool/color_settings.h"
#include "tool/product_locator.h"
#include "tool/product_paths.h"
#include "tool/skin_backup.h"
#include "tool/skin_links.h"
#include "tool/skin_name.h"
#include "tool/skin_preflight.h"
#include "vcl/application_identity.h"
#include "vcl/message_boxes.h"
#include "vcl/picture.h"

namespace {

// Each line is preceded by a newline, so the result can follow a heading directly. An empty list
// gives an empty string.
String JoinLines(const std::vector<String>& lines) {
  String text;
  for (const String& line : lines) text += u"\n" + line;
  return text;
}

void OpenHomePage(HWND owner) {
  const String address(kProductHomePage);
  CurrentSystemApi().ShellExecuteW(owner, L"Open", WideCStr(address), nullptr, nullptr, SW_SHOWNORMAL);
}

// The "Make" button is off, the wait cursor shown and closing refused for
// as long as it lives.
class BuildScope {
 public:
  BuildScope(TSkinMakerHost& host, bool& building) : host_(host), building_(building) {
    host_.SetInputEnabled(false);
    host_.SetWaitCursor(true);
    building_ = true;
  }
  // Undoes the constructor in reverse order. It also runs when Build or Finish throws, so input is
  // enabled again on every path.
  ~BuildScope() {
    building_ = false;
    host_.ShowStatus(String());
    host_.SetWaitCursor(false);
    host_.SetInputEnabled(true);
  }
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;

 private:
  TSkinMakerHost& host_;
  bool& building_;
};

String ElevationQuestion(const String& text) {
  return text + u"\n\nInstalling a skin there needs administrator rights. Start the Skin Tool again as administrator?";
}

}  // namespace

TSuiteChangeResult ApplySkin(const TSkinInstallRequest& request) {
  // The lambda captures the request by reference. That is sound because it runs inside
  // ChangeWithSuiteStopped, before this call returns.
  return ChangeWithSuiteStopped(request, [&request](uint64_t deadline, std::vector<String>& problems, String& reason) {
    // Without a way back, nothing of the suite is touched.
    if (!KeepSkinBackup(request, reason)) return false;
    // The skin is selected only when its own package was copied; otherwise, when Main.ini exists,
    // a problem line says why it was not. True is returned either way, so these cases are reported
    // as problems, not as a refusal.
    if (InstallSkinFiles(request, deadline, problems)) {
      SelectSkin(request, request.name, problems);
    } else if (FileExists(request.data_dir + u"Main.ini")) {
      problems.push_back(u"The skin was not selected in \"" + request.data_dir + u"Main.ini\" because its package is not installed.");
    }
    return true;
  });
}

TSkinMaker::TSkinMaker(TSkinMakerHost& host, TSkinMakerSettings settings)
    : host_(host), settings_(std::move(settings)) {}

void TSkinMaker::Make() {
  // The typed text becomes a skin name first, so every later check, path and message uses the same
  // name.
  const String name = SkinNameFromText(host_.SkinNameText());
  if (!AcceptName(name)) return;
  // The one install folder of this build, even if the entries change meanwhile.
  const String install_dir = GetProductInstallDir();
  if (install_dir.empty()) {
    ShowMessage(u"Please install Systavo");
    OpenHomePage(host_.OwnerWindow());
    return;
  }
  if (!AcceptReplacing(name, install_dir)) return;
  // Every return before this point leaves the window as it was. From here on, the scope keeps
  // input off until Make returns or throws.
  const BuildScope scope(host_, building_);
  const TMakeLog log = OpenLog();
  log.Write(u"Make \"" + name + u"\"");
  if (!PassPreflight(install_dir, log)) {
    log.Write(u"Outcome: cancelled after the picture check; nothing was built.");
    return;
  }
  // An exception is logged as the outcome and rethrown for the application's error display; the
  // scope still restores the window on the way out.
  try {
    Build(name, log);
    Finish(name, install_dir, log);
  } catch (const Exception& error) {
    log.Write(u"Outcome: failed: " + error.Message());
    throw;
  }
}

TMakeLog TSkinMaker::OpenLog() const {
  const String folder = settings_.tool_dir + u"NewSkin\\";
  ForceDirectories(folder);
  return TMakeLog(folder + u"make.log");
}

bool TSkinMaker::PassPreflight(const String& install_dir, const TMakeLog& log) {
  host_.ShowStatus(u"Checking the pictures\u2026");
  // The check lets the window paint while it reads the installed package.
  const TPreflightResult result = CheckSkinPictures(SkinImagesFolder(settings_.tool_dir) + u"\\", install_dir,
                                                    GetProductDataDir(), [this] { host_.KeepPainted(); });
  // A missing or unreadable original package does not stop the build: the check is logged as
  // skipped and Make goes on.
  if (!result.package_found) {
    log.Write(u"Picture check skipped: no original package at \"" + result.original_package + u"\"");
    return true;
  }
  if (!result.package_error.empty()) {
    log.Write(u"Picture check not made: the original package \"" + result.original_package +
              u"\" could not be read (" + result.package_error + u")");
    return true;
  }
  // Only rows whose verdict counts as a problem are logged. With zero problems the host is never
  // asked.
  const size_t problems = result.ProblemCount();
  log.Write(u"Picture check against \"" + result.original_package + u"\": " + UIntToStr(uint32_t(result.pictures_checked)) +
            u" pictures, " + UIntToStr(uint32_t(problems)) + u" problems");
  for (const TPictureRow& row : result.rows) {
    if (IsPictureProblem(row.verdict)) log.Write(u"  " + DescribePictureRow(row));
  }
  if (problems == 0) return true;
  if (!host_.ConfirmPictures(result)) return false;
  log.Write(u"Making the skin anyway, as the user chose.");
  return true;
}

bool TSkinMaker::AcceptReplacing(const String& name, const String& install_dir) {
  // No question is asked when no skin of that name is installed. The default button is No, so
  // Enter keeps the installed skin; declining puts the focus back in the name box.
  if (!FileExists(InstalledSkinPath(install_dir, name))) return true;
  const int answer = ShowMessageBox(
      {.owner = host_.OwnerWindow(),
       .text = u"Systavo already has a skin named \"" + name +
               u"\". Replace it with the new one?\n\nThe skin it replaces is kept, so that it can be restored.",
       .caption = host_.WindowCaption(),
       .icon = MB_ICONQUESTION,
       .buttons = MB_YESNO,
       .defaultButton = MB_DEFBUTTON2});
  if (answer == IDYES) return true;
  host_.FocusNameBox();
  return false;
}

// An empty name and an unusable name get different messages; both end with the focus in the name
// box and Make returning.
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

void TSkinMaker::Build(const String& name, const TMakeLog& log) {
  const String& tool_dir = settings_.tool_dir;
  // The colour settings are stamped before either package is built, so both builds use them.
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
  context.while_compiling = [this] { host_.KeepPainted(); };
  context.log = log.Sink();
  context.compiler_timeout_ms = settings_.compiler_timeout_ms;
  host_.ShowStatus(u"Building the skin package\u2026");
  // Saving the preview between the two builds puts the new preview files in place before the
  // shared package, built last, is made.
  BuildSkinPackage(context, name, tool_dir + u"classic\\");
  // The preview travels in the shared package.
  SavePreviewPictures(name);
  host_.ShowStatus(u"Building the shared package\u2026");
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
  // The preview is saved in every case under a name carrying the skin name. The menu picture is
  // saved only when it holds a non-empty graphic.
  preview.SaveToFile(public_dir + u"preview\\preview_" + name + u".png");
  const TPicture& menu = host_.MenuPicture();
  if (menu.Graphic() && !menu.Graphic()->Empty()) menu.SaveToFile(public_dir + u"images\\skin_menu_" + name + u".png");
}

TSkinInstallRequest TSkinMaker::InstallRequest(const String& name, const String& install_dir,
                                               const TMakeLog& log) const {
  // data_dir is looked up again at each call. The keep_painted lambda captures this, so the
  // request must not outlive the maker.
  TSkinInstallRequest request;
  request.tool_dir = settings_.tool_dir;
  request.install_dir = install_dir;
  request.data_dir = GetProductDataDir();
  request.name = name;
  request.owner = host_.OwnerWindow();
  request.suite_exit_timeout_ms = settings_.suite_exit_timeout_ms;
  request.log = log.Sink();
  request.keep_painted = [this] { host_.KeepPainted(); };
  return request;
}

void TSkinMaker::Finish(const String& name, const String& install_dir, const TMakeLog& log) {
  const String packages = settings_.tool_dir + u"NewSkin\\";
  // Only the skin's own package decides success here; a missing shared package becomes a problem
  // line further on.
  if (!FileExists(packages + name + u".rcc")) {
    log.Write(u"Outcome: the skin package was not built.");
    ShowMessage(u"Failed to make new skin!");
    return;
  }
  // Each package step removed its old package first: what is there is new.
  const bool shared_built = FileExists(packages + u"public.rcc");
  ShowMessage(u"New skin is created successfully. Click the \"OK\" button to apply the new skin!");
  host_.ShowStatus(u"Installing\u2026");
  TSuiteChangeResult result = ApplySkin(InstallRequest(name, install_dir, log));
  // Refreshed even after a refusal, since an install that got as far as the change may have kept a
  // backup and pruned old ones.
  host_.ShowRestoreLink(CanRestore());
  if (result.refusal != TSuiteChangeRefusal::None) {
    ReportRefusal(result, u"The new skin was built but not installed:", log);
    return;
  }
  // The note about the shared package is put first, ahead of the install's own problems.
  if (!shared_built) {
    result.problems.insert(result.problems.begin(),
                           u"The shared package (public.rcc) was not built, so Systavo keeps its previous shared "
                           u"pictures and does not show the new skin's preview.");
  }
  if (result.problems.empty()) {
    log.Write(u"Outcome: the skin was built and applied.");
  } else {
    for (const String& problem : result.problems) log.Write(problem);
    log.Write(u"Outcome: the skin was built; applying it went wrong in part.");
    ShowOwnedWarning(host_.OwnerWindow(),
                     u"The new skin could not be applied completely:\n" + JoinLines(result.problems),
                     host_.WindowCaption());
  }
  // The open link and the file manager are shown only after a full or partial install, never after
  // a refusal.
  host_.ShowOpenSkinLink();
  RevealCreatedSkin(install_dir, host_.SkinNameText());
}

void TSkinMaker::ReportRefusal(const TSuiteChangeResult& result, const String& heading, const TMakeLog& log) {
  // The text is the heading, a blank line, the reason, then each problem on a line of its own.
  const String text = heading + u"\n\n" + result.reason + JoinLines(result.problems);
  log.Write(u"Outcome: " + heading + u" " + result.reason);
  for (const String& problem : result.problems) log.Write(problem);
  // Only an access-denied refusal of the skin folder offers elevation. Every other refusal,
  // including other errors of the write check, gets a plain warning.
  if (result.refusal != TSuiteChangeRefusal::SkinFolderNotWritable || result.error != ERROR_ACCESS_DENIED) {
    ShowOwnedWarning(host_.OwnerWindow(), text, host_.WindowCaption());
    return;
  }
  const int answer = ShowMessageBox({.owner = host_.OwnerWindow(),
                                     .text = ElevationQuestion(text),
                                     .caption = host_.WindowCaption(),
                                     .icon = MB_ICONWARNING,
                                     .buttons = MB_YESNO});
  if (answer != IDYES) return;
  const String program = ExecutableFileName();
  const String argument(kElevatedArgument);
  // The new copy starts as administrator, with kElevatedArgument and the tool folder as its
  // working folder. When it starts, this copy closes itself.
  const HINSTANCE started = CurrentSystemApi().ShellExecuteW(host_.OwnerWindow(), L"runas", WideCStr(program),
                                                             WideCStr(argument), WideCStr(settings_.tool_dir),
                                                             SW_SHOWNORMAL);
  if (reinterpret_cast<intptr_t>(started) > 32) {
    log.Write(u"Started again as administrator.");
    host_.CloseTool();
  } else {
    ShowOwnedWarning(host_.OwnerWindow(), u"The Skin Tool could not be started as administrator.",
                     host_.WindowCaption());
  }
}

// Lists the backup folder at each call, so the answer follows backups kept or consumed since the
// last one.
bool TSkinMaker::CanRestore() const { return !SkinBackups(settings_.tool_dir).empty(); }

void TSkinMaker::RestorePreviousSkin() {
  const String install_dir = GetProductInstallDir();
  if (install_dir.empty()) {
    ShowMessage(u"Please install Systavo");
    return;
  }
  const std::vector<TSkinBackup> backups = SkinBackups(settings_.tool_dir);
  if (backups.empty()) {
    host_.ShowRestoreLink(false);
    ShowMessage(u"There is no backup of an earlier skin to restore.");
    return;
  }
  // SkinBackups lists the oldest first, so the last entry is the newest backup, the one a restore
  // puts back.
  const TSkinBackup& latest = backups.back();
  // An empty kept Skin= value, whether the suite had none or had an empty one, is described as a
  // skin the suite chose itself.
  const String skin = latest.selection.empty() ? String(u"that Systavo chose itself") : u"\"" + latest.selection + u"\"";
  const int answer = ShowMessageBox({.owner = host_.OwnerWindow(),
                                     .text = u"Go back to the skin " + skin + u", as it was before \"" + latest.name +
                                             u"\" was installed on " + latest.time +
                                             u"?\n\nSystavo will be closed and started again.",
                                     .caption = host_.WindowCaption(),
                                     .icon = MB_ICONQUESTION,
                                     .buttons = MB_YESNO});
  if (answer != IDYES) return;
  const BuildScope scope(host_, building_);
  const TMakeLog log = OpenLog();
  log.Write(u"Restore previous skin");
  host_.ShowStatus(u"Restoring\u2026");
  // The request is made with an empty name; what goes back is given by latest.
  const TSuiteChangeResult result = RestoreSkinBackup(InstallRequest(String(), install_dir, log), latest);
  // Refreshed before any message, since a complete restore removes the backup and may leave none.
  host_.ShowRestoreLink(CanRestore());
  if (result.refusal != TSuiteChangeRefusal::None) {
    ReportRefusal(result, u"The previous skin was not restored:", log);
    return;
  }
  if (result.problems.empty()) {
    log.Write(u"Outcome: the previous skin was restored.");
    ShowMessageBox({.owner = host_.OwnerWindow(), .text = u"The previous skin has been restored.",
                    .caption = host_.WindowCaption(), .icon = MB_ICONINFORMATION});
    return;
  }
  for (const String& problem : result.problems) log.Write(problem);
  log.Write(u"Outcome: restoring the previous skin went wrong in part.");
  ShowOwnedWarning(host_.OwnerWindow(), u"The previous skin could not be restored completely:\n" +
                   JoinLines(result.problems), host_.WindowCaption());
}
