/*
 * Turns a screensaver's command line into an action and an optional window handle in one pass,
 * falling back to the default Settings result for whatever it cannot read.
 */
#include "ScreensaverArguments.h"

#include <cctype>
#include <limits>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimmedLeft(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  return text;
}

// A decimal handle, alone up to the end or the next blank; 0 when there is none.
std::uintptr_t Handle(std::string_view text) {
  text = TrimmedLeft(text);
  std::uintptr_t value = 0;
  std::size_t digits = 0;
  for (; digits < text.size() && !IsSpace(text[digits]); ++digits) {
    const char c = text[digits];
    if (c < '0' || c > '9') return 0;
    const auto digit = static_cast<std::uintptr_t>(c - '0');
    // Tested before multiplying, as unsigned arithmetic would wrap silently. With a 32-bit maximum
    // of 4294967295, 429496729 may still take a 5 but not a 6.
    if (value > (std::numeric_limits<std::uintptr_t>::max() - digit) / 10) return 0;  // too large
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

ScreensaverArguments ReadScreensaverArguments(std::string_view commandLine) {
  using Action = ScreensaverArguments::Action;
  const std::string_view line = TrimmedLeft(commandLine);
  if (line.size() < 2 || (line[0] != '/' && line[0] != '-')) return {};
  // The cast matters: tolower is undefined for a negative char other than EOF.
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(line[1])));
  std::string_view rest = line.substr(2);
  const bool ends = rest.empty() || IsSpace(rest.front());
  const bool colon = !rest.empty() && rest.front() == ':';
  // Only the colon is dropped here; in "/p 123" the blank stays in rest and Handle trims it.
  if (colon) rest.remove_prefix(1);
  if (!ends && !colon) return {};  // "/spam" is no "/s"
  switch (letter) {
    case 's':
      return {Action::Run, 0};
    case 'p':
      return {Action::Preview, Handle(rest)};
    case 'c':
      return {Action::Settings, Handle(rest)};
    default:
      return {};
  }
}
