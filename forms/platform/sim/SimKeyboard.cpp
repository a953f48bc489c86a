/*
 * Turns a spoken key name into the virtual key, shift state and character of one key press.
 * ParseKey strips the held modifiers from the front and passes the rest to BaseKey, which tries
 * letters, digits, function keys and then the named table. ParseKey drops the character last, once
 * the full shift state is known.
 */
#include "SimKeyboard.h"

#include <array>
#include <cctype>
#include <string>

namespace forms::sim {

namespace {

struct NamedKey {
  std::string_view Name;
  WORD VirtualKey;
  char Char;  // 0: types nothing
  TShiftState Own;  // a modifier key holds itself
};

constexpr std::array kNamedKeys{
    NamedKey{"Shift", VK_SHIFT, 0, ssShift},     NamedKey{"Ctrl", VK_CONTROL, 0, ssCtrl},
    NamedKey{"Alt", VK_MENU, 0, ssAlt},          NamedKey{"Tab", VK_TAB, '\t', {}},
    NamedKey{"Return", VK_RETURN, '\r', {}},     NamedKey{"Enter", VK_RETURN, '\r', {}},
    NamedKey{"Space", VK_SPACE, ' ', {}},        NamedKey{"Escape", VK_ESCAPE, '\x1b', {}},
    NamedKey{"Backspace", VK_BACK, '\b', {}},    NamedKey{"Left", VK_LEFT, 0, {}},
    NamedKey{"Right", VK_RIGHT, 0, {}},          NamedKey{"Up", VK_UP, 0, {}},
    NamedKey{"Down", VK_DOWN, 0, {}},
};

std::optional<SimKey> BaseKey(std::string_view name, TShiftState held) {
  const bool shift = held.Contains(ssShift), ctrl = held.Contains(ssCtrl);
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    char typed = shift ? static_cast<char>(std::toupper(static_cast<unsigned char>(lower))) : lower;
    if (ctrl) typed = static_cast<char>(lower - 'a' + 1);  // Ctrl+A types 0x01
    // A letter's virtual-key code is its capital's ASCII code, so "a" and "Shift+a" both give 0x41
    // and differ in Char.
    return SimKey{static_cast<WORD>(std::toupper(static_cast<unsigned char>(lower))), held, typed};
  }
  if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) {
    // Shift leaves a digit as it is: "Shift+1" types '1', not a symbol.
    return SimKey{static_cast<WORD>(name[0]), held, ctrl ? std::nullopt : std::optional<char>(name[0])};
  }
  // The length limit keeps stoi to two digits. A lone "F" was already taken as a letter, and "F13"
  // falls through to the table and ends as nullopt.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    const std::string digits(name.substr(1));
    if (digits.find_first_not_of("0123456789") == std::string::npos) {
      const int n = std::stoi(digits);
      if (n >= 1 && n <= 12) return SimKey{static_cast<WORD>(VK_F1 + n - 1), held, std::nullopt};
    }
  }
  for (const NamedKey& key : kNamedKeys) {
    if (key.Name != name) continue;
    std::optional<char> typed;
    // Ctrl suppresses what a named key types, so "Ctrl+Tab" has no Char; Space is the exception
    // below.
    if (key.Char != 0 && !ctrl) typed = key.Char;
    if (ctrl && key.VirtualKey == VK_SPACE) typed = ' ';
    return SimKey{key.VirtualKey, held | key.Own, typed};
  }
  return std::nullopt;
}

}  // namespace

std::optional<SimKey> ParseKey(std::string_view name) {
  TShiftState held;
  while (true) {
    const auto plus = name.find('+');
    // A '+' at the very end separates nothing, so "Ctrl+" stays whole, matches no key and gives
    // nullopt.
    if (plus == std::string_view::npos || plus + 1 == name.size()) break;
    const std::string_view modifier = name.substr(0, plus);
    if (modifier == "Shift") {
      held = held | ssShift;
    } else if (modifier == "Ctrl") {
      held = held | ssCtrl;
    } else if (modifier == "Alt") {
      held = held | ssAlt;
    } else {
      return std::nullopt;
    }
    name.remove_prefix(plus + 1);
  }
  std::optional<SimKey> key = BaseKey(name, held);
  if (key && key->Shift.Contains(ssAlt)) key->Char.reset();
  return key;
}

}  // namespace forms::sim
