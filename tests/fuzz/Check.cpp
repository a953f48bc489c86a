// Carries a sequence out on a simulated desk, as velumo-sim would, with the oracle saying
// what each step should do and the harness watching every call and event in between, and
// sums up the run as a verdict.
#include "Check.h"

#include <SimKeyboard.h>
#include <SimPlatform.h>
#include <Velumo.h>
#include <forms/Forms.h>
#include <sys/wait.h>

#include <cstring>
#include <memory>
#include <optional>
#include <sstream>

#include "Child.h"
#include "Harness.h"
#include "Input.h"
#include "Notation.h"
#include "Oracle.h"
#include "ProgramForms.h"

namespace velumo_fuzz {

namespace {

using forms::sim::SimPlatform;

std::string Ms(Micros us) { return velumo_sim::MillisecondsText(us) + " ms"; }

// What a second copy did, as its process reports it.
struct CopyReport {
  int Code = -1;
  bool Exited = false;  // by itself, not stopped at its time limit
  std::size_t Windows = 0;
  Micros Took = 0;
};

// Carries out one sequence and keeps its verdict, so an object serves for a single Go(). It holds
// the sequence by reference, and the sequence must outlive it.
class Runner {
 public:
  explicit Runner(const Sequence& s) : s_(s), desk_(s.Monitors, s.Start), sim_(desk_, 1), oracle_(s) {
    // The harness's two allowances grow with the run and its steps. A run of 10 whole ticks with 5
    // steps counts 11 ticks and gets 11 * 64 + 5 * 16 + 1000 = 1784 and 20000 + 16 * 200 = 23200.
    const std::size_t ticks = static_cast<std::size_t>(s.Run / kTick) + 1;
    harness_ = std::make_unique<Harness>(
        sim_, ticks * 64 + s.Steps.size() * 16 + 1000, 20'000 + (ticks + s.Steps.size()) * 200,
        [this](const std::string& kind, const std::string& what) { Fail(kind, what); });
  }

  Verdict Go() {
    // As velumo-sim does: the end of the run first, so that nothing of that instant runs.
    sim_.At(s_.Run, [this] {
      // Tells the planned end of the run from an end the program reached by itself.
      ranOut_ = true;
      sim_.Stop();
    });
    for (std::size_t i = 0; i < s_.Steps.size(); ++i) sim_.At(s_.Steps[i].At, [this, i] { Take(i); });
    std::optional<int> code;
    try {
      code = forms::RunProgram(*harness_, Velumo);
    } catch (const Runaway&) {
      // already reported
    } catch (const std::exception& e) {
      Fail("crash", std::string("the program threw: ") + e.what());
    }
    // Fail() stops the simulation too, so an end counts only if neither it nor the time limit
    // stopped the run. Otherwise Ended stays -1.
    if (!ranOut_ && !sim_.Stopped()) verdict_.Ended = desk_.Now();
    if (verdict_.Ok()) Judge(code);
    verdict_.ByClick = verdict_.Ended >= 0 && oracle_.EndsAtClick;
    verdict_.Events = harness_->Events();
    verdict_.Boxes = harness_->Boxes();
    return verdict_;
  }

 private:
  // The first failure is the one kept, as later ones may only follow from it. Stopping the
  // simulation ends the run, and Take() ignores steps that still come.
  void Fail(const std::string& kind, const std::string& what) {
    if (!verdict_.Ok()) return;
    verdict_.Kind = kind;
    verdict_.Failure = "at " + Ms(desk_.Now()) + ": " + what;
    sim_.Stop();
  }

  void Take(std::size_t i) {
    if (!verdict_.Ok()) return;
    const Step& step = s_.Steps[i];
    const Micros now = desk_.Now();
    ++verdict_.Actions;
    // An end due at this very instant is still allowed, because the step may run before it: with
    // EndAt 5000, a step at 5000 passes and one at 5001 fails.
    if (oracle_.EndAt && *oracle_.EndAt < now) {
      return Fail("end", "still running at " + Describe(step) + ", though it should have ended at " +
                             Ms(*oracle_.EndAt) + " after " + oracle_.WakeBy);
    }
    if (oracle_.Modal != sim_.MessageBoxUp().has_value()) {
      return Fail("box", std::string("the box is ") + (oracle_.Modal ? "not up" : "up") + " before " + Describe(step));
    }
    harness_->BeginInput();
    // The oracle works out the expected input before the step is performed, from the state the
    // step meets. BeginInput and EndInput enclose Perform so that only this step's input is
    // compared.
    const std::vector<Input> expected = oracle_.Apply(step, now);
    Perform(step.What);
    const std::vector<Input> seen = harness_->EndInput();
    // Perform may have failed already, with a more exact reason than the mismatch.
    if (verdict_.Ok() && seen != expected) {
      Fail("input", Describe(step) + " reached the program as " + Text(seen) + ", expected " + Text(expected));
    }
  }

  // As velumo-sim carries a step out.
  void Perform(const Action& action) {
    if (const auto* m = std::get_if<Mouse>(&action)) {
      const forms::WindowId window = velumo_sim::WindowOf(m->Form);
      // Without such a window nothing is sent, and Take() still compares, so the oracle has to
      // expect no input either.
      if (!window) return;
      const auto button = m->Right ? forms::TMouseButton::mbRight : forms::TMouseButton::mbLeft;
      switch (m->What) {
        case Mouse::Kind::Move:
          sim_.UserMove(window, m->X, m->Y);
          break;
        case Mouse::Kind::Press:
          sim_.UserPress(window, m->X, m->Y, button);
          break;
        case Mouse::Kind::Release:
          sim_.UserRelease(window, m->X, m->Y, button);
          break;
        case Mouse::Kind::Click:
          sim_.UserPress(window, m->X, m->Y);
          sim_.UserRelease(window, m->X, m->Y);
          break;
      }
    } else if (const auto* k = std::get_if<Key>(&action)) {
      const auto key = forms::sim::ParseKey(k->Name);
      // The kind "sequence" blames the test input, not the program.
      if (!key) return Fail("sequence", "no such key: " + k->Name);
      sim_.UserKey(*key);
    } else if (std::holds_alternative<SecondCopy>(action)) {
      SecondCopyStep();
    } else if (const auto* j = std::get_if<JumpClock>(&action)) {
      desk_.JumpClock(j->By);
    } else {
      const auto& c = std::get<MonitorChange>(action);
      // An index equal to the count adds a monitor and so needs a rectangle. With two monitors,
      // index 2 with a rectangle adds a third; index 2 without one, or index 3, is refused.
      if (c.Index > desk_.Monitors().size() || (c.Index == desk_.Monitors().size() && !c.Rect)) {
        return Fail("sequence", "there is no monitor " + std::to_string(c.Index));
      }
      if (c.Rect) {
        desk_.SetMonitor(c.Index, *c.Rect);
      } else {
        desk_.RemoveMonitor(c.Index);
      }
    }
  }

  // A second copy is a second process on the same desk: forked, it has its own program state.
  // It must leave at once, with code 0 and without a window.
  void SecondCopyStep() {
    ++verdict_.Copies;
    // The child works on its own copy of the desk, so time that passes there does not move this
    // run's clock.
    const velumo_sim::ChildResult child = velumo_sim::RunInChild([&] {
      CopyReport report;
      const Micros start = desk_.Now();
      SimPlatform sim(desk_, 2);
      Harness harness(sim, 100'000, 1'000'000, [](const std::string&, const std::string&) {});
      // A limit of one simulated second, so that a copy that stays is reported instead of running
      // on.
      sim.At(start + 1'000'000, [&] { sim.Stop(); });
      report.Code = forms::RunProgram(harness, Velumo);
      report.Exited = !sim.Stopped();
      report.Windows = harness.WindowsOpened();
      report.Took = desk_.Now() - start;
      // The report travels as raw bytes, so CopyReport must hold plain values only; a string or
      // pointer in it would mean nothing in the parent.
      return std::string(reinterpret_cast<const char*>(&report), sizeof report);
    });
    if (!child.Error.empty()) return Fail("harness", child.Error);
    if (WIFSIGNALED(child.Status)) {
      return Fail("crash", "the second copy died of signal " + std::to_string(WTERMSIG(child.Status)));
    }
    // The size is checked before the bytes are copied, so a cut-off report is never read.
    if (!WIFEXITED(child.Status) || WEXITSTATUS(child.Status) != 0 || child.Output.size() != sizeof(CopyReport)) {
      return Fail("crash", "the second copy's process failed (status " + std::to_string(child.Status) + ")");
    }
    CopyReport report;
    std::memcpy(&report, child.Output.data(), sizeof report);
    if (!report.Exited) return Fail("second-copy", "the second copy was still running a second later");
    if (report.Code != 0) return Fail("exit", "the second copy exited with " + std::to_string(report.Code));
    if (report.Windows != 0) return Fail("second-copy", "the second copy opened a window");
    // Took is simulated time: the copy must leave within the instant it started.
    if (report.Took != 0) return Fail("second-copy", "the second copy took " + Ms(report.Took) + " to leave");
  }

  void Judge(const std::optional<int>& code) {
    const bool ended = verdict_.Ended >= 0;
    if (ended && code != 0) return Fail("exit", "the program exited with " + std::to_string(code.value_or(-1)));
    // Strictly before the end of the run: the stop was queued first, so an end due at exactly
    // s_.Run never gets its turn and is not demanded.
    const bool mustEnd = oracle_.EndAt && *oracle_.EndAt < s_.Run;
    if (mustEnd && !ended) {
      return Fail("end", "still running at the end of the run, though it should have ended at " + Ms(*oracle_.EndAt) +
                             " after " + oracle_.WakeBy);
    }
    if (!mustEnd && ended) {
      return Fail("end", "ended at " + Ms(verdict_.Ended) + " without wake input before " +
                             Ms(oracle_.EndAt ? *oracle_.EndAt : s_.Run));
    }
    // EndAt has a value here, since an end without a due one has returned above.
    if (ended && verdict_.Ended != *oracle_.EndAt) {
      return Fail("end",
                  "ended at " + Ms(verdict_.Ended) + ", not at " + Ms(*oracle_.EndAt) + " after " + oracle_.WakeBy);
    }
  }

  const Sequence& s_;
  forms::sim::Desk desk_;
  SimPlatform sim_;
  Oracle oracle_;
  std::unique_ptr<Harness> harness_;
  Verdict verdict_;
  bool ranOut_ = false;
};

}  // namespace

Verdict Check(const Sequence& sequence) {
  // Checked before the run, so that a bad sequence is not reported as a failure of the program.
  if (!MonitorsValid(sequence)) return {"sequence", "a monitor change names no monitor"};
  return Runner(sequence).Go();
}

Verdict CheckIsolated(const Sequence& sequence) {
  const velumo_sim::ChildResult child = velumo_sim::RunInChild([&] {
    const Verdict v = Check(sequence);
    std::ostringstream out;
    // The reading code below must take the fields in this same order. Kind ends the first line and
    // Failure fills the rest.
    out << v.Actions << ' ' << v.Events << ' ' << v.Ended << ' ' << v.ByClick << ' ' << v.Boxes << ' ' << v.Copies
        << ' ' << v.Kind << '\n'
        << v.Failure;
    return out.str();
  });
  if (!child.Error.empty()) return {"harness", child.Error};
  const int status = child.Status;
  const std::string& text = child.Output;
  if (WIFSIGNALED(status)) return {"crash", "died of signal " + std::to_string(WTERMSIG(status))};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return {"crash", "the checking process failed (status " + std::to_string(status) + ")"};
  }
  Verdict v;
  std::istringstream in(text);
  in >> v.Actions >> v.Events >> v.Ended >> v.ByClick >> v.Boxes >> v.Copies;
  std::string kind;
  std::getline(in, kind);
  // The space written before Kind is still there. When all held, the rest of the line is that
  // space alone, and removing it leaves Kind empty, which Ok() needs.
  if (!kind.empty() && kind.front() == ' ') kind.erase(0, 1);
  v.Kind = kind;
  // Reads to the end rather than to a newline, so a Failure of several lines comes through whole.
  std::getline(in, v.Failure, '\0');
  return v;
}

}  // namespace velumo_fuzz
