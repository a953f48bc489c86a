/*
 * Turns the text of an idle time into seconds: a leading number is parsed, what follows it picks
 * the factor, and the result is checked against one day.
 */
#include "IdleTime.h"

#include <charconv>

namespace {
constexpr long kMostSeconds = 24 * 60 * 60;
}  // namespace

std::variant<int, std::string> ReadIdleTime(std::string_view text) {
  const std::string wrong = "'" + std::string(text) + "' is not a time: give minutes (5), or seconds, minutes or hours "
                            "with their unit (300s, 5m, 1h)";
  long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc{} || end == text.data()) return wrong;
  // What from_chars left over: "300s" gives 300 and "s", while "5 m" leaves " m", which matches no
  // unit.
  const std::string_view unit(end, static_cast<std::size_t>(text.data() + text.size() - end));
  long seconds = 0;
  if (unit.empty() || unit == "m") {
    seconds = number * 60;
  } else if (unit == "s") {
    seconds = number;
  } else if (unit == "h") {
    seconds = number * 60 * 60;
  } else {
    return wrong;
  }
  // 24h makes 86400 and passes; 25h makes 90000 and is refused, as is 0.
  if (number <= 0 || number > kMostSeconds || seconds > kMostSeconds) {
    return "'" + std::string(text) + "' is out of range: from 1 second to a day (1s to 24h)";
  }
  return static_cast<int>(seconds);
}
