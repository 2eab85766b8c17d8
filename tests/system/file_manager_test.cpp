// Revealing a path: which requests reach the shell, in which order, on which
// Windows version. The shell itself is a recorder here (see FakeSystem), except
// in the one test that runs the real thing.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/fake_system.h"
#include "rtl/wide_string.h"
#include "system/file_manager.h"
#include "support/folders_and_processes.h"

namespace {

// A file created in the scratch folder, a name that is never created, or the created subfolder.
enum class PathKind { ExistingFile, MissingFile, ExistingFolder };

// One row of the strategy table: the faked version, hidden exports and shell results, the value
// RevealInFileManager must return, and the shell requests it must make.
struct RevealCase {
  const char* name;
  std::pair<DWORD, DWORD> version;
  PathKind kind;
  std::set<std::string> hiddenExports;
  HRESULT selectResult;
  INT_PTR shellExecuteResult;
  bool expected;
  // "%P" stands for the path revealed, "%F" for its folder (with "\").
  std::vector<String> selects;
  std::vector<String> shellExecutes;  // verb|file|parameters|directory|show
};

// gtest prints parameters through PrintTo; printing only the name keeps failure output short.
void PrintTo(const RevealCase& c, std::ostream* out) { *out << c.name; }

String Expand(String text, const String& path, const String& folder) {
  for (const auto& [token, value] : {std::pair{String(u"%P"), path}, std::pair{String(u"%F"), folder}})
    for (size_t at = text.find(token); at != String::npos; at = text.find(token, at + value.size()))
      text.replace(at, token.size(), value);
  return text;
}

// Joins the fields with | in the order of the table's shellExecutes strings, so that both sides
// compare as text.
String Describe(const ShellExecuteCall& call) {
  return call.verb + u"|" + call.file + u"|" + call.parameters + u"|" + call.directory + u"|" +
         Utf8ToString(std::to_string(call.show));
}

class RevealRequests : public testing::TestWithParam<RevealCase> {
 protected:
  // A member, so it is built before each test body and removed after the FakeSystem made inside
  // it.
  TempFolder temp_;
};

TEST_P(RevealRequests, FollowTheVersionRules) {
  const RevealCase& c = GetParam();
  // The folder carries the trailing backslash that %F expands to.
  const String folder = temp_.path() + u"\\";
  // Both entries exist in every case, so only kind decides which of them is revealed.
  temp_.MakeFile(u"shown.txt");
  temp_.MakeFolder(u"sub");
  const String path = c.kind == PathKind::ExistingFile  ? folder + u"shown.txt"
                      : c.kind == PathKind::MissingFile ? folder + u"missing.txt"
                                                        : folder + u"sub";
  FakeSystem fake;
  // Each row sets only these four fields; every other setting stays unset and forwards to the real
  // system.
  fake.version = c.version;
  fake.hiddenExports = c.hiddenExports;
  fake.selectResult = c.selectResult;
  fake.shellExecuteResult = c.shellExecuteResult;

  EXPECT_EQ(RevealInFileManager(path), c.expected);

  std::vector<String> selects;
  for (const String& s : c.selects) selects.push_back(Expand(s, path, folder));
  EXPECT_EQ(fake.selectedPaths, selects);
  std::vector<String> expectedCalls, calls;
  for (const String& s : c.shellExecutes) expectedCalls.push_back(Expand(s, path, folder));
  for (const ShellExecuteCall& call : fake.shellExecuteCalls) calls.push_back(Describe(call));
  EXPECT_EQ(calls, expectedCalls);
  // Every item list made is released, and COM is left as it was found.
  EXPECT_EQ(fake.ilFreeCalls, static_cast<int>(selects.size()));
  EXPECT_EQ(fake.comInitializations, fake.comUninitializations);
}

// Expected ShellExecuteW calls in Describe's form; show 1 is SW_SHOWNORMAL.
const String kExploreFolder = u"explore|%F|(none)|%F|1";
const String kExploreItself = u"explore|%P|(none)|%P|1";
// File "explorer", with " /select," followed by the path as parameters and no directory.
const String kExplorerSelect = u"open|explorer| /select,%P|(none)|1";
// Hiding this export leaves no selection function, so no item list is selected.
const std::set<std::string> kNoSelection = {"SHOpenFolderAndSelectItems"};

// Reading the rows: versions 6 and 10, like 5.2, try selection first and, when it fails, open the
// folder (or the folder itself when there is no selection function); 5.1 starts explorer /select
// instead, and 5.0 never selects; ShellExecuteW results of 2 and 31 make the call return false,
// while 42 makes it return true.
INSTANTIATE_TEST_SUITE_P(
    Strategies, RevealRequests,
    testing::Values(
        RevealCase{"Version6SelectsTheItem", {6, 1}, PathKind::ExistingFile, {}, S_OK, 42, true, {u"%P"}, {}},
        RevealCase{"Version6OpensTheFolderWhenSelectionFails", {6, 1}, PathKind::MissingFile, {}, E_FAIL, 42,
                   true, {u"%P"}, {kExploreFolder}},
        RevealCase{"Version6OpensAFolderItself", {10, 0}, PathKind::ExistingFolder, kNoSelection, S_OK, 42, true,
                   {}, {kExploreItself}},
        RevealCase{"Version6FolderRefusedIsFalse", {6, 0}, PathKind::ExistingFile, {}, S_FALSE, 2, false, {u"%P"},
                   {kExploreFolder}},
        RevealCase{"Version51StartsExplorerWhenSelectionFails", {5, 1}, PathKind::ExistingFile, {}, E_FAIL, 42,
                   true, {u"%P"}, {kExplorerSelect}},
        RevealCase{"Version52WithoutSelectionStartsExplorer", {5, 2}, PathKind::ExistingFolder, kNoSelection, S_OK,
                   42, true, {}, {kExplorerSelect}},
        RevealCase{"Version52SelectsTheItem", {5, 2}, PathKind::MissingFile, {}, S_OK, 42, true, {u"%P"}, {}},
        RevealCase{"Version50OnlyStartsExplorer", {5, 0}, PathKind::ExistingFile, {}, S_OK, 42, true, {},
                   {kExplorerSelect}},
        RevealCase{"Version50ExplorerRefusedIsFalse", {5, 0}, PathKind::MissingFile, {}, S_OK, 31, false, {},
                   {kExplorerSelect}}),
    [](const testing::TestParamInfo<RevealCase>& info) { return std::string(info.param.name); });

// A selection call that raises counts as a failure: the explorer /select command line is used, and
// the item list is still freed once.
TEST(Reveal, AnErrorInTheShellLeavesTheCommandLine) {
  TempFolder temp;
  const String path = temp.MakeFile(u"shown.txt");
  FakeSystem fake;
  fake.selectRaises = true;
  EXPECT_TRUE(RevealInFileManager(path));
  ASSERT_EQ(fake.shellExecuteCalls.size(), 1u);
  EXPECT_EQ(Describe(fake.shellExecuteCalls[0]), u"open|explorer| /select," + path + u"|(none)|1");
  EXPECT_EQ(fake.ilFreeCalls, 1);
}

// With SHSimpleIDListFromPath hidden, the item list comes from the desktop parsing the path.
TEST(Reveal, WithoutSimpleItemListsTheDesktopParsesThePath) {
  TempFolder temp;
  const String shown = temp.MakeFile(u"shown.txt");
  FakeSystem fake;
  fake.hiddenExports = {"SHSimpleIDListFromPath"};
  EXPECT_TRUE(RevealInFileManager(shown));
  EXPECT_EQ(fake.selectedPaths, std::vector<String>{shown});
  EXPECT_TRUE(fake.shellExecuteCalls.empty());
  // A missing file cannot be parsed: no selection, its folder is opened.
  EXPECT_TRUE(RevealInFileManager(temp.path() + u"\\missing.txt"));
  // Still one: the missing file added no selection.
  EXPECT_EQ(fake.selectedPaths.size(), 1u);
  ASSERT_EQ(fake.shellExecuteCalls.size(), 1u);
  // The opened folder is given with its trailing backslash.
  EXPECT_EQ(fake.shellExecuteCalls[0].file, temp.path() + u"\\");
}

// Without ILFree, each item list is released with CoTaskMemFree.
TEST(Reveal, WithoutILFreeItemListsGoToTheTaskAllocator) {
  TempFolder temp;
  const String shown = temp.MakeFile(u"shown.txt");
  FakeSystem fake;
  fake.hiddenExports = {"ILFree"};
  EXPECT_TRUE(RevealInFileManager(shown));
  EXPECT_TRUE(RevealInFileManager(shown));
  EXPECT_EQ(fake.ilFreeCalls, 0);
  EXPECT_EQ(fake.coTaskMemFreeCalls, 2);
  // One lookup for two calls: the absence of ILFree is remembered, not looked up again.
  EXPECT_EQ(fake.exportLookups["ILFree"], 1);
}

// The selection function is looked up on every call while missing (2 lookups for 2 calls), but
// once found it is kept, so two more calls add only one lookup, 3 in all; SHSimpleIDListFromPath
// is looked up once, and both later calls select.
TEST(Reveal, AMissingSelectionFunctionIsLookedForAgainUntilFound) {
  TempFolder temp;
  const String shown = temp.MakeFile(u"shown.txt");
  FakeSystem fake;
  fake.hiddenExports = kNoSelection;
  RevealInFileManager(shown);
  RevealInFileManager(shown);
  EXPECT_EQ(fake.exportLookups["SHOpenFolderAndSelectItems"], 2);
  fake.hiddenExports.clear();
  RevealInFileManager(shown);
  RevealInFileManager(shown);
  EXPECT_EQ(fake.exportLookups["SHOpenFolderAndSelectItems"], 3);
  EXPECT_EQ(fake.exportLookups["SHSimpleIDListFromPath"], 1);
  EXPECT_EQ(fake.selectedPaths.size(), 2u);
}

// EnumWindows callback: sets found for each visible top-level window of this process and returns
// TRUE to continue the enumeration.
BOOL CALLBACK NoteVisibleWindowOfThisProcess(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && IsWindowVisible(window)) *reinterpret_cast<bool*>(found) = true;
  return TRUE;
}

bool HasVisibleWindowOfThisProcess() {
  bool found = false;
  EnumWindows(NoteVisibleWindowOfThisProcess, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The real shell, once: it must accept the request. Whatever file manager it
// starts (Wine's shell starts explorer.exe on the folder) is ended again by
// its process id, and no window is left in this process. On Windows itself the
// running Explorer would open a window that is not ours to close.
TEST(Reveal, TheRealShellAcceptsTheRequest) {
  if (!RunningUnderWine()) GTEST_SKIP() << "would leave an Explorer window open";
  TempFolder temp;
  const String shown = temp.MakeFile(u"shown.txt");
  // Taken before the request, so that any process the shell starts counts as new.
  const NewChildProcesses started;
  EXPECT_TRUE(RevealInFileManager(shown));
  // Watches for 1.5 seconds for programs the shell starts late, ending each one found.
  started.TerminateAll(/*settleMilliseconds=*/1500);
  // A second pass without settle time must find nothing left to end.
  EXPECT_EQ(started.TerminateAll(0), 0) << "a started program outlived its termination";
  EXPECT_FALSE(HasVisibleWindowOfThisProcess());
}

}  // namespace
