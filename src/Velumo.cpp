// The project's main block.
#include "Velumo.h"

#include <forms/Forms.h>

#include "NichtDoppeltStarten.h"
#include "Unit1.h"

using namespace forms;

namespace {
void MainBlock() {
  Application->Initialize();
  // Form1's FormCreate may create Form2 here, so the windows are in place before Run.
  Application->CreateForm(Form1);
  Application->Run();
}
}  // namespace

const TProgram Velumo{{NichtDoppeltStarten}, MainBlock};
