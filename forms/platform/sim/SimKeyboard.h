// The simulated keyboard: a key named as a user would say it ("a", "Shift", "Alt+a",
// "Ctrl+Tab", "F10", "Return") and the events Windows would make of it. Modifiers before a '+'
// are held, not pressed: only the last key's own events are delivered.
#pragma once

#include <forms/Types.h>

#include <optional>
#include <string_view>

namespace forms::sim {

struct SimKey {
  WORD VirtualKey = 0;
  TShiftState Shift;
  std::optional<char> Char;  // what the key types; none with Alt held, as Windows sends WM_SYSCHAR then
};

// nullopt for a name the keyboard does not have.
std::optional<SimKey> ParseKey(std::string_view name);

}  // namespace forms::sim
