/*
 * Shrinks greedily: each pass edits a copy of best_, the smallest failing sequence so far, and
 * hands it to Try, the one place where a candidate is checked and may replace best_. Run repeats
 * the passes until a whole round changes nothing or the tries are used up. Steps and monitors are
 * dropped first, so the passes that simplify values have fewer of them to work on.
 */
#include "Shrink.h"

#include <algorithm>

namespace velumo_fuzz {

namespace {

class Shrinker {
 public:
  // Checks the failing sequence once to learn the Kind to preserve; this check is not counted in
  // tries_.
  Shrinker(const Sequence& failing, const Checker& check, std::size_t maxTries)
      : check_(check), maxTries_(maxTries), best_(failing), verdict_(check(failing)) {}

  Shrunk Run() {
    // There is no failure to preserve here, so the sequence comes back unchanged with zero tries.
    if (verdict_.Ok()) return {best_, verdict_, tries_};
    for (bool progress = true; progress && tries_ < maxTries_;) {
      progress = DropSteps();
      // The call stands left of the ||, so the pass runs even when an earlier one has made
      // progress; the other way round it would be skipped.
      progress = DropMonitors() || progress;
      progress = PlainerSteps() || progress;
      progress = PlainerDesk() || progress;
    }
    return {best_, verdict_, tries_};
  }

 private:
  // Keeps the candidate when it fails the same way.
  bool Try(Sequence candidate) {
    // The sort is stable because steps of one instant run in their listed order, and swapping them
    // could change the outcome.
    std::stable_sort(candidate.Steps.begin(), candidate.Steps.end(),
                     [](const Step& a, const Step& b) { return a.At < b.At; });
    // An unchanged candidate must not count as progress, or Run would go round until the tries
    // were gone. Dropping a monitor can leave a later change naming one that no longer exists;
    // MonitorsValid rejects that.
    if (tries_ >= maxTries_ || candidate == best_ || !MonitorsValid(candidate)) return false;
    ++tries_;
    Verdict v = check_(candidate);
    // Only Kind has to match. The failure text may differ, so verdict_ is replaced together with
    // best_ and describes the sequence that is returned.
    if (v.Kind != verdict_.Kind) return false;
    best_ = std::move(candidate);
    verdict_ = std::move(v);
    return true;
  }

  // Whole runs of steps first, then single ones.
  bool DropSteps() {
    bool progress = false;
    // The run length halves each time: ten steps are tried in runs of 5, then 2, then 1. An empty
    // list starts at 1 and skips the inner loop.
    for (std::size_t n = std::max<std::size_t>(best_.Steps.size() / 2, 1); n >= 1; n /= 2) {
      for (std::size_t i = 0; i < best_.Steps.size();) {
        Sequence c = best_;
        c.Steps.erase(c.Steps.begin() + static_cast<std::ptrdiff_t>(i),
                      c.Steps.begin() + static_cast<std::ptrdiff_t>(std::min(i + n, c.Steps.size())));
        // After a success i stays, because the steps behind the erased run have moved up to it.
        if (Try(std::move(c))) {
          progress = true;
        } else {
          i += n;
        }
      }
      if (n == 1) break;
    }
    return progress;
  }

  bool DropMonitors() {
    bool progress = false;
    // Goes from the last monitor to the first, so an erased one does not shift the indices still
    // to come. The last remaining monitor is never dropped.
    for (std::size_t i = best_.Monitors.size(); best_.Monitors.size() > 1 && i-- > 0;) {
      Sequence c = best_;
      c.Monitors.erase(c.Monitors.begin() + static_cast<std::ptrdiff_t>(i));
      progress = Try(std::move(c)) || progress;
    }
    return progress;
  }

  template <class Change>
  bool TryStep(std::size_t i, Change change) {
    Sequence c = best_;
    change(c.Steps[i]);
    return Try(std::move(c));
  }

  bool PlainerSteps() {
    bool progress = false;
    for (std::size_t i = 0; i < best_.Steps.size(); ++i) {
      // Earlier: at the instant of the step before, or on a whole number of milliseconds.
      const Micros before = i == 0 ? 0 : best_.Steps[i - 1].At;
      // The three times are computed before the first try. A step at 1'234'567 with none before it
      // gets 0, 1'200'000 and 1'234'000; once 1'200'000 is accepted, the last is no longer earlier
      // and is skipped. Staying at or after the previous step keeps index i on the same step.
      for (const Micros at : {before, best_.Steps[i].At / (100 * kMs) * (100 * kMs), best_.Steps[i].At / kMs * kMs}) {
        if (at < best_.Steps[i].At && at >= before) progress = TryStep(i, [at](Step& s) { s.At = at; }) || progress;
      }
      if (std::holds_alternative<Mouse>(best_.Steps[i].What)) progress = PlainerMouse(i) || progress;
      if (const auto* k = std::get_if<Key>(&best_.Steps[i].What)) {
        for (const char* name : {"a", "Shift", "Tab"}) {
          // Never tries a longer name, so "Tab" and "Shift" cannot replace each other in turn:
          // "F10" is tried as "a" and "Tab" only.
          if (k->Name != name && k->Name.size() >= std::string(name).size()) {
            progress = TryStep(i, [name](Step& s) { s.What = Key{name}; }) || progress;
            // Leaving here also matters because an accepted candidate replaces best_, and k points
            // into the old one.
            if (std::get<Key>(best_.Steps[i].What).Name == name) break;
          }
        }
      }
      if (const auto* j = std::get_if<JumpClock>(&best_.Steps[i].What)) {
        // Copied because j points into best_, which an accepted candidate replaces. A jump of
        // 1'234'567 is tried as 1'000'000, 123'456 and 1'234.
        const Micros by = j->By;
        for (const Micros plainer : {by / 1'000'000 * 1'000'000, by / 10, by / 1000}) {
          if (plainer != 0 && plainer != by) {
            progress = TryStep(i, [plainer](Step& s) { s.What = JumpClock{plainer}; }) || progress;
          }
        }
      }
      if (const auto* m = std::get_if<MonitorChange>(&best_.Steps[i].What); m && m->Rect) {
        const forms::TRect plain{0, 0, 1024, 768};
        if (*m->Rect != plain) {
          progress = TryStep(i, [plain](Step& s) { std::get<MonitorChange>(s.What).Rect = plain; }) || progress;
        }
      }
    }
    return progress;
  }

  bool PlainerMouse(std::size_t i) {
    bool progress = false;
    const Mouse m = std::get<Mouse>(best_.Steps[i].What);
    auto tryMouse = [&](Mouse plainer) {
      if (plainer == std::get<Mouse>(best_.Steps[i].What)) return;
      progress = TryStep(i, [plainer](Step& s) { s.What = plainer; }) || progress;
    };
    if (m.Right) tryMouse(Mouse{m.What, false, m.Form, m.X, m.Y});
    if (m.Form == 2) tryMouse(Mouse{m.What, m.Right, 1, m.X, m.Y});
    for (const int x : {0, m.X / 10 * 10, m.X / 2}) {
      const Mouse now = std::get<Mouse>(best_.Steps[i].What);
      tryMouse(Mouse{now.What, now.Right, now.Form, x, now.Y});
    }
    for (const int y : {0, m.Y / 10 * 10, m.Y / 2}) {
      // Read again for each candidate, so an x accepted just before is kept while y is tried.
      const Mouse now = std::get<Mouse>(best_.Steps[i].What);
      tryMouse(Mouse{now.What, now.Right, now.Form, now.X, y});
    }
    return progress;
  }

  bool PlainerDesk() {
    bool progress = false;
    // A shorter run: just past the last step, or on a whole 100 ms.
    const Micros last = best_.Steps.empty() ? 0 : best_.Steps.back().At;
    // With the last step at 1'200'000 and a run of 5'000'000, the first candidate is 1'300'000. If
    // it is accepted, the others are not shorter and are skipped.
    for (const Micros run : {last + 100 * kMs, last + 1000 * kMs, best_.Run / (100 * kMs) * (100 * kMs)}) {
      if (run < best_.Run && run >= last) {
        Sequence c = best_;
        c.Run = run;
        progress = Try(std::move(c)) || progress;
      }
    }
    if (best_.Start.Milliseconds != velumo_sim::DefaultStart().Milliseconds) {
      Sequence c = best_;
      c.Start = velumo_sim::DefaultStart();
      // The rounded start is tried only when the default one is not accepted.
      if (!Try(std::move(c))) {
        Sequence whole = best_;
        whole.Start.Milliseconds = whole.Start.Milliseconds / 1000 * 1000;
        progress = Try(std::move(whole)) || progress;
      } else {
        progress = true;
      }
    }
    for (std::size_t i = 0; i < best_.Monitors.size(); ++i) {
      const forms::TRect m = best_.Monitors[i];
      const forms::TRect beside =
          i == 0 ? forms::TRect{0, 0, m.Width, m.Height}
                 : forms::TRect{best_.Monitors[i - 1].Right(), best_.Monitors[i - 1].Top, m.Width, m.Height};
      for (const forms::TRect plainer : {forms::TRect{m.Left, m.Top, 1024, 768}, beside}) {
        if (plainer == best_.Monitors[i]) continue;
        Sequence c = best_;
        c.Monitors[i] = plainer;
        progress = Try(std::move(c)) || progress;
      }
    }
    return progress;
  }

  // A reference, so the checker must outlive the Shrinker; in Shrink both last until Run has
  // returned.
  const Checker& check_;
  std::size_t maxTries_;
  std::size_t tries_ = 0;
  Sequence best_;
  Verdict verdict_;
};

}  // namespace

Shrunk Shrink(const Sequence& failing, const Checker& check, std::size_t maxTries) {
  return Shrinker(failing, check, maxTries).Run();
}

}  // namespace velumo_fuzz
