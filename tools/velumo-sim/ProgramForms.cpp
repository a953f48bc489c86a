/*
 * Maps a form number to the live form and its window, reading the global pointers afresh on each
 * call.
 */
#include "ProgramForms.h"

#include "Unit1.h"
#include "Unit2.h"

namespace velumo_sim {

forms::TForm* FormOf(int form) {
  // Any number other than 1 selects Form2.
  return form == 1 ? static_cast<forms::TForm*>(Form1) : static_cast<forms::TForm*>(Form2);
}

forms::WindowId WindowOf(int form) {
  const forms::TForm* f = FormOf(form);
  return f ? f->Handle() : 0;
}

}  // namespace velumo_sim
