/*
 * Replays a scenario into a string and turns each line of it into a TraceLine that tests can
 * query. RunTrace parses the arguments, runs the replay to its end and only then reads the text,
 * so a malformed line surfaces as an exception after the run. Select filters the result through
 * TraceLine::Is and returns copies in trace order.
 */
#include "Trace.h"

#include <Replay.h>

#include <sstream>
#include <stdexcept>

namespace velumo_test {

namespace {

// Reads one flat JSON object; nested arrays are kept as their text.
std::map<std::string, std::string> ParseObject(const std::string& line) {
  std::map<std::string, std::string> fields;
  std::size_t i = 0;
  auto fail = [&] { throw std::runtime_error("bad trace line: " + line); };
  auto skip = [&](char c) {
    if (i >= line.size() || line[i] != c) fail();
    ++i;
  };
  auto string = [&] {
    skip('"');
    std::string out;
    while (i < line.size() && line[i] != '"') {
      if (line[i] == '\\') {
        ++i;
        if (i < line.size() && line[i] == 'u') {
          out += static_cast<char>(std::stoi(line.substr(i + 1, 4), nullptr, 16));
          i += 5;
          continue;
        }
      }
      out += line[i++];
    }
    skip('"');
    return out;
  };
  skip('{');
  while (i < line.size() && line[i] != '}') {
    // A comma is required before every field but the first.
    if (!fields.empty()) skip(',');
    const std::string name = string();
    skip(':');
    if (line[i] == '"') {
      fields[name] = string();
    } else {
      const std::size_t start = i;
      // Commas inside brackets belong to the value: in [0,0,1024,768],"x":1 the depth is 1 until
      // the closing bracket, so the value ends at the comma before "x".
      int depth = 0;
      while (i < line.size() && (depth > 0 || (line[i] != ',' && line[i] != '}'))) {
        if (line[i] == '[') ++depth;
        if (line[i] == ']') --depth;
        ++i;
      }
      fields[name] = line.substr(start, i - start);
    }
  }
  skip('}');
  return fields;
}

}  // namespace

const std::string& TraceLine::Get(const std::string& name) const {
  const auto it = Fields.find(name);
  // Throws where Is would just answer false, so a test that reads a missing field fails with its
  // name.
  if (it == Fields.end()) throw std::out_of_range("trace line has no field " + name);
  return it->second;
}

long long TraceLine::Int(const std::string& name) const { return std::stoll(Get(name)); }

bool TraceLine::Is(const std::string& ev, const std::string& field, const std::string& value) const {
  if (Ev != ev) return false;
  // An empty field name matches on the event alone, and value is then ignored.
  if (field.empty()) return true;
  const auto it = Fields.find(field);
  return it != Fields.end() && it->second == value;
}

std::vector<TraceLine> RunTrace(const std::vector<std::string>& args) {
  const auto parsed = velumo_sim::ParseArguments(args);
  if (const auto* error = std::get_if<std::string>(&parsed)) throw std::invalid_argument(*error);
  std::ostringstream out;
  velumo_sim::Replay(std::get<velumo_sim::Scenario>(parsed), out);
  std::vector<TraceLine> lines;
  std::istringstream in(out.str());
  for (std::string text; std::getline(in, text);) {
    TraceLine line;
    line.Fields = ParseObject(text);
    // Every line must carry t and ev, or Get throws; copy is optional and stays 1 when absent.
    line.T = std::stod(line.Get("t"));
    line.Ev = line.Get("ev");
    if (line.Fields.count("copy")) line.Copy = static_cast<int>(line.Int("copy"));
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<TraceLine> Select(const std::vector<TraceLine>& lines, const std::string& ev, const std::string& field,
                              const std::string& value) {
  std::vector<TraceLine> out;
  for (const TraceLine& line : lines) {
    if (line.Is(ev, field, value)) out.push_back(line);
  }
  return out;
}

}  // namespace velumo_test
