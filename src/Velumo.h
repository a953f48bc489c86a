// The Velumo program: its units and its main block, ready to run on any platform.
#pragma once

#include <forms/Program.h>

extern const forms::TProgram Velumo;
