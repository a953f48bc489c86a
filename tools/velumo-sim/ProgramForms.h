// The program's two forms by number, as velumo-sim's mouse events and the tests name them:
// 1 is Form1 (monitor 0), 2 is Form2 (monitor 1).
#pragma once

#include <forms/Forms.h>

namespace velumo_sim {

// Null while that form does not exist.
forms::TForm* FormOf(int form);
// 0 while that form does not exist.
forms::WindowId WindowOf(int form);

}  // namespace velumo_sim
