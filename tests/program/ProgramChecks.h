// Small helpers for the program's tests: the system clock's tick grid, the clock face's text
// widths on the simulated desk, and picking lines out of a trace.
#pragma once

#include <gtest/gtest.h>

#include <forms/Forms.h>

#include <SimFonts.h>

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Printers.h"
#include "Trace.h"

namespace velumo_test {

// Timers fire on the system tick, every 15.625 ms from the start.
constexpr double kTick = 15.625;
constexpr double Tick(int k) { return k * kTick; }

// The width of a text in the clock font at 96 dpi (Tahoma, bold, 133 pixels high), as the
// simulated desk measures it.
inline int ClockTextWidth(std::string_view text) {
  return forms::sim::MeasureSimText({"Tahoma", -133, true}, text).Width;
}

// The lines of a trace that satisfy keep, in order.
template <class Keep>
std::vector<TraceLine> Where(const std::vector<TraceLine>& lines, Keep keep) {
  std::vector<TraceLine> out;
  for (const TraceLine& line : lines) {
    if (keep(line)) out.push_back(line);
  }
  return out;
}

// Form1's opacity values after time t, with their times.
inline std::vector<std::pair<double, long long>> Form1AlphaAfter(const std::vector<TraceLine>& lines, double t) {
  std::vector<std::pair<double, long long>> out;
  for (const TraceLine& line : lines) {
    if (line.T > t && line.Is("alpha", "form", "Form1")) out.emplace_back(line.T, line.Int("value"));
  }
  return out;
}

// The time of the first line of this kind (with this field value), or -1 when there is none.
inline double FirstTime(const std::vector<TraceLine>& lines, const std::string& ev, const std::string& field = "",
                        const std::string& value = "") {
  for (const TraceLine& line : lines) {
    if (line.Is(ev, field, value)) return line.T;
  }
  return -1;
}

// A desk for a parameterised test, named after what it tries.
struct DeskCase {
  const char* Name;
  std::vector<forms::TRect> Monitors;
};
inline void PrintTo(const DeskCase& c, std::ostream* os) { *os << c.Name; }

// Names the cases of a parameterised test after their Name field.
struct ByName {
  template <class P>
  std::string operator()(const testing::TestParamInfo<P>& p) const {
    return p.param.Name;
  }
};

// Whole lines, for comparing two traces.
inline std::vector<std::map<std::string, std::string>> Fields(const std::vector<TraceLine>& lines) {
  std::vector<std::map<std::string, std::string>> out;
  for (const TraceLine& line : lines) out.push_back(line.Fields);
  return out;
}

}  // namespace velumo_test
