/* floor: the least an X clock of Velumo's kind can cost. It maps a window as large as the
 * screen, wakes on the same steady 109.375 ms spacing as Velumo's clock timer, reads the
 * connection only when poll() says there is something to read, and once a second copies
 * one digit's cell (85 x 160 pixels, drawn once into a pixmap at the start) to the window
 * and flushes: one request a second. Whatever Velumo costs above this is its own. */
#include <X11/Xlib.h>
#include <poll.h>
#include <stdlib.h>
#include <time.h>

static long long now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

int main(void) {
  Display* display = XOpenDisplay(NULL);
  if (!display) return 1;
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  XSetWindowAttributes attributes = {0};
  attributes.background_pixel = BlackPixel(display, screen);
  const Window window = XCreateWindow(display, root, 0, 0, DisplayWidth(display, screen),
                                      DisplayHeight(display, screen), 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWBackPixel, &attributes);
  XStoreName(display, window, "floor");
  XGCValues values = {0};
  values.graphics_exposures = False;
  values.foreground = 0x008080;
  const GC gc = XCreateGC(display, window, GCGraphicsExposures | GCForeground, &values);
  const Pixmap digit = XCreatePixmap(display, window, 85, 160, DefaultDepth(display, screen));
  XFillRectangle(display, digit, gc, 0, 0, 85, 160);
  XMapWindow(display, window);
  XFlush(display);

  const long long period = 7 * 15625;
  long long due = now_us() + period, second = now_us() + 1000000;
  for (;;) {
    const long long wait = due - now_us();
    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    if (wait > 0 && poll(&connection, 1, (int)((wait + 999) / 1000)) > 0) {
      XEventsQueued(display, QueuedAfterReading);
      while (XEventsQueued(display, QueuedAlready)) {
        XEvent event;
        XNextEvent(display, &event);
      }
    }
    const long long now = now_us();
    if (now >= due) due += period;
    if (now >= second) {
      second += 1000000;
      XCopyArea(display, digit, window, gc, 0, 0, 85, 160, 100, 100);
      XFlush(display);
    }
  }
}
