/*
 * Settles on one source of monitor rectangles at construction and keeps to it, so the count and
 * the indices stay fixed from then on. A source that answers with nothing gives way to the next,
 * and later reads refresh one entry at a time.
 */
#include "X11Monitors.h"

#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

namespace forms {

namespace {

// The two lists run in parallel: Names[i] belongs to Rects[i].
struct Found {
  std::vector<unsigned long> Names;
  std::vector<TRect> Rects;
};

Found RandRMonitors(Display* display) {
  Found found;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  for (int i = 0; i < count; ++i) {
    found.Names.push_back(monitors[i].name);
    found.Rects.push_back({monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height});
  }
  if (monitors) XRRFreeMonitors(monitors);
  return found;
}

std::vector<TRect> XineramaScreens(Display* display) {
  std::vector<TRect> rects;
  int count = 0;
  XineramaScreenInfo* screens = XineramaQueryScreens(display, &count);
  for (int i = 0; i < count; ++i) {
    rects.push_back({screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
  }
  if (screens) XFree(screens);
  return rects;
}

bool HasRandR15(Display* display) {
  int event = 0, error = 0, major = 0, minor = 0;
  // XRRGetMonitors came with RandR 1.5, so 1.4 is turned down while 1.5 and 2.0 pass.
  return XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
         (major > 1 || (major == 1 && minor >= 5));
}

}  // namespace

X11Monitors::X11Monitors(Display* display) : display_(display) {
  if (HasRandR15(display)) {
    Found found = RandRMonitors(display);
    if (!found.Rects.empty()) {
      source_ = Source::RandR;
      names_ = std::move(found.Names);
      last_ = std::move(found.Rects);
      return;
    }
  }
  if (XineramaIsActive(display)) {
    last_ = XineramaScreens(display);
    if (!last_.empty()) {
      source_ = Source::Xinerama;
      return;
    }
  }
  source_ = Source::Screen;
  last_ = Query();
}

std::vector<TRect> X11Monitors::Query() const {
  const int screen = DefaultScreen(display_);
  return {{0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)}};
}

TRect X11Monitors::Rect(std::size_t i) {
  if (i >= last_.size()) return {};
  switch (source_) {
    case Source::RandR: {
      const Found now = RandRMonitors(display_);
      // Matched by name because positions shift: when monitor 0 goes, the former monitor 1 is
      // listed first but still updates last_[1]. Without a match the old rectangle stands.
      for (std::size_t j = 0; j < now.Names.size(); ++j) {
        if (now.Names[j] == names_[i]) last_[i] = now.Rects[j];
      }
      break;
    }
    case Source::Xinerama: {
      const std::vector<TRect> now = XineramaScreens(display_);
      // Xinerama screens carry no name, so position decides; if two screens become one, index 1
      // keeps its old rectangle.
      if (i < now.size()) last_[i] = now[i];
      break;
    }
    case Source::Screen:
      last_[i] = Query().front();
      break;
  }
  return last_[i];
}

}  // namespace forms
