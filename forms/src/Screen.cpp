#include <forms/Forms.h>

#include "Runtime.h"

namespace forms {

TScreen* Screen = nullptr;

TRect TMonitor::BoundsRect() const { return Native().MonitorRect(id_); }

TScreen::TScreen() {
  for (MonitorId id : Native().Monitors()) monitors_.push_back(std::make_unique<TMonitor>(id));
}

TMonitor* TScreen::Monitors(int index) const {
  if (index < 0 || index >= MonitorCount()) return nullptr;
  return monitors_[static_cast<std::size_t>(index)].get();
}

}  // namespace forms
