/*
 * Turns velumo-sim's argument list into a Scenario or into one line of error text. ParseArguments
 * walks the arguments once and hands each option's value to a parser, which builds on the shared
 * readers for whole numbers, decimals, geometry and separated lists. A parser that refuses its
 * text calls Bad, whose exception ends the whole parse and is turned into the returned text in
 * ParseArguments. Once the walk is done the actions are put in order of time, and then the monitor
 * indices are checked, because which monitors exist depends on the changes that come earlier.
 */
#include "Scenario.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <regex>
#include <set>
#include <string_view>

namespace velumo_sim {

namespace {

// Carries the finished message. Having a type of its own lets ParseArguments catch refused input
// while other exceptions, such as std::bad_alloc, pass through.
struct BadArgument {
  std::string What;
};

[[noreturn]] void Bad(const std::string& what) { throw BadArgument{what}; }

// At most nine digits are let through, so the result lies within ±999999999: std::stoll cannot
// overflow and callers may cast to int.
long long Integer(const std::string& text, const std::string& what) {
  static const std::regex pattern(R"([+-]?\d{1,9})");
  if (!std::regex_match(text, pattern)) Bad(what + ": not a whole number: '" + text + "'");
  return std::stoll(text);
}

// Digits with at most `decimals` of them after a point, read exactly as a whole number of
// 10^-decimals units ("15.625" with 3 decimals is 15625); none when the text is anything
// else or the number is `limit` units or more (limit is at most 10^18).
std::optional<long long> FixedPoint(std::string_view text, std::size_t decimals, long long limit) {
  // An empty part does not count as digits, so both ".5" and "5." are refused.
  const auto digits = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const auto point = text.find('.');
  std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  if (!digits(whole) || (point != std::string_view::npos && !digits(fraction)) || fraction.size() > decimals) {
    return std::nullopt;
  }
  // Leading zeros must not count towards the length: "000015" becomes "15". For "000" the search
  // gives npos, which min cuts down to the size, leaving an empty part that reads as 0.
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.size() + decimals > 18) return std::nullopt;  // more than any limit, and more than a long long holds
  long long value = 0;
  for (const char c : whole) value = value * 10 + (c - '0');
  // Decimals that were not given count as zeros: "15.6" with 3 decimals goes from 15 to 156, 1560
  // and 15600.
  for (std::size_t i = 0; i < decimals; ++i) value = value * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  if (value >= limit) return std::nullopt;
  return value;
}

// Milliseconds, to the microsecond, as microseconds.
Micros Milliseconds(const std::string& text, const std::string& what) {
  // FixedPoint would refuse the sign too; testing it first gives a message that names the reason.
  if (text.starts_with('-')) Bad(what + ": must not be negative: '" + text + "'");
  const auto micros = FixedPoint(text, 3, 1'000'000'000'000'000);
  if (!micros) Bad(what + ": not a number of milliseconds (up to 12 digits and 3 decimals): '" + text + "'");
  return *micros;
}

// Seconds, to the microsecond and either way, as microseconds.
Micros Seconds(std::string_view text, const std::string& what) {
  const bool negative = text.starts_with('-');
  // FixedPoint knows no signs, so exactly one is taken off here and "+-5" is refused. The limit,
  // 10^16 microseconds, is 10^10 seconds. "-1.5" is read as 1500000 and returned as -1500000.
  const auto micros = FixedPoint(negative || text.starts_with('+') ? text.substr(1) : text, 6, 10'000'000'000'000'000);
  if (!micros) Bad(what + ": not a number of seconds (up to 10 digits and 6 decimals): '" + std::string(text) + "'");
  return negative ? -*micros : *micros;
}

// WxH+X+Y, where X and Y may be negative: 1280x1024+-1280+0 (or 1280x1024-1280+0).
forms::TRect Geometry(const std::string& text, const std::string& what) {
  // The counts of digits keep each number within an int for std::stoi. The sign before an offset
  // is "+", "+-" or "-".
  static const std::regex pattern(R"((\d{1,5})x(\d{1,5})(\+-?|-)(\d{1,6})(\+-?|-)(\d{1,6}))");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) Bad(what + ": not a monitor of the form WxH+X+Y: '" + text + "'");
  const int width = std::stoi(m[1]), height = std::stoi(m[2]);
  if (width == 0 || height == 0) Bad(what + ": a monitor needs a width and a height: '" + text + "'");
  // A minus anywhere in the sign makes the offset negative, so "+-1280" and "-1280" both give
  // -1280.
  const int x = std::stoi(m[4]) * (m[3].str().find('-') != std::string::npos ? -1 : 1);
  const int y = std::stoi(m[6]) * (m[5].str().find('-') != std::string::npos ? -1 : 1);
  return {x, y, width, height};
}

// The parts of a text between its separators, empty ones included: "a," is "a" and "".
std::vector<std::string> Split(const std::string& text, char separator) {
  // There is one part from the start, so an empty text gives one empty part and the result is
  // never an empty vector.
  std::vector<std::string> parts(1);
  for (const char c : text) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// Dpi is none when the text had no "@S". MonitorList then takes 96, while a monitor event passes
// the none on to mean an unchanged scale.
struct ScaledGeometry {
  forms::TRect Rect;
  std::optional<int> Dpi;
};

// WxH+X+Y, or WxH+X+Y@S with the monitor's scale S (1, 1.25, 1.5, 2 …; 1 is 96 dpi).
ScaledGeometry ScaledMonitor(const std::string& text, const std::string& what) {
  const auto at = text.find('@');
  if (at == std::string::npos) return {Geometry(text, what), std::nullopt};
  static const std::regex pattern(R"(\d{1,2}(\.\d{1,3})?)");
  const std::string scale = text.substr(at + 1);
  // The pattern alone would let 0 through; the lower bound keeps the result at 24 dpi or more.
  if (!std::regex_match(scale, pattern) || std::stod(scale) < 0.25) {
    Bad(what + ": not a scale such as 1.5: '" + scale + "'");
  }
  // Rounded to the nearest whole dpi: 1.25 gives 120, and 1.333 gives 127.968 and so 128.
  return {Geometry(text.substr(0, at), what), static_cast<int>(std::lround(96 * std::stod(scale)))};
}

void MonitorList(const std::string& text, Scenario& scenario) {
  if (text.empty()) Bad("--monitors: no monitor given");
  // The scenario starts with a default monitor, which the given list replaces. Both vectors are
  // filled in step, so one index means the same monitor in each.
  scenario.Monitors.clear();
  scenario.MonitorDpis.clear();
  for (const std::string& part : Split(text, ',')) {
    if (part.empty()) Bad("--monitors: an empty entry in '" + text + "'");
    const ScaledGeometry monitor = ScaledMonitor(part, "--monitors");
    scenario.Monitors.push_back(monitor.Rect);
    scenario.MonitorDpis.push_back(monitor.Dpi.value_or(96));
  }
}

forms::TDateTime StartTime(const std::string& text) {
  static const std::regex pattern(R"((\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})(\.(\d{3}))?)");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) Bad("--start: not a time of the form \"YYYY-MM-DD HH:MM:SS.mmm\": '" + text + "'");
  const int y = std::stoi(m[1]), mo = std::stoi(m[2]), d = std::stoi(m[3]);
  const int h = std::stoi(m[4]), mi = std::stoi(m[5]), s = std::stoi(m[6]);
  // The milliseconds may be left out, but when there is a point three digits must follow: ".500"
  // is read, ".5" is not.
  const int ms = m[8].matched ? std::stoi(m[8]) : 0;
  // A date is real when it survives the round trip through the calendar.
  const forms::TDateTime t = forms::EncodeDateTime(y, mo, d, h, mi, s, ms);
  forms::WORD ry, rm, rd;
  forms::DecodeDate(t, ry, rm, rd);
  // Only the date is decoded again, so hour, minute and second are checked by range here.
  // Milliseconds need no check, as three digits cannot pass 999.
  if (y < 1601 || y > 9999 || ry != y || rm != mo || rd != d || h > 23 || mi > 59 || s > 59) {
    Bad("--start: no such time: '" + text + "'");
  }
  return t;
}

// The first word picks the event and fixes how many words there must be. Split keeps empty parts,
// so a doubled, leading or trailing space shows up as an empty word and is refused.
Action ParseAction(const std::string& text, const std::string& what) {
  if (text.empty()) Bad(what + ": no event given");
  const std::vector<std::string> w = Split(text, ' ');
  if (std::ranges::any_of(w, &std::string::empty)) Bad(what + ": a stray space: one goes between words");
  const std::string& verb = w[0];
  // The count n includes the verb itself. Each branch calls this before it reads w[1] and beyond,
  // which keeps those indices in range.
  auto expect = [&](std::size_t n, const char* usage) {
    if (w.size() != n) Bad(what + ": expected '" + usage + "'");
  };
  if (verb == "move" || verb == "press" || verb == "release" || verb == "click") {
    expect(4, "move|press|release|click F X Y");
    const long long form = Integer(w[1], what);
    if (form != 1 && form != 2) Bad(what + ": the form is 1 or 2, not '" + w[1] + "'");
    const auto kind = verb == "move" ? MouseEvent::Kind::Move
                      : verb == "press" ? MouseEvent::Kind::Press
                      : verb == "release" ? MouseEvent::Kind::Release
                                          : MouseEvent::Kind::Click;
    return MouseEvent{kind, static_cast<int>(form), static_cast<int>(Integer(w[2], what)),
                      static_cast<int>(Integer(w[3], what))};
  }
  if (verb == "key") {
    expect(2, "key NAME");
    const auto key = forms::sim::ParseKey(w[1]);
    if (!key) Bad(what + ": no such key: '" + w[1] + "'");
    return KeyEvent{*key};
  }
  if (verb == "second-copy") {
    expect(1, "second-copy");
    return SecondCopy{};
  }
  if (verb == "jump-clock") {
    expect(2, "jump-clock SECONDS");
    return JumpClock{Seconds(w[1], what)};
  }
  if (verb == "monitor") {
    expect(3, "monitor I WxH+X+Y[@S]|gone");
    const long long index = Integer(w[1], what);
    // This bounds the index by itself; whether such a monitor exists at the event's time is
    // checked in ParseArguments, once the events are in order.
    if (index < 0 || index > 15) Bad(what + ": no monitor " + w[1]);
    if (w[2] == "gone") return MonitorChange{static_cast<std::size_t>(index), std::nullopt, std::nullopt};
    const ScaledGeometry monitor = ScaledMonitor(w[2], what);
    return MonitorChange{static_cast<std::size_t>(index), monitor.Rect, monitor.Dpi};
  }
  Bad(what + ": unknown event '" + verb + "'");
}

// The first colon ends the time. "1500:move 1 10 20" becomes At = 1500000 microseconds and a Move
// on form 1 at 10, 20.
TimedAction ParseTimedAction(const std::string& text) {
  const std::string what = "--at '" + text + "'";
  const auto colon = text.find(':');
  if (colon == std::string::npos) Bad(what + ": expected MS:EVENT");
  return {Milliseconds(text.substr(0, colon), what), ParseAction(text.substr(colon + 1), what)};
}

}  // namespace

std::variant<Scenario, std::string> ParseArguments(const std::vector<std::string>& args) {
  Scenario scenario;
  std::set<std::string> given;
  try {
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      // Moves i on to the value, so that the loop's own step then goes past it. arg was bound
      // before that and still names the option.
      auto value = [&]() -> const std::string& {
        if (i + 1 >= args.size()) Bad(arg + ": a value must follow");
        return args[++i];
      };
      // "--at" is left out because it may be repeated, each one adding an action.
      const bool once = arg == "--monitors" || arg == "--start" || arg == "--run";
      if (once && !given.insert(arg).second) Bad(arg + ": given twice");
      if (arg == "--monitors") {
        MonitorList(value(), scenario);
      } else if (arg == "--start") {
        scenario.Start = StartTime(value());
      } else if (arg == "--run") {
        scenario.Run = Milliseconds(value(), "--run");
      } else if (arg == "--at") {
        scenario.Actions.push_back(ParseTimedAction(value()));
      } else {
        Bad("unknown argument '" + arg + "'");
      }
    }
    // The stable sort keeps events with equal times in the order they were given.
    std::stable_sort(scenario.Actions.begin(), scenario.Actions.end(),
                     [](const TimedAction& a, const TimedAction& b) { return a.At < b.At; });
    // A monitor can only be added next to the last one there is.
    std::size_t monitors = scenario.Monitors.size();
    // Replays the growth of the monitor list. From one monitor, index 1 with a rectangle adds a
    // second, after which index 2 may be added; "monitor 1 gone" at the start is refused. A
    // monitor that goes does not lower the count, so its index stays usable.
    for (const TimedAction& action : scenario.Actions) {
      const auto* change = std::get_if<MonitorChange>(&action.What);
      if (!change) continue;
      if (change->Index > monitors || (change->Index == monitors && !change->Rect)) {
        Bad("--at: there is no monitor " + std::to_string(change->Index) + " at that time");
      }
      if (change->Index == monitors) ++monitors;
    }
  } catch (const BadArgument& bad) {
    return bad.What;
  }
  return scenario;
}

}  // namespace velumo_sim
