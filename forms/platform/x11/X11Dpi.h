// The desk's scale on X, one for every monitor: the Xft/DPI that GNOME's and KDE's settings
// daemons publish through XSETTINGS where one runs, else the Xft.dpi resource, else 96.
#pragma once

#include <X11/Xlib.h>

namespace forms {

// Dots per inch, read once: a change made later is not followed.
double DeskDpi(Display* display, int screen);

}  // namespace forms
