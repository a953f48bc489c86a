/*
 * Writes a Sequence as a velumo-sim command line and reads one back. Arguments() builds the words
 * out of EventText() and its helpers, and CommandLine() quotes them; ParseCommandLine() splits the
 * line with Words() and hands the values to the Parse helpers. The two directions share one
 * notation, so a verb or format changed on one side needs the same change on the other. Words()
 * and the Parse helpers reject bad text by throwing, and ParseCommandLine() turns that into a
 * message for its caller.
 */
#include "Sequence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "Notation.h"

namespace velumo_fuzz {

using velumo_sim::GeometryText;
using velumo_sim::MillisecondsText;

namespace {

std::string Seconds(Micros us) {
  // The sign is taken off first because integer division would lose it: -500000 / 1000000 is 0,
  // yet the text must be -0.5.
  const Micros magnitude = us < 0 ? -us : us;
  std::string text = (us < 0 ? "-" : "") + std::to_string(magnitude / 1'000'000);
  if (const Micros fraction = magnitude % 1'000'000; fraction != 0) {
    char digits[12];
    // Padded to six digits, so 50000 ends up as .05 after trimming, not .5. The fraction is not
    // zero here, which stops the trimming at a real digit.
    std::snprintf(digits, sizeof digits, ".%06lld", static_cast<long long>(fraction));
    text += digits;
    while (text.back() == '0') text.pop_back();
  }
  return text;
}

std::string StartText(forms::TDateTime t) {
  forms::WORD y, mo, d, h, mi, s, ms;
  forms::DecodeDate(t, y, mo, d);
  forms::DecodeTime(t, h, mi, s, ms);
  char text[64];
  // The widths are fixed because the --start pattern in ParseCommandLine() accepts no others.
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", unsigned{y}, unsigned{mo}, unsigned{d},
                unsigned{h}, unsigned{mi}, unsigned{s}, unsigned{ms});
  return text;
}

std::string EventText(const Action& action) {
  if (const auto* m = std::get_if<Mouse>(&action)) {
    static constexpr const char* kVerbs[] = {"move", "press", "release", "click"};
    // Indexed by Mouse::Kind, so the order must follow that enum.
    std::string verb = kVerbs[static_cast<int>(m->What)];
    if (m->Right) verb = "r" + verb;
    return verb + " " + std::to_string(m->Form) + " " + std::to_string(m->X) + " " + std::to_string(m->Y);
  }
  if (const auto* k = std::get_if<Key>(&action)) return "key " + k->Name;
  if (std::holds_alternative<SecondCopy>(action)) return "second-copy";
  if (const auto* j = std::get_if<JumpClock>(&action)) return "jump-clock " + Seconds(j->By);
  // The last alternative left; a new kind of Action without its own branch above would make
  // std::get throw here.
  const auto& c = std::get<MonitorChange>(action);
  return "monitor " + std::to_string(c.Index) + " " + (c.Rect ? GeometryText(*c.Rect) : "gone");
}

// A word as a POSIX shell reads it back.
std::string Quote(const std::string& word) {
  // An empty word fails this pattern as well and comes out as '', which Words() reads back as an
  // empty word.
  static const std::regex plain(R"([A-Za-z0-9_+\-.,:/=x]+)");
  if (std::regex_match(word, plain)) return word;
  return "'" + word + "'";
}

// The words of a line, with '…' and "…" quoting as a shell has it.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from word being empty, so that '' still counts as a word.
  bool inWord = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\'' || c == '"') {
      // Looks for the same quote character, so the other kind may stand inside. Quoted and bare
      // text join up: a'b c'd is the one word ab cd.
      const std::size_t close = line.find(c, i + 1);
      if (close == std::string::npos) throw std::invalid_argument("unclosed quote");
      word += line.substr(i + 1, close - i - 1);
      i = close;
      inWord = true;
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

Micros ParseMs(const std::string& text) {
  static const std::regex pattern(R"(\d{1,12}(\.\d{1,3})?)");
  if (!std::regex_match(text, pattern)) throw std::invalid_argument("not milliseconds: " + text);
  // Milliseconds to microseconds, with three decimals at most, so no digit is lost: 15.625 gives
  // 15625. Rounding guards against a product that lands just under the whole number.
  return std::llround(std::stod(text) * 1000);
}

int ParseInt(const std::string& text) {
  // Nine digits fit a 32-bit int, so std::stoi cannot overflow.
  static const std::regex pattern(R"([+-]?\d{1,9})");
  if (!std::regex_match(text, pattern)) throw std::invalid_argument("not a whole number: " + text);
  return std::stoi(text);
}

forms::TRect ParseGeometry(const std::string& text) {
  static const std::regex pattern(R"((\d{1,5})x(\d{1,5})(\+-?|-)(\d{1,6})(\+-?|-)(\d{1,6}))");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) throw std::invalid_argument("not a monitor: " + text);
  // Both -8 and +-8 mean minus eight, so any minus in the sign group negates: 1920x1080+-1920+0
  // has its left edge at -1920.
  const int x = std::stoi(m[4]) * (m[3].str().find('-') != std::string::npos ? -1 : 1);
  const int y = std::stoi(m[6]) * (m[5].str().find('-') != std::string::npos ? -1 : 1);
  return {x, y, std::stoi(m[1]), std::stoi(m[2])};
}

Action ParseEvent(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> w;
  for (std::string word; in >> word;) w.push_back(word);
  if (w.empty()) throw std::invalid_argument("no event");
  std::string verb = w[0];
  // Whole words are compared because release itself begins with r.
  const bool right = verb == "rpress" || verb == "rrelease";
  if (right) verb.erase(0, 1);
  if (verb == "move" || verb == "press" || verb == "release" || verb == "click") {
    if (w.size() != 4) throw std::invalid_argument("expected " + verb + " F X Y");
    Mouse m;
    m.What = verb == "move"      ? Mouse::Kind::Move
             : verb == "press"   ? Mouse::Kind::Press
             : verb == "release" ? Mouse::Kind::Release
                                 : Mouse::Kind::Click;
    m.Right = right;
    m.Form = ParseInt(w[1]);
    if (m.Form != 1 && m.Form != 2) throw std::invalid_argument("no form " + w[1]);
    m.X = ParseInt(w[2]);
    m.Y = ParseInt(w[3]);
    return m;
  }
  if (verb == "key" && w.size() == 2) return Key{w[1]};
  if (verb == "second-copy" && w.size() == 1) return SecondCopy{};
  if (verb == "jump-clock" && w.size() == 2) {
    static const std::regex pattern(R"([+-]?\d{1,10}(\.\d{1,6})?)");
    if (!std::regex_match(w[1], pattern)) throw std::invalid_argument("not seconds: " + w[1]);
    return JumpClock{std::llround(std::stod(w[1]) * 1e6)};
  }
  if (verb == "monitor" && w.size() == 3) {
    const int index = ParseInt(w[1]);
    // Tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || index > 15) throw std::invalid_argument("no monitor " + w[1]);
    MonitorChange c{static_cast<std::size_t>(index), std::nullopt};
    if (w[2] != "gone") c.Rect = ParseGeometry(w[2]);
    return c;
  }
  throw std::invalid_argument("unknown event: " + text);
}

}  // namespace

bool SimCanReplay(const Sequence& sequence) {
  for (const Step& step : sequence.Steps) {
    if (const auto* m = std::get_if<Mouse>(&step.What); m && m->Right) return false;
  }
  return true;
}

// Follows the changes in list order, so the steps must already be sorted by time. An index equal
// to the count adds a monitor; one that is gone keeps its slot, so the count never falls. Starting
// from one monitor, "monitor 1 gone" fails, but after "monitor 1 800x600+0+0" the count is 2 and
// it passes.
bool MonitorsValid(const Sequence& sequence) {
  std::size_t count = sequence.Monitors.size();
  if (count == 0) return false;
  for (const Step& step : sequence.Steps) {
    const auto* c = std::get_if<MonitorChange>(&step.What);
    if (!c) continue;
    if (c->Index > count || (c->Index == count && !c->Rect)) return false;
    if (c->Index == count) ++count;
  }
  return true;
}

std::vector<std::string> Arguments(const Sequence& sequence) {
  std::string monitors;
  for (const forms::TRect& r : sequence.Monitors) monitors += (monitors.empty() ? "" : ",") + GeometryText(r);
  std::vector<std::string> args = {
      "--monitors", monitors, "--start", StartText(sequence.Start), "--run", MillisecondsText(sequence.Run)};
  for (const Step& step : sequence.Steps) {
    args.push_back("--at");
    args.push_back(MillisecondsText(step.At) + ":" + EventText(step.What));
  }
  return args;
}

std::string CommandLine(const Sequence& sequence) {
  std::string line = "velumo-sim";
  for (const std::string& word : Arguments(sequence)) line += " " + Quote(word);
  return line;
}

std::variant<Sequence, std::string> ParseCommandLine(const std::string& line) {
  try {
    std::vector<std::string> words = Words(line);
    // The program name is optional and may carry a path.
    if (!words.empty() && words.front().find("velumo-sim") != std::string::npos) words.erase(words.begin());
    Sequence sequence;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (i + 1 >= words.size()) throw std::invalid_argument(words[i] + " needs a value");
      const std::string& name = words[i];
      const std::string& value = words[++i];
      if (name == "--monitors") {
        // A repeated --monitors replaces the earlier list, whereas each --at adds a step.
        sequence.Monitors.clear();
        std::stringstream parts(value);
        for (std::string part; std::getline(parts, part, ',');) sequence.Monitors.push_back(ParseGeometry(part));
      } else if (name == "--start") {
        static const std::regex pattern(R"((\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2})\.(\d{3}))");
        std::smatch m;
        if (!std::regex_match(value, m, pattern)) throw std::invalid_argument("not a start time: " + value);
        sequence.Start = forms::EncodeDateTime(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]),
                                               std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[7]));
      } else if (name == "--run") {
        sequence.Run = ParseMs(value);
      } else if (name == "--at") {
        // Only the first colon splits, so later ones stay in the event.
        const auto colon = value.find(':');
        if (colon == std::string::npos) throw std::invalid_argument("expected MS:EVENT: " + value);
        sequence.Steps.push_back({ParseMs(value.substr(0, colon)), ParseEvent(value.substr(colon + 1))});
      } else {
        throw std::invalid_argument("unknown argument " + name);
      }
    }
    // As velumo-sim does: in order of time, steps of one instant as given.
    std::stable_sort(sequence.Steps.begin(), sequence.Steps.end(),
                     [](const Step& a, const Step& b) { return a.At < b.At; });
    if (!MonitorsValid(sequence)) throw std::invalid_argument("a monitor change names no monitor");
    return sequence;
  } catch (const std::exception& e) {
    return std::string(e.what());
  }
}

// Gives the same MS:EVENT text that Arguments() puts after --at.
std::string Describe(const Step& step) { return MillisecondsText(step.At) + ":" + EventText(step.What); }

}  // namespace velumo_fuzz
