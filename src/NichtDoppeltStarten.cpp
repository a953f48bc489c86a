#include "NichtDoppeltStarten.h"

#include <forms/Kernel.h>
#include <forms/System.h>

using namespace forms;

THandle InstanceMutex = 0;

namespace {

// Runs before the main block. If the mutex exists, another copy is running: end silently.
void Initialization() {
  InstanceMutex = CreateMutexA(nullptr, TRUE, "Velumo");
  if (GetLastError() == ERROR_ALREADY_EXISTS) Halt(0);
}

void Finalization() {
  if (InstanceMutex != 0) CloseHandle(InstanceMutex);
  InstanceMutex = 0;
}

}  // namespace

const TUnit NichtDoppeltStarten{Initialization, Finalization};
