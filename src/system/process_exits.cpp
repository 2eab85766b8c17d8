/*
 * Opens a wait-only handle to each process matching an image name, then waits on them in groups of
 * at most MAXIMUM_WAIT_OBJECTS under one shared deadline; ProcessHandles closes every handle when
 * the function leaves.
 */
#include "system/process_exits.h"

#include <algorithm>
#include <vector>

#include "system/processes.h"
#include "system/system_api.h"

namespace {

class ProcessHandles {
 public:
  ProcessHandles() = default;
  ~ProcessHandles() {
    for (const HANDLE handle : handles_) CurrentSystemApi().CloseHandle(handle);
  }
  ProcessHandles(const ProcessHandles&) = delete;
  ProcessHandles& operator=(const ProcessHandles&) = delete;

  void Add(HANDLE handle) { handles_.push_back(handle); }
  const std::vector<HANDLE>& Handles() const { return handles_; }

 private:
  std::vector<HANDLE> handles_;
};

}  // namespace

bool WaitForProcessesToEnd(const String& imageName, uint32_t timeoutMs) {
  try {
    if (imageName.empty()) return false;
    ProcessHandles processes;
    bool allOpened = true;
    const bool listed = ForEachProcessNamed(imageName, [&](DWORD processId) {
      // Waiting needs no other right; a process that has already gone
      // cannot be opened, and one that cannot be opened cannot be waited for.
      const HANDLE process = CurrentSystemApi().OpenProcess(SYNCHRONIZE, FALSE, processId);
      if (process) {
        processes.Add(process);
      } else if (GetLastError() != ERROR_INVALID_PARAMETER) {
        allOpened = false;
      }
    });
    if (!listed) return false;

    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    const std::vector<HANDLE>& handles = processes.Handles();
    for (size_t first = 0; first < handles.size(); first += MAXIMUM_WAIT_OBJECTS) {
      const DWORD count = DWORD(std::min<size_t>(handles.size() - first, MAXIMUM_WAIT_OBJECTS));
      const ULONGLONG now = GetTickCount64();
      // Each group gets what is left of the deadline: 5000 ms with a first group taking 3000
      // leaves 2000, and 0 once past it.
      const DWORD remaining = now < deadline ? DWORD(deadline - now) : 0;
      // A timeout, a failure or an abandoned handle returns a value at or above this bound, so
      // only all handles of the group signalled passes.
      if (WaitForMultipleObjects(count, handles.data() + first, TRUE, remaining) >= WAIT_OBJECT_0 + count) {
        return false;
      }
    }
    return allOpened;
  } catch (...) {
    return false;
  }
}
