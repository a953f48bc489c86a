// The seat's pointer and keyboard. Keys go through xkbcommon (the keymap the compositor
// sends, its modifier state) to X keysyms, and from there through the X backend's
// translation to the virtual keys and characters Windows would report; the compositor's
// repeat rate and delay drive key repeat, as a timer of the event loop. The pointer's shape
// over our surfaces is set from its first enter on: none, or the cursor theme's arrow.
#pragma once

#include <forms/Types.h>

#include <cstdint>
#include <optional>

#include "X11Keys.h"

struct wl_compositor;
struct wl_cursor_theme;
struct wl_keyboard;
struct wl_keyboard_listener;
struct wl_pointer;
struct wl_pointer_listener;
struct wl_seat;
struct wl_seat_listener;
struct wl_shm;
struct wl_surface;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct wl_array;

namespace forms {

class WaylandInput {
 public:
  using Micros = std::int64_t;  // monotonic

  // What the seat reports, on the surface under the pointer or with the keyboard, in the
  // surface's device pixels.
  class Events {
   public:
    virtual ~Events() = default;
    // Device pixels a logical pixel, on the output the surface shows on, in 120ths.
    virtual int SurfaceScale(const wl_surface* surface) const = 0;
    virtual void PointerEntered(wl_surface* surface, int x, int y, TShiftState shift) = 0;
    virtual void PointerMoved(wl_surface* surface, int x, int y, TShiftState shift) = 0;
    // The pointer left the surface, last seen at x, y on it.
    virtual void PointerLeft(wl_surface* surface, int x, int y) = 0;
    virtual void Button(wl_surface* surface, TMouseButton button, bool down, int x, int y, TShiftState shift,
                        Micros time) = 0;
    virtual void Key(wl_surface* surface, unsigned long keysym, const X11Key& key) = 0;
  };

  WaylandInput(wl_seat* seat, wl_compositor* compositor, wl_shm* shm, Events& events);
  ~WaylandInput();
  WaylandInput(const WaylandInput&) = delete;
  WaylandInput& operator=(const WaylandInput&) = delete;

  wl_surface* PointerSurface() const { return pointerSurface_; }
  // The surface of ours that has the keyboard, or nullptr when none of ours has it.
  wl_surface* KeyboardSurface() const { return keyboardSurface_; }
  // The pointer's shape while it is over the surface it is over now.
  void ShowPointer(bool arrow);
  // The seat's pointer taken anew: the compositor says again, with an enter, where it is over
  // our surfaces now. For a place it gave before a surface had its final place.
  void RenewPointer();

  // When the held key repeats next; nullopt when none does.
  std::optional<Micros> NextRepeat() const { return repeatAt_; }
  void Repeat(Micros now);

 private:
  static const ::wl_seat_listener kSeatListener;
  static const ::wl_pointer_listener kPointerListener;
  static const ::wl_keyboard_listener kKeyboardListener;

  static void Capabilities(void* data, wl_seat* seat, uint32_t caps);
  static void SeatName(void*, wl_seat*, const char*) {}
  static void Enter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, int32_t x, int32_t y);
  static void Leave(void* data, wl_pointer*, uint32_t, wl_surface*);
  static void Motion(void* data, wl_pointer*, uint32_t, int32_t x, int32_t y);
  static void ButtonEvent(void* data, wl_pointer*, uint32_t, uint32_t time, uint32_t button, uint32_t state);
  static void Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size);
  static void KeyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, ::wl_array*);
  static void KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*);
  static void KeyEvent(void* data, wl_keyboard*, uint32_t, uint32_t time, uint32_t key, uint32_t state);
  static void Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                        uint32_t group);
  static void RepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay);

  void GetPointer();
  TShiftState PointerShift();
  void Press(uint32_t keycode);
  // The keymap is compiled when a key or a held modifier first needs it: most runs end on the
  // pointer, and compiling it takes more of the heap than all the rest of the program.
  xkb_state* KeyState();
  void ForgetKeymap();

  wl_seat* seat_;
  wl_compositor* compositor_;
  wl_shm* shm_;
  Events& events_;

  wl_pointer* pointer_ = nullptr;
  wl_surface* pointerSurface_ = nullptr;
  uint32_t enterSerial_ = 0;
  int x_ = 0;
  int y_ = 0;
  unsigned buttons_ = 0;  // held: TShiftState's ssLeft, ssRight, ssMiddle bits
  wl_cursor_theme* theme_ = nullptr;  // loaded when the arrow is first asked for
  int themeScale_ = 1;                // the scale the theme was loaded at
  wl_surface* arrow_ = nullptr;

  wl_keyboard* keyboard_ = nullptr;
  wl_surface* keyboardSurface_ = nullptr;
  int keymapFd_ = -1;  // the compositor's keymap, until it is compiled
  uint32_t keymapSize_ = 0;
  struct {
    uint32_t Depressed = 0, Latched = 0, Locked = 0, Group = 0;
  } mods_;
  xkb_context* xkb_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  int repeatRate_ = 25;  // per second; 0: no repeat
  int repeatDelay_ = 600;  // ms
  uint32_t repeatKey_ = 0;
  std::optional<Micros> repeatAt_;
};

}  // namespace forms
