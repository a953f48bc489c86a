/*
 * Compiles one fixed keyboard layout with xkbcommon, finds the key for a keysym's name and tracks
 * which modifiers the pressed keys produce. The constructor builds context, keymap and state in
 * that order and stops at the first failure, so a state at the end means that all three exist.
 * Lookups read the keymap alone; press is what changes the state.
 */
#include "Keymap.h"

#include <bit>
#include <cstdlib>

// The flag keeps the XKB_DEFAULT_ environment variables from filling in the names left empty
// below.
Keymap::Keymap() : context_(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES)) {
  if (!context_) return;
  const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
  keymap_.reset(xkb_keymap_new_from_names(context_.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (keymap_) state_.reset(xkb_state_new(keymap_.get()));
}

std::string Keymap::text() const {
  // xkbcommon allocates this string for the caller, so it is copied and then freed.
  char* text = xkb_keymap_get_as_string(keymap_.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
  if (!text) return {};
  std::string copy(text);
  std::free(text);
  return copy;
}

std::optional<Stroke> Keymap::find(std::string_view name) const {
  const std::string wanted(name);
  // The exact name goes first, which keeps "a" and "A" apart.
  xkb_keysym_t sym = xkb_keysym_from_name(wanted.c_str(), XKB_KEYSYM_NO_FLAGS);
  if (sym == XKB_KEY_NoSymbol) sym = xkb_keysym_from_name(wanted.c_str(), XKB_KEYSYM_CASE_INSENSITIVE);
  if (sym == XKB_KEY_NoSymbol) return std::nullopt;

  // The first layout is the only one; of all keys that give the keysym, the one that needs
  // the fewest modifiers.
  std::optional<Stroke> best;
  const xkb_layout_index_t layout = 0;
  for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap_.get()); key <= xkb_keymap_max_keycode(keymap_.get()); ++key) {
    const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_.get(), key, layout);
    for (xkb_level_index_t level = 0; level < levels; ++level) {
      const xkb_keysym_t* syms = nullptr;
      const int count = xkb_keymap_key_get_syms_by_level(keymap_.get(), key, layout, level, &syms);
      bool gives = false;
      for (int i = 0; i < count; ++i) gives = gives || syms[i] == sym;
      if (!gives) continue;
      xkb_mod_mask_t masks[8];
      const std::size_t found = xkb_keymap_key_get_mods_for_level(keymap_.get(), key, layout, level, masks, 8);
      for (std::size_t i = 0; i < found; ++i) {
        // The comparison is strict, so among equals the first found stays, which is the one with
        // the lowest keycode. A mask of 0 beats any that needs a modifier.
        if (!best || std::popcount(masks[i]) < std::popcount(best->mods)) best = Stroke{key, masks[i]};
      }
    }
  }
  return best;
}

ModifierState Keymap::press(xkb_keycode_t keycode, bool down) {
  xkb_state_update_key(state_.get(), keycode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
  return modifiers();
}

ModifierState Keymap::modifiers() const {
  return {xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_DEPRESSED),
          xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LATCHED),
          xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_LOCKED),
          xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE)};
}
