// Watches what the application changes, for tools that record a run (the simulated desk's
// trace). Each call comes after the change is stored; nothing is reported while a design loads.
#pragma once

#include <string_view>

namespace forms {

class TForm;
class TLabel;
class TTimer;
class TControl;

class TApplicationObserver {
 public:
  virtual ~TApplicationObserver() = default;
  // A form and its components have been read from its design.
  virtual void FormLoaded(const TForm& form) = 0;
  virtual void FormBoundsChanged(const TForm& form) = 0;
  virtual void AlphaChanged(const TForm& form) = 0;
  // Caption, bounds or visibility.
  virtual void LabelChanged(const TLabel& label) = 0;
  virtual void CursorChanged(const TForm& form, const TControl& control) = 0;
  virtual void TimerChanged(const TTimer& timer) = 0;
  virtual void MessageBoxShown(std::string_view text, std::string_view caption) = 0;
  virtual void MessageBoxClosed() = 0;
  virtual void FormClosed(const TForm& form) = 0;
};

}  // namespace forms
