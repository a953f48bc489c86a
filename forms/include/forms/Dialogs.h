// Message boxes.
#pragma once

#include <string_view>

namespace forms {

// A modal box with text and an OK button, titled with the application's title.
void ShowMessage(std::string_view text);

}  // namespace forms
