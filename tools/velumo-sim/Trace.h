// The trace of a simulated run: one JSON object per line, in order of virtual time.
#pragma once

#include <forms/Observer.h>

#include <SimPlatform.h>

#include <ostream>
#include <string>

namespace velumo_sim {

class Trace final : public forms::TApplicationObserver {
 public:
  Trace(std::ostream& out, forms::sim::SimPlatform& platform);

  void Monitors();
  // The last line: the run ended by itself, or the time ran out. Nothing is written after it.
  void Exit(int code);
  void EndOfRun();

  void FormLoaded(const forms::TForm& form) override;
  void FormBoundsChanged(const forms::TForm& form) override;
  void AlphaChanged(const forms::TForm& form) override;
  void LabelChanged(const forms::TLabel& label) override;
  void CursorChanged(const forms::TForm& form, const forms::TControl& control) override;
  void TimerChanged(const forms::TTimer& timer) override;
  void MessageBoxShown(std::string_view text, std::string_view caption) override;
  void MessageBoxClosed() override;
  void FormClosed(const forms::TForm& form) override;

 private:
  class Line;
  Line Begin(std::string_view event);

  std::ostream& out_;
  forms::sim::SimPlatform& platform_;
  bool finished_ = false;
};

}  // namespace velumo_sim
