#include <forms/Forms.h>

namespace forms {

TScreen::TScreen(Platform& platform) {
  for (MonitorId id : platform.Monitors()) monitors_.push_back(std::make_unique<TMonitor>(platform, id));
}

TMonitor* TScreen::Monitors(int index) const {
  if (index < 0 || index >= MonitorCount()) return nullptr;
  return monitors_[static_cast<std::size_t>(index)].get();
}

}  // namespace forms
