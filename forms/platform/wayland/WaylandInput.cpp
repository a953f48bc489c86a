/*
 * Turns the events of one Wayland seat into calls on Events, remembering between them which
 * surfaces have the pointer and the keyboard, the held buttons and the modifier masks. libwayland
 * calls the static handlers with the object as their data. Pointer positions are scaled to device
 * pixels and passed straight on. A key press goes through Press, and a held key comes back to it
 * through Repeat, which the event loop has to call when NextRepeat is due. The keymap arrives as a
 * file descriptor and waits there until KeyState compiles it.
 */
#include "WaylandInput.h"

#include <X11/X.h>
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <cmath>
#include <ctime>
#include <utility>

#include "OutputScale.h"

namespace forms {

namespace {

// Reads the monotonic clock. The caller of Repeat has to take its time from the same clock, as
// repeatAt_ is set from this one.
WaylandInput::Micros Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return WaylandInput::Micros{t.tv_sec} * 1'000'000 + t.tv_nsec / 1000;
}

// Floors rather than truncates, so a point just left of the surface stays outside it: -0.5 at
// scale 120 gives -1, not 0. At 180, 10.5 becomes 15.75 and so pixel 15.
int Pixel(wl_fixed_t value, int scale) {
  return static_cast<int>(std::floor(wl_fixed_to_double(value) * scale / kScaleUnit));
}

// Scrolling is not passed on, yet the slots have to be filled: libwayland aborts when an event
// arrives whose listener entry is null.
void Axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void Frame(void*, wl_pointer*) {}
void AxisSource(void*, wl_pointer*, uint32_t) {}
void AxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void AxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void AxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

}  // namespace

// Entries match the protocol's events by position. libwayland keeps a pointer to the table and
// makes no copy, hence the static storage.
const wl_seat_listener WaylandInput::kSeatListener{Capabilities, SeatName};
const wl_pointer_listener WaylandInput::kPointerListener{Enter,      Leave,    Motion,       ButtonEvent, Axis,
                                                         Frame,      AxisSource, AxisStop, AxisDiscrete, AxisValue120};
const wl_keyboard_listener WaylandInput::kKeyboardListener{Keymap,   KeyboardEnter, KeyboardLeave,
                                                           KeyEvent, Modifiers,     RepeatInfo};

// The seat is taken over and released by the destructor; the compositor, shm and events are
// borrowed and must outlive this object. No device is asked for until the seat announces its
// capabilities.
WaylandInput::WaylandInput(wl_seat* seat, wl_compositor* compositor, wl_shm* shm, Events& events)
    : seat_(seat), compositor_(compositor), shm_(shm), events_(events) {
  wl_seat_add_listener(seat_, &kSeatListener, this);
}

WaylandInput::~WaylandInput() {
  // The arrow surface shows a buffer that belongs to the theme, so the surface goes first.
  if (arrow_) wl_surface_destroy(arrow_);
  if (theme_) wl_cursor_theme_destroy(theme_);
  if (pointer_) wl_pointer_release(pointer_);
  if (keyboard_) wl_keyboard_release(keyboard_);
  ForgetKeymap();
  if (xkb_) xkb_context_unref(xkb_);
  wl_seat_release(seat_);
}

// The seat sends its whole set of capabilities each time, so the set is compared with the devices
// held: a new one is taken, a missing one released. Losing the keyboard also ends the repeat,
// since no key release would come to stop it.
void WaylandInput::Capabilities(void* data, wl_seat* seat, uint32_t caps) {
  auto* self = static_cast<WaylandInput*>(data);
  const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER, keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
  if (pointer && !self->pointer_) {
    self->GetPointer();
  } else if (!pointer && self->pointer_) {
    wl_pointer_release(self->pointer_);
    self->pointer_ = nullptr;
    self->pointerSurface_ = nullptr;
  }
  if (keyboard && !self->keyboard_) {
    self->keyboard_ = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(self->keyboard_, &kKeyboardListener, self);
  } else if (!keyboard && self->keyboard_) {
    wl_keyboard_release(self->keyboard_);
    self->keyboard_ = nullptr;
    self->keyboardSurface_ = nullptr;
    self->repeatAt_.reset();
  }
}

void WaylandInput::GetPointer() {
  pointer_ = wl_seat_get_pointer(seat_);
  wl_pointer_add_listener(pointer_, &kPointerListener, this);
}

// Between the release and the new pointer's enter pointerSurface_ is null, so Motion and
// ShowPointer do nothing in that time.
void WaylandInput::RenewPointer() {
  if (!pointer_) return;
  wl_pointer_release(pointer_);
  pointerSurface_ = nullptr;
  GetPointer();
}

void WaylandInput::ShowPointer(bool arrow) {
  if (!pointer_ || !pointerSurface_) return;
  if (!arrow) {
    // A null surface hides the pointer.
    wl_pointer_set_cursor(pointer_, enterSerial_, nullptr, 0, 0);
    return;
  }
  // The theme's arrow at the output's resolution, or just above it: 24 logical pixels, drawn
  // in device ones at the whole scale at or above the output's.
  const int scale = (events_.SurfaceScale(pointerSurface_) + kScaleUnit - 1) / kScaleUnit;
  // Theme and arrow are kept while the scale holds. With 180 from SurfaceScale the scale is (180 +
  // 119) / 120 = 2 and a 48 pixel theme is loaded; on an output at 120 it is 1, and both are made
  // again.
  if (theme_ && themeScale_ != scale) {
    if (arrow_) wl_surface_destroy(arrow_);
    arrow_ = nullptr;
    wl_cursor_theme_destroy(theme_);
    theme_ = nullptr;
  }
  if (!theme_) theme_ = wl_cursor_theme_load(nullptr, 24 * scale, shm_);
  themeScale_ = scale;
  wl_cursor* cursor = theme_ ? wl_cursor_theme_get_cursor(theme_, "left_ptr") : nullptr;
  // Without a usable arrow the pointer keeps the shape it had.
  if (!cursor || cursor->image_count == 0) return;
  wl_cursor_image* image = cursor->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (!buffer) return;
  // One commit is enough: the picture stays the same until the scale changes, and later calls only
  // hand the same surface over again.
  if (!arrow_) {
    arrow_ = wl_compositor_create_surface(compositor_);
    wl_surface_set_buffer_scale(arrow_, scale);
    wl_surface_attach(arrow_, buffer, 0, 0);
    wl_surface_damage_buffer(arrow_, 0, 0, static_cast<int32_t>(image->width), static_cast<int32_t>(image->height));
    wl_surface_commit(arrow_);
  }
  // The protocol wants the hotspot in logical pixels, while the image has it in its own: 9 at
  // scale 2 becomes 4.
  wl_pointer_set_cursor(pointer_, enterSerial_, arrow_, static_cast<int32_t>(image->hotspot_x) / scale,
                        static_cast<int32_t>(image->hotspot_y) / scale);
}

// Joins the held buttons with the modifiers xkb finds active. Leaving KeyState alone while the
// masks are zero keeps plain pointer use from compiling the keymap.
TShiftState WaylandInput::PointerShift() {
  unsigned bits = buttons_;
  // With no modifier in effect there is none to name.
  xkb_state* state = (mods_.Depressed | mods_.Latched | mods_.Locked) != 0 ? KeyState() : nullptr;
  if (state) {
    // The call gives -1 for a modifier the keymap does not have, so only a result above zero
    // counts.
    if (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0) bits |= static_cast<unsigned>(ssShift);
    if (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0) bits |= static_cast<unsigned>(ssCtrl);
    if (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0) bits |= static_cast<unsigned>(ssAlt);
  }
  return TShiftState::FromBits(bits);
}

void WaylandInput::Enter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, int32_t x, int32_t y) {
  auto* self = static_cast<WaylandInput*>(data);
  self->pointerSurface_ = surface;
  // ShowPointer has to quote this serial for the compositor to accept a cursor.
  self->enterSerial_ = serial;
  const int scale = self->events_.SurfaceScale(surface);
  self->x_ = Pixel(x, scale);
  self->y_ = Pixel(y, scale);
  self->events_.PointerEntered(surface, self->x_, self->y_, self->PointerShift());
}

void WaylandInput::Leave(void* data, wl_pointer*, uint32_t, wl_surface* surface) {
  auto* self = static_cast<WaylandInput*>(data);
  self->pointerSurface_ = nullptr;
  self->events_.PointerLeft(surface, self->x_, self->y_);
}

void WaylandInput::Motion(void* data, wl_pointer*, uint32_t, int32_t x, int32_t y) {
  auto* self = static_cast<WaylandInput*>(data);
  if (!self->pointerSurface_) return;
  const int scale = self->events_.SurfaceScale(self->pointerSurface_);
  self->x_ = Pixel(x, scale);
  self->y_ = Pixel(y, scale);
  self->events_.PointerMoved(self->pointerSurface_, self->x_, self->y_, self->PointerShift());
}

void WaylandInput::ButtonEvent(void* data, wl_pointer*, uint32_t, uint32_t time, uint32_t button, uint32_t state) {
  auto* self = static_cast<WaylandInput*>(data);
  TMouseButton which;
  TShiftFlag held;
  switch (button) {
    case BTN_LEFT: which = TMouseButton::mbLeft, held = ssLeft; break;
    case BTN_RIGHT: which = TMouseButton::mbRight, held = ssRight; break;
    case BTN_MIDDLE: which = TMouseButton::mbMiddle, held = ssMiddle; break;
    default: return;
  }
  // As X reports it: the state before the event, so a press does not carry its own button.
  const TShiftState shift = self->PointerShift();
  const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
  if (down) {
    self->buttons_ |= static_cast<unsigned>(held);
  } else {
    self->buttons_ &= ~static_cast<unsigned>(held);
  }
  // The held bit is already updated here, so a release with no surface under the pointer still
  // clears it.
  if (!self->pointerSurface_) return;
  // Milliseconds to microseconds, widened to 64 bits first: 5,000,000 ms is 5,000,000,000
  // microseconds, more than 32 bits hold.
  self->events_.Button(self->pointerSurface_, which, down, self->x_, self->y_, shift, Micros{time} * 1000);
}

// The descriptor is ours from here on: closed at once when the format is not usable, else kept for
// KeyState or ForgetKeymap to close. A size of zero is refused because KeyState takes one off it.
void WaylandInput::Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  auto* self = static_cast<WaylandInput*>(data);
  self->ForgetKeymap();
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
    close(fd);
    return;
  }
  self->keymapFd_ = fd;
  self->keymapSize_ = size;
}

xkb_state* WaylandInput::KeyState() {
  if (state_ || keymapFd_ < 0) return state_;
  // Taking the descriptor out first allows one attempt per keymap. After a failure state_ is null
  // and keymapFd_ is -1, so later calls give null at once until Keymap brings another.
  const int fd = std::exchange(keymapFd_, -1);
  void* text = mmap(nullptr, keymapSize_, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) return nullptr;
  if (!xkb_) xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (xkb_) {
    // The size counts the text's closing NUL, which is not part of what is parsed.
    keymap_ = xkb_keymap_new_from_buffer(xkb_, static_cast<const char*>(text), keymapSize_ - 1,
                                         XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  }
  munmap(text, keymapSize_);
  if (keymap_) state_ = xkb_state_new(keymap_);
  // Modifiers may have come before there was a state; mods_ holds the last of them, so the new
  // state starts with, say, Caps Lock already in effect.
  if (state_) xkb_state_update_mask(state_, mods_.Depressed, mods_.Latched, mods_.Locked, 0, 0, mods_.Group);
  return state_;
}

// Each member is emptied as it is released, so a second call does nothing. mods_ stays, for the
// next keymap's state to start from.
void WaylandInput::ForgetKeymap() {
  if (state_) xkb_state_unref(std::exchange(state_, nullptr));
  if (keymap_) xkb_keymap_unref(std::exchange(keymap_, nullptr));
  if (keymapFd_ >= 0) close(std::exchange(keymapFd_, -1));
}

void WaylandInput::KeyboardEnter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
  static_cast<WaylandInput*>(data)->keyboardSurface_ = surface;
}

void WaylandInput::KeyboardLeave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
  auto* self = static_cast<WaylandInput*>(data);
  self->keyboardSurface_ = nullptr;
  self->repeatAt_.reset();
}

void WaylandInput::KeyEvent(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  auto* self = static_cast<WaylandInput*>(data);
  const uint32_t keycode = key + 8;  // evdev codes are X keycodes less 8
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED) {
    // Only the repeating key's own release stops it: with A held and then B, B repeats, and
    // letting go of A changes nothing.
    if (keycode == self->repeatKey_) self->repeatAt_.reset();
    return;
  }
  // KeyState has to come first in this test, as it fills keymap_. Pressing a key that does not
  // repeat stops the one that did.
  if (self->KeyState() && self->repeatRate_ > 0 && xkb_keymap_key_repeats(self->keymap_, keycode)) {
    self->repeatKey_ = keycode;
    self->repeatAt_ = Now() + Micros{self->repeatDelay_} * 1000;
  } else {
    self->repeatAt_.reset();
  }
  self->Press(keycode);
}

void WaylandInput::Press(uint32_t keycode) {
  xkb_state* state = keyboardSurface_ ? KeyState() : nullptr;
  if (!state) return;
  const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state, keycode);
  char text[8] = {};
  // The length is what the whole text needs without its NUL, even if it did not fit, so 8 or more
  // means it was cut short.
  const int length = xkb_state_key_get_utf8(state, keycode, text, sizeof text);
  unsigned int mask = 0;
  if (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0) mask |= ShiftMask;
  if (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0) mask |= ControlMask;
  if (xkb_state_mod_name_is_active(state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0) mask |= Mod1Mask;
  // A longer text (a character past ASCII, in UTF-8) types nothing, as XLookupString's
  // multi-byte results do for the X backend.
  const int typed = length >= static_cast<int>(sizeof text) ? 0 : length;
  events_.Key(keyboardSurface_, keysym, TranslateKey(keysym, mask, text, typed));
}

void WaylandInput::Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                             uint32_t group) {
  auto* self = static_cast<WaylandInput*>(data);
  self->mods_ = {depressed, latched, locked, group};
  // Does not compile the keymap for this; KeyState applies mods_ when it does. The masks are the
  // state's only input, as key presses are never fed to it.
  if (self->state_) xkb_state_update_mask(self->state_, depressed, latched, locked, 0, 0, group);
}

void WaylandInput::RepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
  auto* self = static_cast<WaylandInput*>(data);
  self->repeatRate_ = rate;
  self->repeatDelay_ = delay;
  // Keeps the rate above zero whenever repeatAt_ is set, which the division in Repeat relies on.
  if (rate <= 0) self->repeatAt_.reset();
}

// A call before the time is due does nothing, so the loop may wake for other reasons. At 25 a
// second the next press is set 40,000 microseconds on.
void WaylandInput::Repeat(Micros now) {
  if (!repeatAt_ || *repeatAt_ > now) return;
  // One repeat a wake, however late: the next is a period from now.
  repeatAt_ = now + 1'000'000 / repeatRate_;
  Press(repeatKey_);
}

}  // namespace forms
