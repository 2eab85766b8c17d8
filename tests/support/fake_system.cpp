/*
 * Substitutes a SystemApi whose entries consult the current FakeSystem, so tests can choose the
 * answers to system calls and count or log the calls made. Each replaced entry falls through to
 * the real function when its FakeSystem field is unset. GetProcAddress hands out fake exports for
 * IsWow64Process, folder selection, ILFree and the Toolhelp process walk. Fabricated process and
 * snapshot handles have 01 as their low bits, which sets them apart from real ones. Constructing a
 * FakeSystem makes it current before installing the API; destroying it removes the API before
 * clearing current.
 */
#include "support/fake_system.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <cstring>
#include <stdexcept>

#include "rtl/wide_string.h"

namespace {

FakeSystem* g_current = nullptr;

// Built once, on first use, and copied by MakeFakeApi, so every entry left alone and every
// fall-through reaches the real functions.
const SystemApi& Real() {
  static const SystemApi real = RealSystemApi();
  return real;
}

template <typename Function>
FARPROC AsFarProc(Function function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

String OrNone(const wchar_t* text) { return text ? FromWide(text) : String(u"(none)"); }

// Fake handles never collide with real ones: real handles are multiples of 4.
HANDLE FakeSnapshotHandle() { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x7001)); }
// For example, id 10 gives 41, whose low bits are 01. TerminateProcess divides by 4 to get 10
// back, because integer division drops the +1.
HANDLE FakeProcessHandle(DWORD id) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(id) * 4 + 1); }
bool IsFakeHandle(HANDLE handle) { return (reinterpret_cast<INT_PTR>(handle) & 3) == 1; }

// The position of the process walk, shared by both walk functions; Process32FirstW resets it to 0.
size_t g_walkIndex = 0;

BOOL WINAPI FakeIsWow64Process(HANDLE, BOOL* isWow64) {
  FakeSystem& fake = FakeSystem::Current();
  ++fake.isWow64ProcessCalls;
  // When raises is set, the fake throws before storing anything; the call has already been
  // counted.
  if (fake.isWow64Process->raises) throw std::runtime_error("IsWow64Process raised");
  *isWow64 = fake.isWow64Process->stores;
  return fake.isWow64Process->returns;
}

HRESULT WINAPI FakeOpenFolderAndSelectItems(const ITEMIDLIST* folder, UINT, const ITEMIDLIST**, DWORD) {
  FakeSystem& fake = FakeSystem::Current();
  if (fake.selectRaises) throw std::runtime_error("SHOpenFolderAndSelectItems raised");
  wchar_t path[MAX_PATH] = {};
  // Each call records the folder's path, or "(no path)" when it cannot be resolved, and then
  // returns the configured HRESULT.
  fake.selectedPaths.push_back(SHGetPathFromIDListW(folder, path) ? FromWide(path) : u"(no path)");
  return fake.selectResult;
}

void WINAPI CountingILFree(ITEMIDLIST* list) {
  ++FakeSystem::Current().ilFreeCalls;
  ILFree(list);
}

HANDLE WINAPI FakeCreateToolhelp32Snapshot(DWORD flags, DWORD) {
  // Only process snapshots are faked. Each one counts as an open handle until the fake CloseHandle
  // sees it, since its low bits are also 01.
  if (flags != TH32CS_SNAPPROCESS) return INVALID_HANDLE_VALUE;
  ++FakeSystem::Current().openHandles;
  return FakeSnapshotHandle();
}

BOOL FillEntry(HANDLE snapshot, PROCESSENTRY32W* entry) {
  const std::vector<FakeProcess>& processes = *FakeSystem::Current().processes;
  // Fails on a foreign handle or a wrong dwSize, and also once every process has been returned,
  // which ends the walk.
  if (snapshot != FakeSnapshotHandle() || entry->dwSize != sizeof *entry || g_walkIndex >= processes.size())
    return FALSE;
  const FakeProcess& process = processes[g_walkIndex++];
  entry->th32ProcessID = process.id;
  // Zeroing first leaves the name terminated whenever it is shorter than szExeFile.
  std::memset(entry->szExeFile, 0, sizeof entry->szExeFile);
  std::memcpy(entry->szExeFile, process.exeFile.data(), process.exeFile.size() * sizeof(wchar_t));
  return TRUE;
}

BOOL WINAPI FakeProcess32First(HANDLE snapshot, PROCESSENTRY32W* entry) {
  g_walkIndex = 0;
  return FillEntry(snapshot, entry);
}

BOOL WINAPI FakeProcess32Next(HANDLE snapshot, PROCESSENTRY32W* entry) { return FillEntry(snapshot, entry); }

FARPROC FakeGetProcAddress(HMODULE module, const char* name) {
  FakeSystem& fake = FakeSystem::Current();
  // An ordinal is not a name, so it is neither counted nor faked and goes straight to the real
  // lookup.
  if (IS_INTRESOURCE(name)) return Real().GetProcAddress(module, name);
  const std::string export_name = name;
  // Every name lookup is counted, hidden ones included, and hiding takes precedence over every
  // fake below.
  ++fake.exportLookups[export_name];
  if (fake.hiddenExports.count(export_name)) return nullptr;
  if (export_name == "IsWow64Process" && fake.isWow64Process) return AsFarProc(&FakeIsWow64Process);
  if (export_name == "SHOpenFolderAndSelectItems") return AsFarProc(&FakeOpenFolderAndSelectItems);
  if (export_name == "ILFree") return AsFarProc(&CountingILFree);
  // The Toolhelp fakes are handed out only while a process list is configured.
  if (fake.processes) {
    if (export_name == "CreateToolhelp32Snapshot") return AsFarProc(&FakeCreateToolhelp32Snapshot);
    if (export_name == "Process32FirstW") return AsFarProc(&FakeProcess32First);
    if (export_name == "Process32NextW") return AsFarProc(&FakeProcess32Next);
  }
  return Real().GetProcAddress(module, name);
}

SystemApi MakeFakeApi() {
  SystemApi api = Real();
  api.GetProcAddress = FakeGetProcAddress;
  api.GetModuleFileNameW = [](HMODULE module, wchar_t* buffer, DWORD size) -> DWORD {
    const FakeSystem& fake = FakeSystem::Current();
    if (!fake.kernel32FileName || module != Real().GetModuleHandleW(L"kernel32.dll"))
      return Real().GetModuleFileNameW(module, buffer, size);
    const String& name = *fake.kernel32FileName;
    const DWORD length = static_cast<DWORD>(name.size());
    // The name is truncated to the caller's size, with a terminator only if room remains. A
    // 10-character name with size 10 copies 10 characters, adds no terminator and returns 10.
    const DWORD copied = length < size ? length : size;
    std::memcpy(buffer, name.data(), copied * sizeof(wchar_t));
    if (copied < size) buffer[copied] = L'\0';
    return copied;
  };
  api.GetEnvironmentVariableW = [](const wchar_t* name, wchar_t* buffer, DWORD size) -> DWORD {
    FakeSystem& fake = FakeSystem::Current();
    fake.variablesRead.push_back(name);
    if (!fake.environment) return Real().GetEnvironmentVariableW(name, buffer, size);
    const auto found = fake.environment->find(name);
    if (found == fake.environment->end()) return 0;
    const String& value = found->second;
    const DWORD length = static_cast<DWORD>(value.size());
    // A buffer that is too small gets back the required size including the terminator, so "abc"
    // with size 3 returns 4. Success returns the length without the terminator.
    if (length + 1 > size) return length + 1;
    std::memcpy(buffer, value.c_str(), (length + 1) * sizeof(wchar_t));
    return length;
  };
  api.GetVersionExW = [](OSVERSIONINFOW* info) -> BOOL {
    const FakeSystem& fake = FakeSystem::Current();
    if (!Real().GetVersionExW(info)) return FALSE;
    // The real call fills the structure first; only the major and minor numbers are overridden.
    if (fake.version) {
      info->dwMajorVersion = fake.version->first;
      info->dwMinorVersion = fake.version->second;
    }
    return TRUE;
  };
  api.GetCurrentProcess = []() -> HANDLE {
    FakeSystem& fake = FakeSystem::Current();
    ++fake.getCurrentProcessCalls;
    if (fake.getCurrentProcessRaises) throw std::runtime_error("GetCurrentProcess raised");
    return Real().GetCurrentProcess();
  };
  api.OpenProcess = [](DWORD access, BOOL inheritHandle, DWORD processId) -> HANDLE {
    FakeSystem& fake = FakeSystem::Current();
    if (!fake.processes) return Real().OpenProcess(access, inheritHandle, processId);
    // Only a non-inheritable PROCESS_TERMINATE open of an id not in unopenable succeeds, and it
    // counts as an open handle.
    if (access != PROCESS_TERMINATE || inheritHandle || fake.unopenable.count(processId)) return nullptr;
    ++fake.openHandles;
    return FakeProcessHandle(processId);
  };
  api.TerminateProcess = [](HANDLE process, UINT exitCode) -> BOOL {
    FakeSystem& fake = FakeSystem::Current();
    if (!fake.processes || !IsFakeHandle(process)) return Real().TerminateProcess(process, exitCode);
    // Only exit code 0 is accepted; the process id is recovered by dividing the handle by 4.
    if (exitCode != 0) return FALSE;
    fake.terminated.push_back(static_cast<DWORD>(reinterpret_cast<INT_PTR>(process) / 4));
    return TRUE;
  };
  api.CloseHandle = [](HANDLE handle) -> BOOL {
    FakeSystem& fake = FakeSystem::Current();
    if (!fake.processes || !IsFakeHandle(handle)) return Real().CloseHandle(handle);
    // Closing a fake handle only decrements the count, so openHandles returns to zero once every
    // fake handle is closed.
    --fake.openHandles;
    return TRUE;
  };
  api.GetUserNameW = [](wchar_t* buffer, DWORD* size) -> BOOL {
    FakeSystem& fake = FakeSystem::Current();
    fake.userNameSizePassed = *size;
    if (!fake.userName) return Real().GetUserNameW(buffer, size);
    const DWORD needed = static_cast<DWORD>(fake.userName->size()) + 1;
    // The needed size includes the terminator. A buffer that is too small gets that size back,
    // with ERROR_INSUFFICIENT_BUFFER.
    if (needed > *size) {
      *size = needed;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(buffer, fake.userName->c_str(), needed * sizeof(wchar_t));
    *size = needed;
    return TRUE;
  };
  api.SHGetSpecialFolderPathW = [](HWND owner, wchar_t* path, int csidl, BOOL create) -> BOOL {
    const FakeSystem& fake = FakeSystem::Current();
    // A forced failure takes precedence over a configured folder.
    if (fake.shellFolderFails) return FALSE;
    if (!fake.shellFolder) return Real().SHGetSpecialFolderPathW(owner, path, csidl, create);
    std::memcpy(path, fake.shellFolder->c_str(), (fake.shellFolder->size() + 1) * sizeof(wchar_t));
    return TRUE;
  };
  api.ShellExecuteW = [](HWND, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                         const wchar_t* directory, int show) -> HINSTANCE {
    FakeSystem& fake = FakeSystem::Current();
    fake.shellExecuteCalls.push_back({OrNone(verb), OrNone(file), OrNone(parameters), OrNone(directory), show});
    // The call is logged first, so a shellExecute callback sees it as the last entry; without a
    // callback, the fixed result is returned.
    const INT_PTR result = fake.shellExecute ? fake.shellExecute(fake.shellExecuteCalls.back()) : fake.shellExecuteResult;
    return reinterpret_cast<HINSTANCE>(result);
  };
  api.CoInitializeEx = [](void* reserved, DWORD coInit) -> HRESULT {
    ++FakeSystem::Current().comInitializations;
    return Real().CoInitializeEx(reserved, coInit);
  };
  api.CoUninitialize = []() {
    ++FakeSystem::Current().comUninitializations;
    Real().CoUninitialize();
  };
  api.SHBrowseForFolderW = [](BROWSEINFOW* info) -> ITEMIDLIST* {
    FakeSystem& fake = FakeSystem::Current();
    return fake.browseForFolder ? fake.browseForFolder(*info) : Real().SHBrowseForFolderW(info);
  };
  api.SetErrorMode = [](UINT mode) -> UINT {
    FakeSystem::Current().errorModes.push_back(mode);
    return Real().SetErrorMode(mode);
  };
  api.CoTaskMemFree = [](void* block) {
    ++FakeSystem::Current().coTaskMemFreeCalls;
    Real().CoTaskMemFree(block);
  };
  return api;
}

}  // namespace

FakeSystem::FakeSystem() {
  // The FakeSystem is made current before the API is installed, so a faked entry never runs
  // without one to consult.
  g_current = this;
  scope_ = std::make_unique<ScopedSystemApi>(MakeFakeApi());
}

FakeSystem::~FakeSystem() {
  // The API is removed before current is cleared, the reverse of construction.
  scope_.reset();
  g_current = nullptr;
}

FakeSystem& FakeSystem::Current() { return *g_current; }
