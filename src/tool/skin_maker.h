#pragma once
// The "Make" button's whole sequence: the name checks, the colour stamp, the
// two packages with the new preview between them, and then either the
// installation into the suite or the failure message. The main window
// forwards its click here and answers through TSkinMakerHost.

#include <windows.h>

#include <cstdint>

#include "rtl/ustring.h"
#include "tool/make_log.h"
#include "tool/skin_installer.h"
#include "tool/skin_package_builder.h"
#include "tool/skin_preflight.h"

class TPicture;

// What the sequence needs from the main window.
class TSkinMakerHost {
 public:
  virtual ~TSkinMakerHost() = default;
  virtual String SkinNameText() const = 0;       // the name box's text
  virtual bool SwapColorsChecked() const = 0;    // the "rgb => bgr" box
  virtual TPicture& PreviewPicture() = 0;        // saved as the skin's preview
  virtual const TPicture& MenuPicture() const = 0;  // saved when it holds a picture
  virtual void ProcessMessages() = 0;            // lets pending messages through
  virtual void KeepPainted() = 0;                // paints what is due, takes no input
  virtual void ShowStatus(const String& text) = 0;  // the status line; "" hides it
  virtual void SetWaitCursor(bool waiting) = 0;
  virtual void FocusNameBox() = 0;
  virtual void SetInputEnabled(bool enabled) = 0;  // the "Make" button and the name box
  virtual void CloseTool() = 0;                  // ends the tool (for its elevated restart)
  virtual void ShowOpenSkinLink() = 0;           // "Click here to open the created new skin"
  virtual void ShowRestoreLink(bool visible) = 0;  // "Restore previous skin"
  // Shows the picture check's rows when some do not match; true when the
  // user chooses to make the skin anyway.
  virtual bool ConfirmPictures(const TPreflightResult& check) = 0;
  virtual HWND OwnerWindow() const = 0;
  virtual String WindowCaption() const = 0;  // title of the boxes it owns
};

struct TSkinMakerSettings {
  String tool_dir;  // ending in "\"
  uint32_t compiler_timeout_ms = kCompilerTimeoutMs;
  uint32_t suite_exit_timeout_ms = kSuiteExitTimeoutMs;
};

// The whole application of a built skin: the skin folder checked, PAVO.exe
// ended and waited for, what the install replaces kept as a backup (no
// install without it), the packages installed, the skin selected (only when
// its package was installed), Pavo.exe started.
TSuiteChangeResult ApplySkin(const TSkinInstallRequest& request);

// The argument with which the tool starts itself again as administrator: a
// second copy with an argument is not turned away by the first.
inline constexpr std::u16string_view kElevatedArgument = u"/elevated";

// Opened when "Make" finds no suite.
inline constexpr std::u16string_view kProductHomePage = u"https://www.corvane.example/systavo/";

class TSkinMaker {
 public:
  TSkinMaker(TSkinMakerHost& host, TSkinMakerSettings settings);

  // Runs the sequence. Errors that stop the build ("Not find rcc.exe",
  // "Make qrc failed", a compiler time-out, files that cannot be written)
  // are raised for the application's error display; the "Make" button is
  // enabled again on every path.
  void Make();

  // Asks, naming the skin and time it goes back to, then puts the newest
  // backup of a replaced skin back and reports the result in one box; the
  // restore link stays while backups remain.
  void RestorePreviousSkin();

  // True while Make or a restore runs: the window must not close
  // meanwhile, since both let its messages through.
  bool Building() const { return building_; }

  // Whether a backup of a replaced skin exists.
  bool CanRestore() const;

 private:
  bool AcceptName(const String& name);
  // Asks before a skin of that name already installed is replaced.
  bool AcceptReplacing(const String& name, const String& install_dir);
  // The pictures checked against the installed skin; false when the user
  // cancels on the problems found.
  bool PassPreflight(const String& install_dir, const TMakeLog& log);
  void Build(const String& name, const TMakeLog& log);
  void SavePreviewPictures(const String& name);
  void Finish(const String& name, const String& install_dir, const TMakeLog& log);
  // Tells why the suite's files were left alone; when the system refused
  // the skin folder, offers to start the tool again as administrator.
  void ReportRefusal(const TSuiteChangeResult& result, const String& heading, const TMakeLog& log);
  TSkinInstallRequest InstallRequest(const String& name, const String& install_dir, const TMakeLog& log) const;
  TMakeLog OpenLog() const;

  TSkinMakerHost& host_;
  TSkinMakerSettings settings_;
  bool building_ = false;
};
