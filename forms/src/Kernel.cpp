/*
 * Win32-style mutex and handle calls passed on to the platform, with a last-error value that
 * creating a mutex sets or clears and closing a handle changes only on failure.
 */
#include <forms/Kernel.h>

#include "Runtime.h"

namespace forms {

namespace {
constexpr DWORD ERROR_INVALID_HANDLE = 6;
DWORD lastError = 0;
}  // namespace

THandle CreateMutexA(std::nullptr_t, BOOL initialOwner, const char* name) {
  const NamedMutex mutex = Native().CreateNamedMutex(name, initialOwner != FALSE);
  lastError = mutex.Existed ? ERROR_ALREADY_EXISTS : 0;
  return mutex.Handle;
}

DWORD GetLastError() { return lastError; }

BOOL CloseHandle(THandle handle) {
  if (Native().CloseHandle(handle)) return TRUE;
  lastError = ERROR_INVALID_HANDLE;
  return FALSE;
}

}  // namespace forms
