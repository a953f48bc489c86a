// wl-input: a virtual pointer and keyboard for a wlroots compositor such as sway, for tests.
//
//   wl-input --extent WIDTH HEIGHT
//
// WIDTH × HEIGHT is the extent of the output layout. Once both devices exist it prints
// "ready", then reads one command a line from stdin and answers "ok" once the compositor has
// handled it, or "error WHY":
//
//   move X Y            the pointer to (X, Y) in the layout
//   button left|right|middle
//                       a press and release
//   key NAME            a press and release of the key giving the xkb keysym NAME
//                       (a, A, Return, Shift_L, F10…), with the modifiers its level needs
//   quit                (or the end of stdin)
//
// It ends with 1 when the devices cannot be made or the connection fails.

#include <linux/input-event-codes.h>

#include <charconv>
#include <cstdint>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "Session.h"

namespace {

bool parse(std::string_view text, std::uint32_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// What one command line asks for: empty when it was done, else why not.
std::string run(Session& session, const std::string& line, bool& connected) {
  static const std::map<std::string, std::uint32_t, std::less<>> buttons{
      {"left", BTN_LEFT}, {"right", BTN_RIGHT}, {"middle", BTN_MIDDLE}};
  std::istringstream words(line);
  std::string verb, first, second, extra;
  words >> verb >> first >> second >> extra;
  if (!extra.empty()) return "too many arguments";
  if (verb == "move") {
    std::uint32_t x = 0, y = 0;
    if (!parse(first, x) || !parse(second, y)) return "move takes X Y, whole numbers from 0";
    connected = session.move(x, y);
  } else if (verb == "button") {
    const auto button = buttons.find(first);
    if (button == buttons.end() || !second.empty()) return "button takes left, right or middle";
    connected = session.click(button->second);
  } else if (verb == "key") {
    if (first.empty() || !second.empty()) return "key takes one keysym name";
    const auto stroke = session.keymap().find(first);
    if (!stroke) return "no key gives the keysym " + first;
    connected = session.key(*stroke);
  } else {
    return "unknown command: " + verb;
  }
  return connected ? std::string() : session.failure();
}

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t width = 0, height = 0;
  if (argc != 4 || std::string_view(argv[1]) != "--extent" || !parse(argv[2], width) || !parse(argv[3], height) ||
      width == 0 || height == 0) {
    std::cerr << "usage: wl-input --extent WIDTH HEIGHT\n";
    return 2;
  }
  Session session(width, height);
  if (!session.failure().empty()) {
    std::cerr << "wl-input: " << session.failure() << '\n';
    return 1;
  }
  std::cout << "ready" << std::endl;
  std::string line;
  bool connected = true;
  while (connected && std::getline(std::cin, line) && line != "quit") {
    if (line.empty()) continue;
    const std::string failure = run(session, line, connected);
    std::cout << (failure.empty() ? "ok" : "error " + failure) << std::endl;
  }
  if (!connected) std::cerr << "wl-input: " << session.failure() << '\n';
  return connected ? 0 : 1;
}
