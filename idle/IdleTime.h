// How long the session is to be idle before the clock starts, as velumo-idle's --after gives
// it: whole minutes ("5"), or a number with its unit, seconds ("300s"), minutes ("5m") or
// hours ("1h"); at least a second, at most a day.
#pragma once

#include <string>
#include <string_view>
#include <variant>

constexpr int kDefaultIdleSeconds = 5 * 60;

// The seconds, or what is wrong with the text, in a sentence.
std::variant<int, std::string> ReadIdleTime(std::string_view text);
