/*
 * Shows a message through Application, which must already be set.
 */
#include <forms/Dialogs.h>
#include <forms/Forms.h>

namespace forms {

void ShowMessage(std::string_view text) { Application->MessageBox(text); }

}  // namespace forms
