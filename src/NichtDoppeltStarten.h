// Keeps a second copy from starting: a named mutex, held from start-up until the process ends.
#pragma once

#include <forms/Program.h>
#include <forms/Types.h>

extern forms::THandle InstanceMutex;
extern const forms::TUnit NichtDoppeltStarten;
