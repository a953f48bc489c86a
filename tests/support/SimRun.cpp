/*
 * Queues callbacks at virtual instants, then runs a program's loop until it ends or a queued stop
 * fires. The input helpers and the time limit all go through At, which turns milliseconds into the
 * platform's microseconds. Input must therefore be queued before Run, which blocks, or from inside
 * another callback.
 */
#include "SimRun.h"

#include <forms/Forms.h>

#include <Velumo.h>

#include <cmath>
#include <stdexcept>

#include "ProgramForms.h"

namespace velumo_test {

forms::sim::Micros Us(double ms) { return std::llround(ms * 1000); }
double Ms(forms::sim::Micros us) { return static_cast<double>(us) / 1000; }

using velumo_sim::WindowOf;

SimRun::SimRun(std::vector<forms::TRect> monitors, forms::TDateTime start)
    : desk_(std::move(monitors), start), platform_(desk_, 1) {}

void SimRun::At(double ms, std::function<void()> f) { platform_.At(Us(ms), std::move(f)); }

void SimRun::Move(double ms, int form, int x, int y) {
  // The window is looked up when the callback fires, because the form need not exist yet when the
  // move is queued.
  At(ms, [this, form, x, y] { platform_.UserMove(WindowOf(form), x, y); });
}

void SimRun::Press(double ms, int form, int x, int y) {
  At(ms, [this, form, x, y] { platform_.UserPress(WindowOf(form), x, y); });
}

void SimRun::Release(double ms, int form, int x, int y) {
  At(ms, [this, form, x, y] { platform_.UserRelease(WindowOf(form), x, y); });
}

void SimRun::Click(double ms, int form, int x, int y) {
  Press(ms, form, x, y);
  Release(ms, form, x, y);
}

void SimRun::Key(double ms, const std::string& name) {
  const auto key = forms::sim::ParseKey(name);
  if (!key) throw std::invalid_argument("no such key: " + name);
  At(ms, [this, k = *key] { platform_.UserKey(k); });
}

std::optional<int> SimRun::Run(double ms) {
  return Run(ms, [](forms::Platform& platform) { return forms::RunProgram(platform, Velumo); });
}

std::optional<int> SimRun::Run(double ms, const std::function<int(forms::Platform&)>& program) {
  // Queued before the program starts, since program() returns only once its loop is over. A run
  // cut off by this stop leaves endedAt_ unchanged.
  At(ms, [this] { platform_.Stop(); });
  const int code = program(platform_);
  if (platform_.Stopped()) return std::nullopt;
  endedAt_ = Ms(desk_.Now());
  return code;
}

}  // namespace velumo_test
