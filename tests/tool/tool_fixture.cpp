/*
 * Builds and removes the on-disk setting for the Skin Tool tests. SetUp copies a tool folder from
 * the test program's tool_fixture folder, builds an installed suite with its uninstall registry
 * entry, and writes Main.ini into the product data folder. It also installs a FakeSystem whose
 * "Open" of Pavo.exe starts a real process. TearDown kills leftover processes and deletes what
 * SetUp made. The byte and INI helpers serve the tests. Make runs TSkinMaker against the
 * RecordingHost, and StartSuite and SuiteLog watch Pavo.exe's log for a new start line.
 */
#include "tool_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "rtl/filesystem.h"
#include "rtl/textutils.h"
#include "rtl/wide_string.h"
#include "system/process_exits.h"
#include "system/processes.h"
#include "tool/ini_text_file.h"
#include "tool/product_paths.h"
#include "tool/skin_package_builder.h"

namespace {

// Recursive copy. It creates `to`, where an existing folder is kept, then copies every entry of
// `from` except . and .., descending into subfolders. Existing files are overwritten because the
// last CopyFileW argument is FALSE. If `from` cannot be listed, nothing is copied.
void CopyTree(const String& from, const String& to) {
  CreateDirectoryW(WideCStr(to), nullptr);
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(WideCStr(from + u"\\*"), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const String name = FromWide(found.cFileName);
    if (name == u"." || name == u"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      CopyTree(from + u"\\" + name, to + u"\\" + name);
    } else {
      CopyFileW(WideCStr(from + u"\\" + name), WideCStr(to + u"\\" + name), FALSE);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Starts a program as the shell's "Open" would; a ShellExecute result.
INT_PTR StartProgram(const String& file) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The command line repeats the path in quotes, so a blank in the path, as in "Systavo Suite",
  // does not split the program's first argument.
  String command = u"\"" + file + u"\"";
  if (!CreateProcessW(WideCStr(file), WideBuffer(command), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return ERROR_FILE_NOT_FOUND;  // as the shell reports it
  }
  // Both handles are closed at once; the child keeps running until TearDown ends it by name.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // ShellExecute reports success with any value above 32.
  return 42;
}

}  // namespace

ScopedUninstallEntry::ScopedUninstallEntry(std::u16string_view key, std::optional<String> location, REGSAM view)
    : key_(key), view_(view) {
  HKEY handle = nullptr;
  // If the key cannot be created or opened, the test is marked failed, but construction goes on
  // and writes nothing.
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, WideCStr(key_), 0, nullptr, 0, KEY_ALL_ACCESS | view_, nullptr, &handle,
                            nullptr),
            ERROR_SUCCESS);
  if (!handle) return;
  if (location) {
    // The REG_SZ size is in bytes and includes the terminating null, so a 10-character path gives
    // (10 + 1) * 2 = 22 bytes.
    RegSetValueExW(handle, L"InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(WideCStr(*location)),
                   DWORD((location->size() + 1) * sizeof(wchar_t)));
  } else {
    // With no location given, InstallLocation is stored as a number instead of a string.
    const DWORD number = 7;
    RegSetValueExW(handle, L"InstallLocation", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  }
  RegCloseKey(handle);
}

// Deletes the key in the same registry view it was created in; RegDeleteKeyExW removes only a key
// that has no subkeys.
ScopedUninstallEntry::~ScopedUninstallEntry() { RegDeleteKeyExW(HKEY_LOCAL_MACHINE, WideCStr(key_), view_, 0); }

std::string ReadBytes(const String& path) {
  // An unopenable file yields an empty string, since the stream iterator then equals the end
  // iterator at once.
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const String& path, std::string_view bytes) {
  std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
}

String IniValue(const String& file, const String& section, const String& key) {
  const std::string bytes = ReadBytes(file);
  // The raw bytes are parsed by TIniTextFile, with "(missing)" as the default for an absent key.
  return TIniTextFile(TBytes(bytes.begin(), bytes.end())).ReadString(section, key, u"(missing)");
}

bool SameFileContent(const String& a, const String& b) {
  // A missing file never compares equal, not even to another missing file.
  return FileExists(a) && FileExists(b) && ReadBytes(a) == ReadBytes(b);
}

void ToolTest::SetUp() {
  // Starts with a recorder that answers no boxes, so any box shown during setup or a test that
  // expects none is caught.
  ExpectBoxes(0);
  const String fixture = TestProgramFolder() + u"tool_fixture\\";
  // The trailing backslash lets later paths be built by appending bare names.
  tool_dir_ = temp_.path() + u"\\Skin Tool \u00E9\\";
  CreateDirectoryW(WideCStr(tool_dir_), nullptr);
  ASSERT_TRUE(CopyFileW(WideCStr(fixture + u"rcc.exe"), WideCStr(tool_dir_ + u"rcc.exe"), FALSE));
  CopyTree(fixture + u"classic", tool_dir_ + u"classic");
  CopyTree(fixture + u"public", tool_dir_ + u"public");

  install_dir_ = temp_.path() + u"\\Systavo Suite\\";
  CreateDirectoryW(WideCStr(install_dir_), nullptr);
  CreateDirectoryW(WideCStr(install_dir_ + u"Skin"), nullptr);
  ASSERT_TRUE(CopyFileW(WideCStr(fixture + u"Pavo.exe"), WideCStr(install_dir_ + u"Pavo.exe"), FALSE));
  WriteBytes(install_dir_ + u"Skin\\public.dll", "an older shared package");
  // Written without the trailing "\" the locator adds.
  entry_ = std::make_unique<ScopedUninstallEntry>(kStandardEditionKey, install_dir_.substr(0, install_dir_.size() - 1));

  data_dir_ = GetProductDataDir();
  ASSERT_TRUE(ForceDirectories(data_dir_));
  WriteBytes(MainIni(), "; the suite's settings\r\n[Main]\r\nSkin=classic\r\nLanguage=en\r\n");

  shell_ = std::make_unique<FakeSystem>();
  // Only an Open of a path ending in Pavo.exe starts a real process; every other shell call
  // reports success and does nothing more.
  shell_->shellExecute = [](const ShellExecuteCall& call) -> INT_PTR {
    if (call.verb == u"Open" && EndsText(u"Pavo.exe", call.file)) return StartProgram(call.file);
    return 42;
  };
  host_.preview.LoadFromFile(tool_dir_ + u"public\\preview\\preview_classic.png");
}

void ToolTest::TearDown() {
  // The build leaves the process in a source folder, which could not be removed then.
  SetCurrentDirectoryW(WideCStr(TestProgramFolder()));
  shell_.reset();
  // Ends any Pavo.exe, rcc.exe or file_locker.exe still running and waits up to 5 s for each, so
  // their files can be deleted.
  for (const char16_t* program : {u"Pavo.exe", u"rcc.exe", u"file_locker.exe"}) {
    TerminateProcessesByName(program);
    WaitForProcessesToEnd(program, 5000);
  }
  DeleteFileW(WideCStr(MainIni()));
  DeleteFileW(WideCStr(MainIni() + u".held"));  // a locker's marker
  // RemoveDirectoryW removes only empty folders, so data_dir_ stays if a test left other files in
  // it.
  RemoveDirectoryW(WideCStr(data_dir_));
  RemoveDirectoryW(WideCStr(data_dir_ + u".."));  // Corvane\, when nothing else is in it
  entry_.reset();
  boxes_.reset();
}

void ToolTest::ExpectBoxes(size_t count) { AnswerBoxes(std::deque<int>(count, IDOK)); }

void ToolTest::AnswerBoxes(std::deque<int> answers) {
  // Resetting first destroys the old recorder before the new one is constructed, so the two never
  // exist together.
  boxes_.reset();
  boxes_ = std::make_unique<MessageBoxRecorder>(std::move(answers));
}

String ToolTest::MakeLog() const {
  std::string log = ReadBytes(tool_dir_ + u"NewSkin\\make.log");
  // Strips a leading UTF-8 byte order mark, if there is one, before converting the text.
  if (log.rfind("\xEF\xBB\xBF", 0) == 0) log.erase(0, 3);
  return Utf8ToString(log);
}

void ToolTest::InstallOriginalSkin(const String& name) {
  TPackageBuildContext context;
  context.tool_dir = tool_dir_;
  BuildSkinPackage(context, u"original", tool_dir_ + u"classic\\");
  ASSERT_TRUE(MoveFileExW(WideCStr(tool_dir_ + u"NewSkin\\original.rcc"), WideCStr(install_dir_ + u"Skin\\" + name + u".dll"),
                          MOVEFILE_REPLACE_EXISTING));
  DeleteFileW(WideCStr(tool_dir_ + u"NewSkin\\original.qrc"));
}

std::vector<String> ToolTest::BoxTexts() const {
  std::vector<String> texts;
  // Requires boxes_ to be set, which SetUp always does through ExpectBoxes.
  for (const TMessageBoxRequest& request : boxes_->requests) texts.push_back(request.text);
  return texts;
}

// Overwrites rcc.exe with fake_rcc.exe and writes `mode` into fake_rcc_mode.txt beside it.
void ToolTest::UseFakeCompiler(const char* mode) {
  ASSERT_TRUE(CopyFileW(WideCStr(TestProgramFolder() + u"tool_fixture\\fake_rcc.exe"), WideCStr(tool_dir_ + u"rcc.exe"),
                        FALSE));
  WriteBytes(tool_dir_ + u"fake_rcc_mode.txt", mode);
}

std::unique_ptr<ChildProcess> ToolTest::StartSuite() {
  // Counts the log's lines before the start, then polls every 50 ms, for at most 400 rounds (20
  // s), until a new line appears. It returns even if no new line appears.
  const size_t starts = SuiteLog().size();
  auto suite = std::make_unique<ChildProcess>(install_dir_ + u"Pavo.exe");
  EXPECT_TRUE(suite->started());
  for (int i = 0; i < 400 && SuiteLog().size() == starts; ++i) Sleep(50);
  return suite;
}

std::vector<std::string> ToolTest::SuiteLog() const {
  std::vector<std::string> lines;
  const std::string log = ReadBytes(install_dir_ + u"Pavo.log");
  size_t start = 0;
  // Only lines that end in a newline are returned, so "a\nb\nc" gives a and b; a partly written
  // last line is dropped.
  for (size_t end = log.find('\n'); end != std::string::npos; end = log.find('\n', start)) {
    lines.push_back(log.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void ToolTest::Make(const String& typed, uint32_t compiler_timeout_ms) {
  host_.name_text = typed;
  TSkinMakerSettings settings;
  settings.tool_dir = tool_dir_;
  settings.compiler_timeout_ms = compiler_timeout_ms;
  // A fresh TSkinMaker is made for each call, while host_ keeps what it was told across calls.
  TSkinMaker maker(host_, settings);
  maker.Make();
  EXPECT_FALSE(maker.Building());
}
