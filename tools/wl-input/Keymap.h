// The keyboard wl-input emulates: an xkb keymap compiled from the default names
// (evdev/pc105/us), which keys give which keysyms, and the modifier state of the keys held.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// One key to press for a keysym, and the modifiers its level needs (Shift for "A", say).
struct Stroke {
  xkb_keycode_t keycode;
  xkb_mod_mask_t mods;
};

// What the compositor is told of the modifiers, as zwp_virtual_keyboard_v1.modifiers takes it.
struct ModifierState {
  std::uint32_t depressed;
  std::uint32_t latched;
  std::uint32_t locked;
  std::uint32_t group;
};

class Keymap {
 public:
  Keymap();

  // False when xkbcommon could not compile the keymap; nothing else may then be called.
  bool valid() const { return state_ != nullptr; }

  // The keymap in xkb's text format, as the compositor reads it.
  std::string text() const;

  // The key that produces the keysym named (an xkb name, e.g. "a", "Return", "Shift_L"; case
  // is ignored when no name matches exactly), at the lowest level that has it.
  std::optional<Stroke> find(std::string_view name) const;

  // Notes a key going down or up; returns the modifier state after it.
  ModifierState press(xkb_keycode_t keycode, bool down);
  ModifierState modifiers() const;

 private:
  struct Free {
    void operator()(xkb_context* p) const { xkb_context_unref(p); }
    void operator()(xkb_keymap* p) const { xkb_keymap_unref(p); }
    void operator()(xkb_state* p) const { xkb_state_unref(p); }
  };
  std::unique_ptr<xkb_context, Free> context_;
  std::unique_ptr<xkb_keymap, Free> keymap_;
  std::unique_ptr<xkb_state, Free> state_;
};
