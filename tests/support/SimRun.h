// Runs Velumo on a simulated desk inside the test process, with checks at chosen instants of
// virtual time. The program's objects (Form1, Form2 …) exist only while it runs, so look at
// them from callbacks given to At().
#pragma once

#include <forms/SysUtils.h>
#include <forms/Types.h>

#include <SimPlatform.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DefaultStart.h"

namespace velumo_test {

class SimRun {
 public:
  explicit SimRun(std::vector<forms::TRect> monitors = {{0, 0, 1024, 768}},
                  forms::TDateTime start = velumo_sim::DefaultStart());

  forms::sim::Desk& Desk() { return desk_; }
  forms::sim::SimPlatform& Platform() { return platform_; }

  // Runs f at `ms` virtual milliseconds after the start, inside the program's event loop.
  void At(double ms, std::function<void()> f);
  // A user at the desk, on form 1 or 2, in that form's client coordinates.
  void Move(double ms, int form, int x, int y);
  void Press(double ms, int form, int x, int y);
  void Release(double ms, int form, int x, int y);
  void Click(double ms, int form, int x, int y);
  void Key(double ms, const std::string& name);

  // Runs the program until it ends or `ms` have passed. Returns its exit code, or nullopt
  // when it was still running.
  std::optional<int> Run(double ms);
  // The same for another program on the desk: Velumo's preview, say.
  std::optional<int> Run(double ms, const std::function<int(forms::Platform&)>& program);
  // When the program ended, in virtual milliseconds.
  double EndedAt() const { return endedAt_; }

 private:
  forms::sim::Desk desk_;
  forms::sim::SimPlatform platform_;
  double endedAt_ = -1;
};

forms::sim::Micros Us(double ms);
double Ms(forms::sim::Micros us);

}  // namespace velumo_test
