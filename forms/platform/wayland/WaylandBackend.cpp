#include "WaylandBackend.h"

#include <malloc.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>

#include <DoubleClicks.h>
#include <ExecutablePath.h>
#include <FdWaiter.h>
#include <LocalClock.h>
#include <MonitorIds.h>
#include <TickTimers.h>

#include "BoundedRoundtrip.h"
#include "KeyboardKeeper.h"
#include "Outbox.h"
#include "ShellSurface.h"
#include "WaylandFonts.h"
#include "WaylandGuard.h"
#include "WaylandInput.h"
#include "WaylandMessageBox.h"
#include "WaylandOutputs.h"
#include "WaylandWindow.h"
#include "viewporter-client.h"
#include "wlr-layer-shell-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace forms {

namespace {

using Micros = TickTimers::Micros;

Micros MonotonicMicros() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return Micros{t.tv_sec} * 1'000'000 + t.tv_nsec / 1000;
}

// The compositor went away, or ended the connection over an error: there is nothing left to
// show, and the kernel frees the guard's name, so end at once, as the program ends every
// time, with 0.
[[noreturn]] void CompositorGone() { _exit(0); }

// The path of the compositor's socket, which names the desk, as the connection has it; empty
// for a connection handed over ready-made (WAYLAND_SOCKET).
std::string DisplayPath(wl_display* display) {
  sockaddr_un address{};
  socklen_t length = sizeof address;
  if (getpeername(wl_display_get_fd(display), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      length <= offsetof(sockaddr_un, sun_path) || address.sun_path[0] == '\0') {
    return {};
  }
  return std::string(address.sun_path, strnlen(address.sun_path, sizeof address.sun_path));
}

// How far from a window's edge the pointer must have been for its leaving to be no move to
// another monitor.
constexpr int kEdge = 2;

// How long a compositor with session locks may take to show a window it maps, before the
// window is taken to be under a lock.
constexpr Micros kSeenWithin = 2'000'000;

// How long the compositor may take to answer at the start, before the program tries X11.
constexpr int kAnswerMs = 2000;

// The socket $WAYLAND_DISPLAY names, as libwayland finds it, for a message.
std::string NamedSocket() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!name || !*name) name = "wayland-0";
  if (*name == '/' || !runtime) return name;
  return std::string(runtime) + "/" + name;
}

void Ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener{Ping};

struct Window {
  std::unique_ptr<WaylandWindow> Native;
  bool Visible = true;
};

}  // namespace

struct WaylandBackend::State final : WaylandInput::Events {
  wl_display* display = wl_display_connect(nullptr);
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_subcompositor* subcompositor = nullptr;
  wl_shm* shm = nullptr;
  wp_viewporter* viewporter = nullptr;
  xdg_wm_base* wmBase = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;
  zxdg_output_manager_v1* xdgOutputs = nullptr;
  wl_seat* seat = nullptr;
  std::unique_ptr<WaylandOutputs> outputs = std::make_unique<WaylandOutputs>();
  std::unique_ptr<WaylandInput> input;
  WaylandFonts fonts;
  Stamps stamps;  // of the update under way

  PlatformEvents* events = nullptr;
  bool quit = false;
  std::map<WindowId, Window> windows;
  WindowId nextWindow = 1;
  std::unique_ptr<WaylandMessageBox> box;
  KeyboardKeeper keeper;
  // Whether the compositor hands an overlay's exclusive keyboard to other windows, so that it
  // is to be asked for again: KWin, alone of the desks that have the layer shell, takes
  // "exclusive" for "on demand". Elsewhere an overlay loses the keyboard only to what is above
  // it, a lock screen above all, and asking for it again could take it from the lock screen
  // (sway 1.10 gives it back to the clock while swaylock locks).
  bool keyboardAskedBack = false;
  bool sessionLocks = false;  // the desk has ext-session-lock-v1 (ShellSurface.h)
  bool unseen = false;        // a window was never seen: it has given way
  WindowId pointerTakenFrom = 0;  // the window the pointer left from inside, in this dispatch
  // When to take the pointer anew, for its place on a window that has come to its place since
  // the compositor last said where it was.
  std::optional<Micros> renewPointerAt;

  TickTimers timers;
  Micros start = MonotonicMicros();
  DoubleClicks doubleClicks;
  std::unique_ptr<WaylandGuard> guard;
  LocalClock clock;
  bool sent = false;     // requests made since the last flush
  bool blocked = false;  // the socket was full at the last flush
  FdWaiter waiter;
  Outbox outbox{display};

  SurfaceMakers Makers() {
    return {{compositor, wmBase, layerShell, sessionLocks}, subcompositor, shm, viewporter, &outbox};
  }

  Window* Find(WindowId id) {
    auto it = windows.find(id);
    return it == windows.end() ? nullptr : &it->second;
  }
  WindowId IdOf(const wl_surface* surface) const {
    if (!surface) return 0;
    for (const auto& [id, w] : windows) {
      if (w.Native->Surface() == surface) return id;
    }
    return 0;
  }
  bool IsBox(const wl_surface* surface) const { return box && surface && box->Surface() == surface; }

  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
  static void GlobalRemove(void* data, wl_registry*, uint32_t name) {
    static_cast<State*>(data)->outputs->Remove(name);
  }

  // The input the seat reports, for the clock's windows or the box.
  int SurfaceScale(const wl_surface* surface) const override {
    if (IsBox(surface)) return outputs->ScaleOf(outputs->At(0));
    const auto it = windows.find(IdOf(surface));
    return it == windows.end() ? kScaleUnit : outputs->ScaleOf(it->second.Native->Output());
  }
  void PointerEntered(wl_surface* surface, int x, int y, TShiftState shift) override {
    if (IsBox(surface)) {
      input->ShowPointer(true);
      return;
    }
    const WindowId id = IdOf(surface);
    if (!id) return;
    input->ShowPointer(windows[id].Native->Cursor() != crNone);
    // The pointer seen over a window for the first time is a move to where it is.
    if (Placed(id) && events) events->MouseMove(id, x, y, shift);
  }
  void PointerMoved(wl_surface* surface, int x, int y, TShiftState shift) override {
    if (const WindowId id = IdOf(surface); id && Placed(id) && events) events->MouseMove(id, x, y, shift);
  }
  // Whether the window is in its place, so that the pointer's place on it is its own; when not
  // yet, the pointer is taken anew once it is, and the compositor says again where it is then.
  bool Placed(WindowId id) {
    const std::optional<Micros> at = windows[id].Native->PlacedAt();
    if (at && *at <= MonotonicMicros()) return true;
    if (at && (!renewPointerAt || *at > *renewPointerAt)) renewPointerAt = at;
    return false;
  }
  void RenewPointerWhenDue() {
    if (!renewPointerAt || *renewPointerAt > MonotonicMicros()) return;
    renewPointerAt.reset();
    if (IdOf(input->PointerSurface())) {
      input->RenewPointer();
      sent = true;
    }
  }
  void PointerLeft(wl_surface* surface, int x, int y) override {
    const WindowId id = IdOf(surface);
    const Window* w = Find(id);
    // A pointer that goes to another monitor leaves at an edge; one that leaves from inside
    // was taken by another program.
    const bool inside = w && x > kEdge && y > kEdge && x < w->Native->Bounds().Width - 1 - kEdge &&
                        y < w->Native->Bounds().Height - 1 - kEdge;
    pointerTakenFrom = inside ? id : 0;
  }
  void Button(wl_surface* surface, TMouseButton button, bool down, int x, int y, TShiftState shift,
              Micros time) override {
    if (IsBox(surface)) {
      if (!down && button == TMouseButton::mbLeft && box->Release(x, y)) box.reset();
      return;
    }
    const WindowId id = IdOf(surface);
    if (!id || !events) return;
    if (!down) {
      events->MouseUp(id, button, x, y, shift);
      return;
    }
    // The compositor keeps the pointer's events with the surface from press to release:
    // mouse capture comes free.
    const TRect& b = windows[id].Native->Bounds();
    if (doubleClicks.Press(id, button, b.Left + x, b.Top + y, time)) shift = shift | ssDouble;
    events->MouseDown(id, button, x, y, shift);
  }
  void Key(wl_surface* surface, unsigned long keysym, const X11Key& key) override {
    // While the box is up, the keys are its own, whichever of our surfaces has the keyboard.
    if (box) {
      if (box->Key(keysym)) box.reset();
      return;
    }
    const WindowId id = IdOf(surface);
    if (!id || !events) return;
    events->KeyDown(id, key.VirtualKey, key.Shift);
    if (key.Char && Find(id)) events->KeyChar(id, *key.Char);
  }

  // What the events just read changed: buffers given back are freed, a window whose output
  // went is taken down (its id stays valid), a close asked for is passed on, a box the
  // compositor closed is done.
  void AfterEvents() {
    for (auto& [id, w] : windows) {
      ShellSurface* shell = w.Native->Shell();
      if (!shell) continue;
      w.Native->DropSpares();
      if (shell->Closed()) {
        w.Native->Hide();
      } else if (shell->TakeCloseRequest() && events) {
        events->CloseRequested(id);
        break;  // the handler may have destroyed windows
      }
    }
    if (box && box->Closing()) box.reset();
  }

  // A window shown on an output draws at the output's scale.
  void ShowOn(Window& w, wl_output* output) { w.Native->Show(output, outputs->ScaleOf(output)); }

  // The surface to ask for the keyboard back: the window's that had it, or, when its output
  // went and took its surface, another showing window's.
  ShellSurface* Asking(WindowId holder) {
    if (Window* w = Find(holder); w && w->Native->Shell()) return w->Native->Shell();
    for (auto& [id, w] : windows) {
      if (w.Native->Shell()) return w.Native->Shell();
    }
    return nullptr;
  }

  // Where the keyboard is once the leaves and enters read so far are handled: with another
  // program's surface, it is taken back or the window gives way (KeyboardKeeper).
  void KeepKeyboard() {
    wl_surface* focus = input->KeyboardSurface();
    ShellSurface* asking = Asking(keeper.Holder());
    const bool canAsk = keyboardAskedBack && asking && asking->CanAskForKeyboard();
    const KeyboardKeeper::Step step =
        keeper.Settle({IdOf(focus), IsBox(focus)}, box != nullptr, canAsk, MonotonicMicros());
    if (step.TakeBack) {
      asking->AskForKeyboard();
      sent = true;
    }
    if (step.GiveWay && events) events->Displaced(step.GiveWay);
  }

  // Where the pointer is once the leaves and enters read so far are handled: taken from where
  // it rested over a window to another program's surface, or to none at all, the window gives
  // way (the box, which is ours, may take it).
  void KeepPointer() {
    const WindowId from = std::exchange(pointerTakenFrom, 0);
    const wl_surface* now = input->PointerSurface();
    if (!from || box || IdOf(now) || IsBox(now)) return;
    if (const KeyboardKeeper::Step step = keeper.TakenOver(from); step.GiveWay && events) {
      events->Displaced(step.GiveWay);
    }
  }

  // A window that waits to be seen and is not, a while after it mapped, is under a session
  // lock that was there before it: it gives way, never having had the keyboard.
  void KeepSeen() {
    const Micros now = MonotonicMicros();
    for (auto& [id, w] : windows) {
      const ShellSurface* shell = w.Native->Shell();
      const std::optional<Micros> mapped = w.Native->PlacedAt();
      if (!shell || !shell->WaitsToBeSeen() || shell->Seen() || !mapped || now < *mapped + kSeenWithin) continue;
      unseen = true;
      if (const KeyboardKeeper::Step step = keeper.TakenOver(id); step.GiveWay && events) events->Displaced(id);
      return;
    }
  }
  std::optional<Micros> SeenDue() const {
    std::optional<Micros> due;
    if (unseen) return due;
    for (const auto& [id, w] : windows) {
      const ShellSurface* shell = w.Native->Shell();
      const std::optional<Micros> mapped = w.Native->PlacedAt();
      if (!shell || !shell->WaitsToBeSeen() || shell->Seen() || !mapped) continue;
      if (!due || *mapped + kSeenWithin < *due) due = *mapped + kSeenWithin;
    }
    return due;
  }

  // Runs events, timers and paints until done() holds, sleeping in between. The
  // socket is read only when the wait says there is something to read, and flushed only when
  // something was asked of the compositor, so a timer tick that draws nothing costs no call
  // to it.
  template <class Done>
  void Pump(const Done& done) {
    while (!done()) {
      const int dispatched = wl_display_dispatch_pending(display);
      if (dispatched < 0) CompositorGone();
      if (dispatched > 0) {
        sent = true;  // handlers answer some events (a configure, a ping)
        AfterEvents();
      }
      // The pointer first: taken from over a window with the keyboard, by a lock screen that
      // covers the desk, the window gives way and asks for neither.
      if (input) {
        KeepPointer();
        KeepKeyboard();
        KeepSeen();
        RenewPointerWhenDue();
      }
      if (done()) break;
      FireTimers(done);
      if (done()) break;
      if (input) input->Repeat(MonotonicMicros());
      if (done()) break;
      LetGoWhenShown();
      // While the socket is full, the paints wait for it to drain: their requests would
      // only pile up behind it.
      if (!blocked) Update();
      if (sent) Flush();
      // Events queued since the dispatch (none, unless a handler read the socket) are
      // dispatched before sleeping.
      if (wl_display_prepare_read(display) != 0) continue;
      const int socket = wl_display_get_fd(display);
      waiter.Watch(socket, static_cast<short>(POLLIN | (blocked ? POLLOUT : 0)));
      waiter.Watch(clock.ChangeFd(), POLLIN);
      waiter.Wait(TimeoutMs());
      const short got = waiter.Ready(socket);
      if (got & POLLIN) {
        if (wl_display_read_events(display) < 0) CompositorGone();
      } else {
        wl_display_cancel_read(display);
        if (got & (POLLERR | POLLHUP)) CompositorGone();
      }
      if (got & POLLOUT) Flush();
      if (waiter.Ready(clock.ChangeFd()) != 0) clock.ZoneMayHaveChanged();
    }
  }

  // The window under the pointer commits last (WaylandWindow::Held).
  void Update() {
    const WindowId last = input ? IdOf(input->PointerSurface()) : 0;
    for (auto& [id, w] : windows) {
      if (id != last) Update(id, w);
    }
    if (Window* w = Find(last)) Update(last, *w);
    stamps.Clear();
    if (box) sent = box->Update() || sent;
    // The fonts the paints needed are open: fontconfig's lists go, and with them the heap
    // goes back to the system. Fonts are opened at the first paints, then seldom.
    if (fonts.ForgetLookups()) malloc_trim(0);
  }
  void Update(WindowId id, Window& w) {
    if (!w.Visible) return;
    sent = w.Native->Update([this, id](Canvas& canvas, const TRect& area) {
      if (events) events->Paint(id, canvas, area);
    }) || sent;
  }

  // The toplevels held after their map go together, once each has been shown.
  void LetGoWhenShown() {
    std::optional<Micros> now;
    for (const auto& [id, w] : windows) {
      if (!w.Native->Held()) continue;
      if (!now) now = MonotonicMicros();
      if (!w.Native->MayGo(*now)) return;
    }
    if (!now) return;
    for (auto& [id, w] : windows) w.Native->LetGo();
  }
  // When the last of them may go, shown or not.
  std::optional<Micros> HeldUntil() const {
    std::optional<Micros> due;
    for (const auto& [id, w] : windows) {
      if (w.Native->Held() && (!due || w.Native->HeldUntil() > *due)) due = w.Native->HeldUntil();
    }
    return due;
  }

  void Flush() {
    if (wl_display_flush(display) < 0) {
      if (errno != EAGAIN) CompositorGone();
      blocked = true;
      return;
    }
    blocked = false;
    sent = false;
    outbox.Emptied();
  }

  int TimeoutMs() const {
    std::optional<Micros> next = timers.NextFire();
    if (next) *next += start;
    for (const auto& due :
         {input ? input->NextRepeat() : std::nullopt, keeper.Due(), renewPointerAt, SeenDue(), HeldUntil()}) {
      if (due && (!next || *due < *next)) next = due;
    }
    if (!next) return -1;
    const Micros wait = *next - MonotonicMicros();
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
};

void WaylandBackend::State::Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                                    uint32_t version) {
  auto* s = static_cast<State*>(data);
  const auto bind = [&](const wl_interface* type, uint32_t highest) {
    return wl_registry_bind(registry, name, type, std::min(version, highest));
  };
  const std::string_view what = interface;
  if (what == wl_compositor_interface.name && version >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
    s->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (what == wl_subcompositor_interface.name) {
    s->subcompositor = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
  } else if (what == wl_shm_interface.name) {
    s->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (what == "ext_session_lock_manager_v1") {
    s->sessionLocks = true;  // nothing to bind: the lock is the locker's
  } else if (what == "org_kde_plasma_shell") {
    s->keyboardAskedBack = true;  // KWin's: nothing to bind
  } else if (what == "wp_fractional_scale_manager_v1") {
    s->outputs->DrawFractions();  // nothing to bind: the outputs' modes and logical sizes tell the scales
  } else if (what == wp_viewporter_interface.name) {
    s->viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
  } else if (what == xdg_wm_base_interface.name) {
    s->wmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(s->wmBase, &kWmBaseListener, s);
  } else if (what == zwlr_layer_shell_v1_interface.name) {
    s->layerShell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
  } else if (what == zxdg_output_manager_v1_interface.name) {
    s->xdgOutputs = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
  } else if (what == wl_seat_interface.name && !s->seat && version >= WL_SEAT_RELEASE_SINCE_VERSION) {
    s->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, WL_SEAT_RELEASE_SINCE_VERSION));
  } else if (what == wl_output_interface.name) {
    s->outputs->Add(registry, name, version);
  }
}

WaylandBackend::WaylandBackend() : state_(std::make_unique<State>()) {
  State& s = *state_;
  if (!s.display) {
    problem_ = "cannot connect to the Wayland compositor at " + NamedSocket();
    return;
  }
  const std::string socket = DisplayPath(s.display);
  s.guard = std::make_unique<WaylandGuard>(socket);
  static const wl_registry_listener listener{State::Global, State::GlobalRemove};
  s.registry = wl_display_get_registry(s.display);
  wl_registry_add_listener(s.registry, &listener, &s);
  // The globals first, then what they tell of themselves: every output's place and size is
  // known before the program asks for the monitors.
  const auto silent = "the Wayland compositor at " + socket + " did not answer within " +
                      std::to_string(kAnswerMs / 1000) + " s";
  if (!RoundtripWithin(s.display, kAnswerMs)) {
    problem_ = silent;
    return;
  }
  if (s.xdgOutputs) s.outputs->UseXdgOutputs(s.xdgOutputs);
  if (s.seat && s.compositor && s.shm) s.input = std::make_unique<WaylandInput>(s.seat, s.compositor, s.shm, s);
  if (!RoundtripWithin(s.display, kAnswerMs)) {
    problem_ = silent;
    return;
  }
  std::string missing;
  for (const auto& [global, name] : {std::pair<const void*, const char*>{s.compositor, "wl_compositor"},
                                     {s.subcompositor, "wl_subcompositor"},
                                     {s.shm, "wl_shm"},
                                     {s.viewporter, "wp_viewporter"}}) {
    if (!global) missing += std::string(missing.empty() ? "" : ", ") + name;
  }
  if (!s.layerShell && !s.wmBase) missing += std::string(missing.empty() ? "" : ", ") + "a shell";
  if (!missing.empty()) {
    problem_ = "the Wayland compositor at " + socket + " offers no " + missing;
  } else if (s.outputs->Count() == 0) {
    problem_ = "the Wayland compositor at " + socket + " has no output to show on";
  }
}

WaylandBackend::~WaylandBackend() {
  State& s = *state_;
  if (!s.display) return;
  s.box.reset();
  s.windows.clear();
  s.input.reset();  // releases the seat
  s.outputs.reset();
  if (s.xdgOutputs) zxdg_output_manager_v1_destroy(s.xdgOutputs);
  if (s.layerShell) {
    if (zwlr_layer_shell_v1_get_version(s.layerShell) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION) {
      zwlr_layer_shell_v1_destroy(s.layerShell);
    } else {
      wl_proxy_destroy(reinterpret_cast<wl_proxy*>(s.layerShell));
    }
  }
  if (s.wmBase) xdg_wm_base_destroy(s.wmBase);
  if (s.viewporter) wp_viewporter_destroy(s.viewporter);
  if (s.shm) wl_shm_destroy(s.shm);
  if (s.subcompositor) wl_subcompositor_destroy(s.subcompositor);
  if (s.compositor) wl_compositor_destroy(s.compositor);
  if (s.registry) wl_registry_destroy(s.registry);
  wl_display_flush(s.display);
  wl_display_disconnect(s.display);
}


void WaylandBackend::SetEventSink(PlatformEvents* sink) { state_->events = sink; }

WindowId WaylandBackend::OpenWindow(const WindowParams& params) {
  State& s = *state_;
  const WindowId id = s.nextWindow++;
  Window& w = s.windows[id];
  w.Native = std::make_unique<WaylandWindow>(s.Makers(), s.fonts, s.stamps, params);
  s.ShowOn(w, s.outputs->For(params.Bounds));
  s.sent = true;
  return id;
}

void WaylandBackend::DestroyWindow(WindowId window) {
  state_->keeper.Forget(window);
  state_->windows.erase(window);
  state_->sent = true;
}

void WaylandBackend::SetWindowVisible(WindowId window, bool visible) {
  State& s = *state_;
  Window* w = s.Find(window);
  if (!w || w->Visible == visible) return;
  w->Visible = visible;
  if (visible) {
    s.ShowOn(*w, s.outputs->For(w->Native->Bounds()));
  } else {
    w->Native->Hide();
    s.keeper.Forget(window);
  }
  s.sent = true;
}

void WaylandBackend::SetWindowBounds(WindowId window, const TRect& bounds) {
  State& s = *state_;
  Window* w = s.Find(window);
  if (!w) return;
  w->Native->SetBounds(bounds);
  // A layer surface stays on the output it was made for: another output needs a new one.
  wl_output* output = s.outputs->For(bounds);
  if (w->Visible && output && output != w->Native->Output()) {
    s.ShowOn(*w, output);
    s.sent = true;
  }
}

void WaylandBackend::SetWindowCaption(WindowId window, std::string_view caption) {
  if (Window* w = state_->Find(window)) {
    w->Native->SetCaption(caption);
    state_->sent = true;
  }
}

void WaylandBackend::SetWindowColor(WindowId window, TColor color) {
  if (Window* w = state_->Find(window)) w->Native->SetColor(color);
}

// Every window is borderless and above the normal ones already: an overlay layer surface or
// a full-screen toplevel has no frame and no place among the normal windows to change.
void WaylandBackend::SetWindowBorderless(WindowId, bool) {}

void WaylandBackend::SetWindowStayOnTop(WindowId, bool) {}

void WaylandBackend::SetWindowAlpha(WindowId window, bool layered, BYTE alpha) {
  if (Window* w = state_->Find(window)) w->Native->SetAlpha(layered, alpha);
}

void WaylandBackend::SetWindowCursor(WindowId window, TCursor cursor) {
  State& s = *state_;
  Window* w = s.Find(window);
  if (!w) return;
  w->Native->SetCursor(cursor);
  if (s.input && w->Native->Surface() && s.input->PointerSurface() == w->Native->Surface()) {
    s.input->ShowPointer(cursor != crNone);
    s.sent = true;
  }
}

void WaylandBackend::InvalidateRect(WindowId window, const TRect& rect) {
  if (Window* w = state_->Find(window); w && w->Visible) w->Native->Invalidate(rect);
}

// A Wayland desk has no default font of its own, nor a resolution setting of X's kind: the
// designs are drawn at each output's scale exactly (at 150 %, 13 pixels of text are 19.5).
int WaylandBackend::DefaultTextHeight() { return 0; }

FontId WaylandBackend::OpenFont(const FontSpec& face) { return state_->fonts.Open(face); }

void WaylandBackend::CloseFont(FontId font) { state_->fonts.Close(font); }

TextExtent WaylandBackend::MeasureText(FontId font, std::string_view text) { return state_->fonts.Measure(font, text); }

void WaylandBackend::StartTimer(TimerId timer, unsigned intervalMs) {
  state_->timers.Start(timer, intervalMs, MonotonicMicros() - state_->start);
}

void WaylandBackend::StopTimer(TimerId timer) { state_->timers.Stop(timer); }

void WaylandBackend::RunLoop() {
  state_->Pump([this] { return state_->quit; });
}

void WaylandBackend::QuitLoop() { state_->quit = true; }

void WaylandBackend::ShowMessageBox(std::string_view text, std::string_view caption) {
  State& s = *state_;
  if (s.quit) return;
  // Over the clock window on the first monitor, if one is showing there.
  wl_output* first = s.outputs->At(0);
  WaylandWindow* over = nullptr;
  for (auto& [id, w] : s.windows) {
    if (!over && first && w.Native->Surface() && w.Native->Output() == first) over = w.Native.get();
  }
  s.box = std::make_unique<WaylandMessageBox>(s.Makers(), s.fonts, over ? over->Surface() : nullptr,
                                              over ? over->Bounds() : TRect{}, first, s.outputs->ScaleOf(first),
                                              std::string(text), std::string(caption));
  if (over) over->CommitSoon();
  s.sent = true;
  s.Pump([&s] { return !s.box || s.quit; });
  s.box.reset();
}

std::vector<MonitorId> WaylandBackend::Monitors() { return MonitorIds(state_->outputs->Count()); }

TRect WaylandBackend::MonitorRect(MonitorId monitor) { return state_->outputs->Rect(monitor); }
int WaylandBackend::MonitorDpi(MonitorId monitor) { return ToDevice(96, state_->outputs->Scale(monitor)); }

NamedMutex WaylandBackend::CreateNamedMutex(std::string_view name, bool) { return state_->guard->Create(name); }

bool WaylandBackend::CloseHandle(THandle handle) { return state_->guard->Close(handle); }

LocalTime WaylandBackend::Now() { return state_->clock.Now(); }

std::string WaylandBackend::ExecutablePath() { return RunningExecutable(); }

}  // namespace forms
