// Kernel objects: the named mutex a program can use to keep a second copy from running.
#pragma once

#include <forms/Types.h>

#include <cstddef>

namespace forms {

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE = 1;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;

// Creates or opens the mutex called name; GetLastError then tells whether it existed already.
// Returns 0 when no handle could be had.
THandle CreateMutexA(std::nullptr_t securityAttributes, BOOL initialOwner, const char* name);
DWORD GetLastError();
BOOL CloseHandle(THandle handle);

}  // namespace forms
