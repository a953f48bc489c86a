#include <forms/Kernel.h>

#include "Runtime.h"

namespace forms {

namespace {
constexpr DWORD ERROR_INVALID_HANDLE = 6;
DWORD lastError = 0;
}  // namespace

THandle CreateMutexA(std::nullptr_t, BOOL initialOwner, const char* name) {
  const MutexResult result = CurrentPlatform().CreateNamedMutex(name, initialOwner != FALSE);
  lastError = result.Error;
  return result.Handle;
}

DWORD GetLastError() { return lastError; }

BOOL CloseHandle(THandle handle) {
  if (CurrentPlatform().CloseHandle(handle)) return TRUE;
  lastError = ERROR_INVALID_HANDLE;
  return FALSE;
}

}  // namespace forms
