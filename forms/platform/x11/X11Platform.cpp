#include "X11Platform.h"

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <tuple>

#include <DirtyRects.h>
#include <DoubleClicks.h>
#include <ExecutablePath.h>
#include <FdWaiter.h>
#include <MonitorIds.h>
#include <SurfaceTiles.h>
#include <TickTimers.h>

#include "X11Dpi.h"
#include "X11Font.h"
#include "X11Foreground.h"
#include "X11Guard.h"
#include "X11Keys.h"
#include "LocalClock.h"
#include "X11MessageBox.h"
#include "X11Monitors.h"
#include "X11Window.h"

namespace forms {

namespace {

using Micros = TickTimers::Micros;

Micros MonotonicMicros() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return Micros{t.tv_sec} * 1'000'000 + t.tv_nsec / 1000;
}

// The server went away: there is nothing left to show or to release (the server held the
// guard's selection), so end at once, as the program ends every time, with 0.
int ServerGone(Display*) { _exit(0); }
// A request that failed (a window gone in a race, say) is no reason to stop the clock.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// XOpenDisplay waits for the server's first answer without a limit: a server that accepts the
// connection and never answers (hung, or a stale socket) would hold the program, and an idle
// daemon waiting for it, for ever. Past the limit the program says so and ends.
char silentServer[160];
void ServerSilent(int) {
  [[maybe_unused]] const auto written = write(STDERR_FILENO, silentServer, strlen(silentServer));
  _exit(1);
}
Display* OpenDisplayWithin(unsigned seconds) {
  std::snprintf(silentServer, sizeof silentServer, "velumo: the X display \"%s\" did not answer within %u s\n",
                XDisplayName(nullptr), seconds);
  struct sigaction silent {}, before {};
  silent.sa_handler = ServerSilent;
  sigaction(SIGALRM, &silent, &before);
  alarm(seconds);
  Display* display = XOpenDisplay(nullptr);
  alarm(0);
  sigaction(SIGALRM, &before, nullptr);
  return display;
}

// An open font and the cells drawn of it. A cell is a character drawn once in one colour over
// another on a pixmap of its advance and the line's height, kept on the server: drawing the
// character again there is a copy, which costs the server and the program far less than
// compositing the glyph anew. A caption change measures and paints the same few characters
// every second.
struct Face {
  std::unique_ptr<X11Font> Font;
  std::map<std::tuple<unsigned char, TColor, TColor>, Pixmap> Cells;

  void FreeCells(Display* display) const {
    for (const auto& [key, cell] : Cells) XFreePixmap(display, cell);
  }
};

struct Window {
  ::Window Id = 0;
  TRect Bounds;
  bool Visible = true;
  std::vector<TRect> Dirty;
  TColor Background = clBlack;
  XftDraw* Draw = nullptr;
  TRect Clip;  // the clip last set on Draw; empty for none yet
};

}  // namespace

struct X11Platform::State {
  Display* display = OpenDisplayWithin(2);
  int screen = display ? DefaultScreen(display) : 0;
  PlatformEvents* events = nullptr;
  bool quit = false;

  std::map<WindowId, Window> windows;
  WindowId nextWindow = 1;
  WindowId active = 0;
  ::Cursor blank = 0;
  ::Cursor arrow = 0;
  GC copier = nullptr;  // copies glyph cells onto windows
  Atom opacity = 0, wmState = 0, wmStateAbove = 0;

  std::map<FontId, Face> fonts;
  FontId nextFont = 1;
  std::map<TColor, XftColor> colours;

  TickTimers timers;
  Micros start = MonotonicMicros();
  DoubleClicks doubleClicks;
  std::unique_ptr<X11Monitors> monitors;
  double dpi = 96;  // the desk's, for every monitor
  std::unique_ptr<X11MessageBox> box;
  std::unique_ptr<X11Guard> guard;
  std::unique_ptr<X11Foreground> foreground;
  LocalClock clock;
  FdWaiter waiter;
  unsigned long flushedBefore = 0;  // the serial of the first request not yet flushed

  Visual* visual() const { return DefaultVisual(display, screen); }
  Colormap colormap() const { return DefaultColormap(display, screen); }
  ::Window root() const { return RootWindow(display, screen); }

  // The cell of character c in colour ink over colour paper, drawn the first time it is asked for.
  Pixmap Cell(Face& face, unsigned char c, TColor ink, TColor paper) {
    auto [it, added] = face.Cells.try_emplace({c, ink, paper}, 0);
    if (!added) return it->second;
    X11Font& font = *face.Font;
    const int width = std::max<int>(font.Glyph(c).xOff, 1);
    const int height = std::max(font.LineHeight(), 1);
    it->second = XCreatePixmap(display, root(), static_cast<unsigned>(width), static_cast<unsigned>(height),
                               static_cast<unsigned>(DefaultDepth(display, screen)));
    XftDraw* draw = XftDrawCreate(display, it->second, visual(), colormap());
    XftDrawRect(draw, &Colour(paper), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    const char ch = static_cast<char>(c);
    font.Draw(draw, Colour(ink), 0, 0, {&ch, 1}, {0, 0, width, height});
    XftDrawDestroy(draw);
    return it->second;
  }

  const XftColor& Colour(TColor c) {
    auto it = colours.find(c);
    if (it == colours.end()) it = colours.emplace(c, AllocColour(display, c)).first;
    return it->second;
  }

  ::Cursor CursorFor(TCursor cursor) const { return cursor == crNone ? blank : arrow; }

  Window* Find(WindowId id) {
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : &it->second;
  }
  WindowId IdOf(::Window xid) const {
    for (const auto& [id, w] : windows) {
      if (w.Id == xid) return id;
    }
    return 0;
  }

  void SetOpacity(::Window xid, bool layered, BYTE alpha) {
    // As Wine writes it; opaque means no property at all.
    if (!layered || alpha == 255) {
      XDeleteProperty(display, xid, opacity);
      return;
    }
    const unsigned long value = static_cast<unsigned long>(alpha) * 0xFFFFFFFFul / 255;
    XChangeProperty(display, xid, opacity, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
  }

  // A window manager keeps a managed window above the others through _NET_WM_STATE_ABOVE:
  // set before the window is mapped, asked for of the window manager once it is.
  void SetAbove(::Window xid, bool above, bool mapped) {
    if (!mapped) {
      if (above) {
        XChangeProperty(display, xid, wmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&wmStateAbove), 1);
      } else {
        XDeleteProperty(display, xid, wmState);
      }
      return;
    }
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = xid;
    message.xclient.message_type = wmState;
    message.xclient.format = 32;
    message.xclient.data.l[0] = above ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    message.xclient.data.l[1] = static_cast<long>(wmStateAbove);
    XSendEvent(display, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
  }

  void Focus(WindowId id) {
    active = id;
    if (Window* w = Find(id); w && w->Visible && !box) XSetInputFocus(display, w->Id, RevertToPointerRoot, CurrentTime);
  }

  // Our mapped windows, bottom to top: the clock's in the order they were opened, then the box.
  std::vector<::Window> Mapped() const {
    std::vector<::Window> mapped;
    for (const auto& [id, w] : windows) {
      if (w.Visible) mapped.push_back(w.Id);
    }
    if (box) mapped.push_back(box->Id());
    return mapped;
  }

  // The window that should have the keyboard: the box while it is up, else the active one.
  ::Window KeyboardWindow() const {
    if (box) return box->Id();
    const auto it = windows.find(active);
    return it != windows.end() && it->second.Visible ? it->second.Id : 0;
  }

  // When the active window goes, the last one opened that is still visible takes the keyboard.
  void FocusTopmost() {
    active = 0;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if (it->second.Visible) {
        Focus(it->first);
        return;
      }
    }
  }

  // Runs events, timers and paints until done() holds, sleeping in between. The connection is
  // read only when the wait says there is something to read, so a timer tick that draws
  // nothing costs no call to the server.
  template <class Done>
  void Pump(const Done& done) {
    bool readable = true, queued = false;
    while (!done()) {
      const unsigned long asked = NextRequest(display);
      if (readable) XEventsQueued(display, QueuedAfterReading);
      while ((readable || queued) && !done() && XEventsQueued(display, QueuedAlready)) {
        XEvent event;
        XNextEvent(display, &event);
        Dispatch(event);
      }
      if (done()) break;
      FireTimers(done);
      if (done()) break;
      PaintDirty();
      Flush();
      // Events come in only when the connection is read: where the wait found it readable, or
      // while requests went out (a round trip, a flush). A wake that sent nothing left none.
      queued = NextRequest(display) != asked && XEventsQueued(display, QueuedAlready) > 0;
      if (queued) {
        readable = false;
        continue;
      }
      waiter.Watch(ConnectionNumber(display), POLLIN);
      waiter.Watch(clock.ChangeFd(), POLLIN);
      waiter.Wait(TimeoutMs());
      readable = waiter.Ready(ConnectionNumber(display)) != 0;
      if (waiter.Ready(clock.ChangeFd()) != 0) clock.ZoneMayHaveChanged();
    }
  }

  // Sends what was asked of the server, if anything: a flush with nothing to send would
  // still read the connection, on every idle wake. NextRequest reads the display's request
  // counter; XNextRequest would lock and unlock the display for it, on every wake.
  void Flush() {
    if (NextRequest(display) == flushedBefore) return;
    XFlush(display);
    flushedBefore = NextRequest(display);
  }

  int TimeoutMs() const {
    const auto next = timers.NextFire();
    if (!next) return -1;
    const Micros wait = *next - (MonotonicMicros() - start);
    if (wait <= 0) return 0;
    return static_cast<int>(std::min<Micros>((wait + 999) / 1000, INT_MAX));
  }

  template <class Done>
  void FireTimers(const Done& done) {
    const auto next = timers.NextFire();
    const Micros now = MonotonicMicros() - start;
    if (!next || *next > now) return;
    // Late or not, a tick fires each due timer once, as Windows coalesces WM_TIMER.
    const Micros tick = now / TickTimers::kTick * TickTimers::kTick;
    for (auto id = timers.TakeNextDue(tick); id; id = done() ? std::nullopt : timers.TakeNextDue(tick, *id)) {
      if (events) events->TimerFired(*id);
    }
  }

  void PaintDirty();
  void Paint(WindowId id, Window& window, const TRect& area);
  void Dispatch(XEvent& event);
  void DispatchToBox(const XEvent& event);
};

namespace {

// Draws in client coordinates straight onto the window, clipped to the area painted. What a
// paint sends is little: the window's own colour is filled by the server (XClearArea), text
// over a colour just filled is copied from glyph cells, and only the characters whose ink
// reaches into the area are drawn. Text over what the canvas cannot tell is composited by Xft,
// the clip sent only when it differs from the one the window's drawable already has. A
// paint's requests reach the server together, so a compositor or the screen sees the area
// cleared and drawn at once.
class XftCanvas final : public Canvas {
 public:
  XftCanvas(X11Platform::State& state, Window& window) : state_(state), window_(window) {}

  XftCanvas(const XftCanvas&) = delete;
  XftCanvas& operator=(const XftCanvas&) = delete;
  ~XftCanvas() override { Clear(); }

  void FillRect(const TRect& rect, TColor color) override {
    // A control filling what the form has just filled with the same colour changes nothing.
    if (color == plain_.Color && Intersection(rect, plain_.Area) == rect) return;
    Clear();
    plain_ = {rect, color};
    if (color == window_.Background) {
      // Cleared when the next drawing comes, less the glyph cells that cover it.
      clearing_ = rect;
      return;
    }
    ClipTo(rect);
    XftDrawRect(window_.Draw, &state_.Colour(color), rect.Left, rect.Top, static_cast<unsigned>(rect.Width),
                static_cast<unsigned>(rect.Height));
  }

  void DrawString(FontId id, int x, int y, std::string_view text, TColor color, const TRect& clip) override {
    const auto it = state_.fonts.find(id);
    if (it == state_.fonts.end()) return;
    Face& face = it->second;
    X11Font& font = *face.Font;
    std::size_t first = text.size(), last = 0;
    int origin = x, firstOrigin = x, lastEnd = x;
    bool cells = Intersection(clip, plain_.Area) == clip;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      const XGlyphInfo& ink = font.Glyph(c);
      cells = cells && font.InkInCell(c);
      const int left = origin - ink.x;
      if (left < clip.Right() && left + ink.width > clip.Left) {
        if (first == text.size()) {
          first = i;
          firstOrigin = origin;
        }
        last = i;
        lastEnd = origin + ink.xOff;
      }
      origin += ink.xOff;
    }
    const TColor paper = plain_.Color;
    plain_ = {};
    if (first == text.size()) return;
    if (cells) {
      const TRect covered = Intersection({firstOrigin, y, lastEnd - firstOrigin, font.LineHeight()}, clip);
      Clear(Intersection(covered, clearing_));
      CopyCells(face, text.substr(first, last - first + 1), firstOrigin, y, color, paper, clip);
    } else {
      Clear();
      ClipTo(clip);
      font.Draw(window_.Draw, state_.Colour(color), firstOrigin, y, text.substr(first, last - first + 1), clip);
    }
  }

 private:
  // Over one colour, with every glyph's ink inside its cell, the cells make the same picture
  // as the glyphs drawn over that colour.
  void CopyCells(Face& face, std::string_view text, int x, int y, TColor ink, TColor paper, const TRect& clip) {
    for (const unsigned char c : text) {
      const int advance = face.Font->Glyph(c).xOff;
      const TRect cell = Intersection({x, y, advance, face.Font->LineHeight()}, clip);
      if (!cell.IsEmpty()) {
        XCopyArea(state_.display, state_.Cell(face, c, ink, paper), window_.Id, state_.copier, cell.Left - x,
                  cell.Top - y, static_cast<unsigned>(cell.Width), static_cast<unsigned>(cell.Height), cell.Left,
                  cell.Top);
      }
      x += advance;
    }
  }

  // Sends the clear pending, less what the glyph cells about to be copied cover: the server
  // then fills each pixel once.
  void Clear(const TRect& covered = {}) {
    if (clearing_.IsEmpty()) return;
    const std::vector<TRect> holes = covered.IsEmpty() ? std::vector<TRect>{} : std::vector<TRect>{covered};
    for (const TRect& r : Complement(std::exchange(clearing_, {}), holes)) {
      XClearArea(state_.display, window_.Id, r.Left, r.Top, static_cast<unsigned>(r.Width),
                 static_cast<unsigned>(r.Height), False);
    }
  }

  void ClipTo(const TRect& clip) {
    if (clip == window_.Clip) return;
    XRectangle r{static_cast<short>(clip.Left), static_cast<short>(clip.Top), static_cast<unsigned short>(clip.Width),
                 static_cast<unsigned short>(clip.Height)};
    XftDrawSetClipRectangles(window_.Draw, 0, 0, &r, 1);
    window_.Clip = clip;
  }

  // What was filled last, with nothing drawn over it since.
  struct Plain {
    TRect Area;
    TColor Color = 0;
  };

  X11Platform::State& state_;
  Window& window_;
  Plain plain_;
  TRect clearing_;  // the window's colour filled, not yet sent
};

TShiftState PointerShift(unsigned int state) {
  TShiftState shift;
  if (state & ShiftMask) shift = shift | ssShift;
  if (state & ControlMask) shift = shift | ssCtrl;
  if (state & Mod1Mask) shift = shift | ssAlt;
  if (state & Button1Mask) shift = shift | ssLeft;
  if (state & Button2Mask) shift = shift | ssMiddle;
  if (state & Button3Mask) shift = shift | ssRight;
  return shift;
}

}  // namespace

void X11Platform::State::PaintDirty() {
  for (auto& [id, window] : windows) {
    if (!window.Visible || window.Dirty.empty()) continue;
    const std::vector<TRect> areas = std::move(window.Dirty);
    window.Dirty.clear();
    for (const TRect& area : areas) Paint(id, window, area);
  }
}

void X11Platform::State::Paint(WindowId id, Window& window, const TRect& area) {
  XftCanvas canvas(*this, window);
  if (events) events->Paint(id, canvas, area);
}

void X11Platform::State::DispatchToBox(const XEvent& event) {
  switch (event.type) {
    case Expose:
      if (event.xexpose.count == 0) box->Paint();
      break;
    case MapNotify:
      XSetInputFocus(display, box->Id(), RevertToPointerRoot, CurrentTime);
      break;
    case KeyPress:
      if (box->Key(XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0))) box.reset();
      break;
    case ButtonRelease:
      if (box->Release(event.xbutton.x, event.xbutton.y)) box.reset();
      break;
    default:
      break;
  }
}

void X11Platform::State::Dispatch(XEvent& event) {
  if (event.type == SelectionRequest) {
    guard->Refuse(event.xselectionrequest);
    return;
  }
  if (event.xany.window == root()) {
    foreground->RootEvent(event, MonotonicMicros());
    return;
  }
  // Ours, the box's, or the window the foreground follows under a grab: none other is watched.
  if (event.type == FocusIn || event.type == FocusOut) {
    foreground->FocusEvent(event.xfocus, MonotonicMicros());
    return;
  }
  if (box && event.xany.window == box->Id()) {
    DispatchToBox(event);
    return;
  }
  const WindowId id = IdOf(event.xany.window);
  Window* window = Find(id);
  if (!window || !events) return;
  switch (event.type) {
    case Expose:
      AddDirty(window->Dirty, {event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height},
               {0, 0, window->Bounds.Width, window->Bounds.Height});
      break;
    case MapNotify:
      if (id == active) Focus(id);
      break;
    case KeyPress: {
      char text[8];
      KeySym keysym = NoSymbol;
      const int length = XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
      const X11Key key = TranslateKey(keysym, event.xkey.state, text, length);
      events->KeyDown(id, key.VirtualKey, key.Shift);
      if (key.Char && Find(id)) events->KeyChar(id, *key.Char);
      break;
    }
    case EnterNotify:
      // Where the pointer is first seen over the window, at its map or later, is its first
      // move, as on the other systems; moves inside it follow as MotionNotify.
      events->MouseMove(id, event.xcrossing.x, event.xcrossing.y, PointerShift(event.xcrossing.state));
      break;
    case MotionNotify: {
      // Only the latest position matters; older queued moves are dropped.
      while (XCheckTypedWindowEvent(display, window->Id, MotionNotify, &event)) {
      }
      events->MouseMove(id, event.xmotion.x, event.xmotion.y, PointerShift(event.xmotion.state));
      break;
    }
    case ButtonPress:
    case ButtonRelease: {
      const unsigned b = event.xbutton.button;
      if (b < Button1 || b > Button3) break;  // wheel steps are not presses
      const TMouseButton button = b == Button1 ? TMouseButton::mbLeft
                                  : b == Button2 ? TMouseButton::mbMiddle
                                                 : TMouseButton::mbRight;
      TShiftState shift = PointerShift(event.xbutton.state);
      if (event.type == ButtonRelease) {
        events->MouseUp(id, button, event.xbutton.x, event.xbutton.y, shift);
        break;
      }
      // X grabs the pointer for the window from press to release: mouse capture comes free.
      if (doubleClicks.Press(id, button, event.xbutton.x_root, event.xbutton.y_root,
                             Micros{static_cast<long long>(event.xbutton.time)} * 1000)) {
        shift = shift | ssDouble;
      }
      events->MouseDown(id, button, event.xbutton.x, event.xbutton.y, shift);
      break;
    }
    default:
      break;
  }
}

X11Platform::X11Platform() : state_(std::make_unique<State>()) {
  State& s = *state_;
  if (!s.display) return;
  XSetIOErrorHandler(ServerGone);
  XSetErrorHandler(IgnoreError);
  s.opacity = XInternAtom(s.display, "_NET_WM_WINDOW_OPACITY", False);
  s.wmState = XInternAtom(s.display, "_NET_WM_STATE", False);
  s.wmStateAbove = XInternAtom(s.display, "_NET_WM_STATE_ABOVE", False);
  // The hidden pointer is a cursor with nothing in it, shown only over our windows.
  const char empty = 0;
  const Pixmap nothing = XCreateBitmapFromData(s.display, s.root(), &empty, 1, 1);
  XColor black{};
  s.blank = XCreatePixmapCursor(s.display, nothing, nothing, &black, &black, 0, 0);
  XFreePixmap(s.display, nothing);
  s.arrow = XCreateFontCursor(s.display, XC_left_ptr);
  XGCValues copying{};
  copying.graphics_exposures = False;  // a cell is never covered: no NoExpose for each copy
  s.copier = XCreateGC(s.display, s.root(), GCGraphicsExposures, &copying);
  s.monitors = std::make_unique<X11Monitors>(s.display);
  s.dpi = DeskDpi(s.display, s.screen);
  s.guard = std::make_unique<X11Guard>(s.display);
  s.foreground = std::make_unique<X11Foreground>(
      s.display, [&s] { return s.Mapped(); }, [&s] { return s.KeyboardWindow(); },
      [&s] {
        if (s.events && s.active) s.events->Displaced(s.active);
      });
}

X11Platform::~X11Platform() {
  State& s = *state_;
  if (!s.display) return;
  s.box.reset();
  for (const auto& [id, w] : s.windows) {
    XftDrawDestroy(w.Draw);
    XDestroyWindow(s.display, w.Id);
  }
  s.guard.reset();
  for (const auto& [id, face] : s.fonts) face.FreeCells(s.display);
  s.fonts.clear();
  XFreeGC(s.display, s.copier);
  for (auto& [c, colour] : s.colours) XftColorFree(s.display, s.visual(), s.colormap(), &colour);
  XFreeCursor(s.display, s.blank);
  XFreeCursor(s.display, s.arrow);
  XCloseDisplay(s.display);
}

std::string X11Platform::Problem() const {
  if (state_->display) return {};
  const std::string name = XDisplayName(nullptr);
  return name.empty() ? "cannot open the X display: DISPLAY is not set" : "cannot open the X display \"" + name + "\"";
}

void X11Platform::SetEventSink(PlatformEvents* sink) { state_->events = sink; }

WindowId X11Platform::OpenWindow(const WindowParams& params) {
  State& s = *state_;
  XSetWindowAttributes attributes{};
  // A blanker sits above everything, as screen lockers do: no window manager places it.
  attributes.override_redirect = params.Borderless ? True : False;
  attributes.background_pixel = s.Colour(params.Color).pixel;
  attributes.cursor = s.CursorFor(params.Cursor);
  attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          EnterWindowMask | StructureNotifyMask | FocusChangeMask;
  const TRect& b = params.Bounds;
  const ::Window xid = XCreateWindow(s.display, s.root(), b.Left, b.Top, static_cast<unsigned>(std::max(b.Width, 1)),
                                     static_cast<unsigned>(std::max(b.Height, 1)), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel | CWCursor | CWEventMask,
                                     &attributes);
  SetTitle(s.display, xid, params.Caption);
  SetVelumoClass(s.display, xid);
  s.SetOpacity(xid, params.Layered, params.Alpha);  // in force before the window first shows
  s.SetAbove(xid, params.StayOnTop, false);
  const WindowId id = s.nextWindow++;
  s.windows[id] = {xid, b, true, {{0, 0, b.Width, b.Height}}, params.Color,
                   XftDrawCreate(s.display, xid, s.visual(), s.colormap()), {}};
  s.active = id;  // it takes the keyboard once mapped
  XMapRaised(s.display, xid);
  return id;
}

void X11Platform::DestroyWindow(WindowId window) {
  State& s = *state_;
  if (Window* w = s.Find(window)) {
    XftDrawDestroy(w->Draw);
    XDestroyWindow(s.display, w->Id);
    s.windows.erase(window);
    if (s.active == window) s.FocusTopmost();
  }
}

void X11Platform::SetWindowVisible(WindowId window, bool visible) {
  State& s = *state_;
  Window* w = s.Find(window);
  if (!w || w->Visible == visible) return;
  w->Visible = visible;
  if (visible) {
    XMapRaised(s.display, w->Id);
    s.active = window;
  } else {
    XUnmapWindow(s.display, w->Id);
    w->Dirty.clear();
    if (s.active == window) s.FocusTopmost();
  }
}

void X11Platform::SetWindowBounds(WindowId window, const TRect& bounds) {
  State& s = *state_;
  Window* w = s.Find(window);
  if (!w) return;
  const bool resized = bounds.Width != w->Bounds.Width || bounds.Height != w->Bounds.Height;
  w->Bounds = bounds;
  XMoveResizeWindow(s.display, w->Id, bounds.Left, bounds.Top, static_cast<unsigned>(std::max(bounds.Width, 1)),
                    static_cast<unsigned>(std::max(bounds.Height, 1)));
  if (resized) w->Dirty.assign(1, {0, 0, bounds.Width, bounds.Height});
}

void X11Platform::SetWindowCaption(WindowId window, std::string_view caption) {
  if (Window* w = state_->Find(window)) SetTitle(state_->display, w->Id, caption);
}

void X11Platform::SetWindowColor(WindowId window, TColor color) {
  if (Window* w = state_->Find(window)) {
    w->Background = color;
    XSetWindowBackground(state_->display, w->Id, state_->Colour(color).pixel);
  }
}

void X11Platform::SetWindowBorderless(WindowId window, bool borderless) {
  State& s = *state_;
  Window* w = s.Find(window);
  if (!w) return;
  // Borderless windows are override-redirect, which X reads when a window is mapped: map it
  // again for the change to show.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = borderless ? True : False;
  XChangeWindowAttributes(s.display, w->Id, CWOverrideRedirect, &attributes);
  if (w->Visible) {
    XUnmapWindow(s.display, w->Id);
    XMapRaised(s.display, w->Id);
  }
}

void X11Platform::SetWindowStayOnTop(WindowId window, bool stayOnTop) {
  State& s = *state_;
  if (Window* w = s.Find(window)) {
    s.SetAbove(w->Id, stayOnTop, w->Visible);
    if (stayOnTop) XRaiseWindow(s.display, w->Id);
  }
}

void X11Platform::SetWindowAlpha(WindowId window, bool layered, BYTE alpha) {
  if (Window* w = state_->Find(window)) state_->SetOpacity(w->Id, layered, alpha);
}

void X11Platform::SetWindowCursor(WindowId window, TCursor cursor) {
  if (Window* w = state_->Find(window)) XDefineCursor(state_->display, w->Id, state_->CursorFor(cursor));
}

void X11Platform::InvalidateRect(WindowId window, const TRect& rect) {
  if (Window* w = state_->Find(window); w && w->Visible) AddDirty(w->Dirty, rect, {0, 0, w->Bounds.Width, w->Bounds.Height});
}

int X11Platform::DefaultTextHeight() {
  // The designs were made where the default font is 13 pixels high, at 96 dots per inch.
  return static_cast<int>(std::lround(13 * state_->dpi / 96));
}

FontId X11Platform::OpenFont(const FontSpec& face) {
  State& s = *state_;
  // A negative height is the character height, which is what a pixel size means to fontconfig.
  const FontId id = s.nextFont++;
  if (auto font = X11Font::Open(s.display, face.Name, std::abs(face.Height), face.Bold)) s.fonts[id].Font = std::move(font);
  return id;
}

void X11Platform::CloseFont(FontId font) {
  State& s = *state_;
  if (auto it = s.fonts.find(font); it != s.fonts.end()) {
    it->second.FreeCells(s.display);
    s.fonts.erase(it);
  }
}

TextExtent X11Platform::MeasureText(FontId font, std::string_view text) {
  State& s = *state_;
  const auto it = s.fonts.find(font);
  if (it == s.fonts.end()) return {};
  // The glyphs' advances give every prefix's width too.
  X11Font& face = *it->second.Font;
  TextExtent extent{0, face.LineHeight(), {}, {}};
  extent.Ends.reserve(text.size());
  extent.InkStarts.reserve(text.size());
  for (const unsigned char c : text) {
    const XGlyphInfo& info = face.Glyph(c);
    extent.InkStarts.push_back(extent.Width - info.x);
    extent.Width += info.xOff;
    extent.Ends.push_back(extent.Width);
  }
  return extent;
}

void X11Platform::StartTimer(TimerId timer, unsigned intervalMs) {
  state_->timers.Start(timer, intervalMs, MonotonicMicros() - state_->start);
}

void X11Platform::StopTimer(TimerId timer) { state_->timers.Stop(timer); }

void X11Platform::RunLoop() {
  state_->Pump([this] { return state_->quit; });
}

void X11Platform::QuitLoop() { state_->quit = true; }

void X11Platform::ShowMessageBox(std::string_view text, std::string_view caption) {
  State& s = *state_;
  if (s.quit) return;
  s.box = std::make_unique<X11MessageBox>(s.display, s.monitors->Rect(0), std::string(text), std::string(caption));
  s.Pump([&s] { return !s.box || s.quit; });
  s.box.reset();
  s.Focus(s.active);
}

std::vector<MonitorId> X11Platform::Monitors() { return MonitorIds(state_->monitors->Count()); }

TRect X11Platform::MonitorRect(MonitorId monitor) { return state_->monitors->Rect(monitor); }

int X11Platform::MonitorDpi(MonitorId) { return static_cast<int>(std::lround(state_->dpi)); }

NamedMutex X11Platform::CreateNamedMutex(std::string_view name, bool) { return state_->guard->Create(name); }

bool X11Platform::CloseHandle(THandle handle) { return state_->guard->Close(handle); }

LocalTime X11Platform::Now() { return state_->clock.Now(); }

std::string X11Platform::ExecutablePath() { return RunningExecutable(); }

}  // namespace forms
