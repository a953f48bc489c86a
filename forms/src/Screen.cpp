/*
 * Lists the platform's monitors once, when the screen is constructed, but asks for their bounds
 * and DPI afresh at each call.
 */
#include <forms/Forms.h>

#include "Runtime.h"

namespace forms {

TScreen* Screen = nullptr;

TRect TMonitor::BoundsRect() const { return Native().MonitorRect(id_); }

int TMonitor::PixelsPerInch() const { return Native().MonitorDpi(id_); }

TScreen::TScreen() {
  for (MonitorId id : Native().Monitors()) monitors_.push_back(std::make_unique<TMonitor>(id));
}

TMonitor* TScreen::Monitors(int index) const {
  if (index < 0 || index >= MonitorCount()) return nullptr;
  return monitors_[static_cast<std::size_t>(index)].get();
}

TMonitor* TScreen::MonitorFromRect(const TRect& rect) const {
  TMonitor* best = nullptr;
  long long bestArea = 0;
  for (const auto& monitor : monitors_) {
    const TRect common = Intersection(rect, monitor->BoundsRect());
    // Widened before multiplying, so that a large overlap does not overflow int.
    const long long area = static_cast<long long>(common.Width) * common.Height;
    // Strictly greater: the earlier monitor wins a tie, and a rectangle that overlaps none gives
    // null.
    if (area > bestArea) {
      best = monitor.get();
      bestArea = area;
    }
  }
  return best;
}

int TScreen::PixelsPerInch() const { return monitors_.empty() ? 96 : monitors_.front()->PixelsPerInch(); }

}  // namespace forms
