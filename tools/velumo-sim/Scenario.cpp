#include "Scenario.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>

namespace velumo_sim {

namespace {

struct BadArgument {
  std::string What;
};

[[noreturn]] void Bad(const std::string& what) { throw BadArgument{what}; }

long long Integer(const std::string& text, const std::string& what) {
  static const std::regex pattern(R"([+-]?\d{1,9})");
  if (!std::regex_match(text, pattern)) Bad(what + ": not a whole number: '" + text + "'");
  return std::stoll(text);
}

// Milliseconds, fractions allowed, as microseconds.
Micros Milliseconds(const std::string& text, const std::string& what, bool allowNegative) {
  static const std::regex pattern(R"([+-]?\d{1,12}(\.\d{1,3})?)");
  if (!std::regex_match(text, pattern)) Bad(what + ": not a number of milliseconds: '" + text + "'");
  const Micros value = std::llround(std::stod(text) * 1000);
  if (value < 0 && !allowNegative) Bad(what + ": must not be negative: '" + text + "'");
  return value;
}

// WxH+X+Y, where X and Y may be negative: 1280x1024+-1280+0 (or 1280x1024-1280+0).
forms::TRect Geometry(const std::string& text, const std::string& what) {
  static const std::regex pattern(R"((\d{1,5})x(\d{1,5})(\+-?|-)(\d{1,6})(\+-?|-)(\d{1,6}))");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) Bad(what + ": not a monitor of the form WxH+X+Y: '" + text + "'");
  const int width = std::stoi(m[1]), height = std::stoi(m[2]);
  if (width == 0 || height == 0) Bad(what + ": a monitor needs a width and a height: '" + text + "'");
  const int x = std::stoi(m[4]) * (m[3].str().find('-') != std::string::npos ? -1 : 1);
  const int y = std::stoi(m[6]) * (m[5].str().find('-') != std::string::npos ? -1 : 1);
  return {x, y, width, height};
}

std::vector<forms::TRect> MonitorList(const std::string& text) {
  std::vector<forms::TRect> monitors;
  std::stringstream parts(text);
  std::string part;
  while (std::getline(parts, part, ',')) monitors.push_back(Geometry(part, "--monitors"));
  if (monitors.empty()) Bad("--monitors: no monitor given");
  return monitors;
}

forms::TDateTime StartTime(const std::string& text) {
  static const std::regex pattern(R"((\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})(\.(\d{3}))?)");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) Bad("--start: not a time of the form \"YYYY-MM-DD HH:MM:SS.mmm\": '" + text + "'");
  const int y = std::stoi(m[1]), mo = std::stoi(m[2]), d = std::stoi(m[3]);
  const int h = std::stoi(m[4]), mi = std::stoi(m[5]), s = std::stoi(m[6]);
  const int ms = m[8].matched ? std::stoi(m[8]) : 0;
  // A date is real when it survives the round trip through the calendar.
  const forms::TDateTime t = forms::EncodeDateTime(y, mo, d, h, mi, s, ms);
  forms::WORD ry, rm, rd;
  forms::DecodeDate(t, ry, rm, rd);
  if (y < 1601 || y > 9999 || ry != y || rm != mo || rd != d || h > 23 || mi > 59 || s > 59) {
    Bad("--start: no such time: '" + text + "'");
  }
  return t;
}

Action ParseAction(const std::string& text, const std::string& what) {
  std::istringstream words(text);
  std::vector<std::string> w;
  for (std::string word; words >> word;) w.push_back(word);
  if (w.empty()) Bad(what + ": no event given");
  const std::string& verb = w[0];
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
    static const std::regex pattern(R"([+-]?\d{1,10}(\.\d{1,6})?)");
    if (!std::regex_match(w[1], pattern)) Bad(what + ": not a number of seconds: '" + w[1] + "'");
    return JumpClock{std::llround(std::stod(w[1]) * 1e6)};
  }
  if (verb == "monitor") {
    expect(3, "monitor I WxH+X+Y|gone");
    const long long index = Integer(w[1], what);
    if (index < 0 || index > 15) Bad(what + ": no monitor " + w[1]);
    if (w[2] == "gone") return MonitorChange{static_cast<std::size_t>(index), std::nullopt};
    return MonitorChange{static_cast<std::size_t>(index), Geometry(w[2], what)};
  }
  Bad(what + ": unknown event '" + verb + "'");
}

TimedAction ParseTimedAction(const std::string& text) {
  const std::string what = "--at '" + text + "'";
  const auto colon = text.find(':');
  if (colon == std::string::npos) Bad(what + ": expected MS:EVENT");
  return {Milliseconds(text.substr(0, colon), what, false), ParseAction(text.substr(colon + 1), what)};
}

}  // namespace

std::variant<Scenario, std::string> ParseArguments(const std::vector<std::string>& args) {
  Scenario scenario;
  try {
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      auto value = [&]() -> const std::string& {
        if (i + 1 >= args.size()) Bad(arg + ": a value must follow");
        return args[++i];
      };
      if (arg == "--monitors") {
        scenario.Monitors = MonitorList(value());
      } else if (arg == "--start") {
        scenario.Start = StartTime(value());
      } else if (arg == "--run") {
        scenario.Run = Milliseconds(value(), "--run", false);
      } else if (arg == "--at") {
        scenario.Actions.push_back(ParseTimedAction(value()));
      } else {
        Bad("unknown argument '" + arg + "'");
      }
    }
    std::stable_sort(scenario.Actions.begin(), scenario.Actions.end(),
                     [](const TimedAction& a, const TimedAction& b) { return a.At < b.At; });
    // A monitor can only be added next to the last one there is.
    std::size_t monitors = scenario.Monitors.size();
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
