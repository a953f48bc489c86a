/*
 * Spells input events as text, with a position only for mouse events; a list goes in brackets.
 */
#include "Input.h"

namespace velumo_fuzz {

std::string Text(const Input& e) {
  // Indexed by Kind, so the order must follow the enum.
  static constexpr const char* kNames[] = {"move", "down", "up", "keydown", "keychar"};
  std::string text = std::string(kNames[e.What]) + " w" + std::to_string(e.Window);
  // Relies on Move, Down and Up coming first in Kind.
  if (e.What <= Input::Up) text += " " + std::to_string(e.X) + "," + std::to_string(e.Y) + (e.Right ? " right" : "");
  if (e.What == Input::KeyDown) text += " vk" + std::to_string(e.VirtualKey);
  if (e.What == Input::KeyChar) text += " ch" + std::to_string(static_cast<int>(e.Char));
  return text + " shift" + std::to_string(e.Shift);
}

std::string Text(const std::vector<Input>& events) {
  std::string text = "[";
  for (const Input& e : events) text += (text.size() > 1 ? "; " : "") + Text(e);
  return text + "]";
}

}  // namespace velumo_fuzz
