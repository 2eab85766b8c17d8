#include "tool/skin_package_builder.h"

#include "rtl/exceptions.h"
#include "rtl/filesystem.h"
#include "rtl/numbers.h"
#include "rtl/syserror.h"
#include "rtl/wide_string.h"
#include "tool/compiler_run.h"
#include "tool/skin_name.h"
#include "vcl/message_boxes.h"

namespace {

constexpr DWORD kSettleMs = 500;

void DeleteIfPresent(const String& file_name) { DeleteFileW(WideCStr(file_name)); }

// An older package must not pass for a new one: one that stays is an error.
void RemoveOldPackage(const String& package) {
  if (DeleteFileW(WideCStr(package))) return;
  const DWORD error = GetLastError();
  if (FileExists(package)) {
    throw Exception(u"The old package \"" + package + u"\" could not be removed: " + SysErrorMessage(error) + u".");
  }
}

// The resource list copied into the source folder lives only for the
// package step; it goes on every path, errors included.
class SourceListCopy {
 public:
  explicit SourceListCopy(String file_name) : file_name_(std::move(file_name)) { DeleteIfPresent(file_name_); }
  ~SourceListCopy() { DeleteIfPresent(file_name_); }
  SourceListCopy(const SourceListCopy&) = delete;
  SourceListCopy& operator=(const SourceListCopy&) = delete;

  const String& FileName() const { return file_name_; }

 private:
  String file_name_;
};

String RunInWords(const TCompilerRun& run) {
  switch (run.outcome) {
    case TCompilerRunOutcome::Ended:
      return u"exit code " + UIntToStr(run.exit_code) + u", " + UIntToStr(run.duration_ms) + u" ms";
    case TCompilerRunOutcome::NotStarted:
      return u"could not be started";
    case TCompilerRunOutcome::TimedOut:
      return u"stopped after " + UIntToStr(run.duration_ms) + u" ms";
  }
  return String();
}

void RunOrRaise(const TPackageBuildContext& context, const String& compiler, const String& parameters,
                const String& source_dir, const String& output) {
  // The tool's own current folder stays in the source folder afterwards.
  SetCurrentDirectoryW(WideCStr(source_dir));
  const TCompilerRun run =
      RunCompiler(compiler, parameters, source_dir, context.compiler_timeout_ms, context.while_compiling);
  if (context.log) context.log(u"\"" + compiler + u"\" " + parameters + u": " + RunInWords(run));
  if (run.outcome == TCompilerRunOutcome::TimedOut) {
    DeleteIfPresent(output);  // whatever the stopped compiler left half written
    throw Exception(CompilerTimeoutMessage(context.compiler_timeout_ms));
  }
}

void LetMessagesThrough(const TPackageBuildContext& context) {
  if (context.process_messages) context.process_messages();
}

}  // namespace

String CompilerTimeoutMessage(uint32_t timeout_ms) {
  return u"The resource compiler did not finish within " + UIntToStr((timeout_ms + 999) / 1000) +
         u" seconds and was stopped.";
}

namespace {

void BuildWithCompiler(const TPackageBuildContext& context, const String& name, const String& source_dir) {
  const String output_dir = context.tool_dir + u"NewSkin\\";
  ForceDirectories(output_dir);
  LetMessagesThrough(context);

  const String compiler = context.tool_dir + u"rcc.exe";
  if (!FileExists(compiler)) throw Exception(u"Not find rcc.exe");

  const String base = PackageBaseName(name);
  const String list = output_dir + base + u".qrc";
  const String package = output_dir + base + u".rcc";
  ForceDirectories(source_dir);
  // A list left in the source folder by an interrupted build would be
  // packed into the new package.
  SourceListCopy list_copy(source_dir + base + u".qrc");

  DeleteIfPresent(list);
  RunOrRaise(context, compiler, u"-o \"" + list + u"\" -project", source_dir, list);
  if (!FileExists(list)) throw Exception(u"Make qrc failed");

  CopyFileW(WideCStr(list), WideCStr(list_copy.FileName()), FALSE);
  RemoveOldPackage(package);
  // The root is quoted: a name with a blank is one argument.
  RunOrRaise(context, compiler,
             u"-binary \"" + list_copy.FileName() + u"\" -o \"" + package + u"\" -no-compress -root \"/" + base + u"\"",
             source_dir, package);
  if (!FileExists(package)) ShowOwnedWarning(context.owner, u"Make skin failed!", context.owner_caption);
}

}  // namespace

void BuildSkinPackage(const TPackageBuildContext& context, const String& name, const String& source_dir) {
  BuildWithCompiler(context, name, source_dir);
  Sleep(kSettleMs);
  LetMessagesThrough(context);
}
