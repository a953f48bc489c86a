// The window designs, embedded into the executable when it is built.
#pragma once

#include <string_view>

namespace resources {
extern const std::string_view Unit1_dfm;
extern const std::string_view Unit2_dfm;
extern const std::string_view Preview_dfm;
}  // namespace resources
