// Watches what the application changes, for tools that record a run (the simulated desk's
// trace). Each call comes after the change is stored; nothing is reported while a design loads.
// An observer overrides what it wants to hear of; the rest do nothing.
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
  virtual void FormLoaded(const TForm&) {}
  virtual void FormBoundsChanged(const TForm&) {}
  virtual void AlphaChanged(const TForm&) {}
  // Caption, bounds or visibility.
  virtual void LabelChanged(const TLabel&) {}
  virtual void CursorChanged(const TForm&, const TControl&) {}
  virtual void TimerChanged(const TTimer&) {}
  virtual void MessageBoxShown(std::string_view /*text*/, std::string_view /*caption*/) {}
  virtual void MessageBoxClosed() {}
  virtual void FormClosed(const TForm&) {}
};

}  // namespace forms
