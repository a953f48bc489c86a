// wl-input's connection to the compositor: one virtual pointer and one virtual keyboard on
// the first seat, made at start and kept for the life of the connection.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Keymap.h"
#include "virtual-keyboard-unstable-v1-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

class Session {
 public:
  // width × height is the extent of the output layout, over which absolute moves are spread.
  Session(std::uint32_t width, std::uint32_t height);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Empty once the devices exist; else why they could not be made.
  const std::string& failure() const { return failure_; }

  // Each request below is followed by a roundtrip, so the compositor has handled it on return;
  // false when the connection failed (failure() says how).
  bool move(std::uint32_t x, std::uint32_t y);
  bool click(std::uint32_t button);
  bool key(const Stroke& stroke);

  const Keymap& keymap() const { return keymap_; }

 private:
  static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void global_remove(void*, wl_registry*, std::uint32_t) {}
  bool send_keymap();
  void send_modifiers(const ModifierState& mods);
  bool roundtrip();

  struct Free {
    void operator()(wl_display* p) const { wl_display_disconnect(p); }
    void operator()(wl_registry* p) const { wl_registry_destroy(p); }
    void operator()(wl_seat* p) const { wl_seat_destroy(p); }
    void operator()(zwlr_virtual_pointer_manager_v1* p) const { zwlr_virtual_pointer_manager_v1_destroy(p); }
    void operator()(zwlr_virtual_pointer_v1* p) const { zwlr_virtual_pointer_v1_destroy(p); }
    void operator()(zwp_virtual_keyboard_manager_v1* p) const { zwp_virtual_keyboard_manager_v1_destroy(p); }
    void operator()(zwp_virtual_keyboard_v1* p) const { zwp_virtual_keyboard_v1_destroy(p); }
  };

  std::uint32_t width_, height_;
  Keymap keymap_;
  std::string failure_;
  // Declared before the objects on it, so that it is closed after them.
  std::unique_ptr<wl_display, Free> display_;
  std::unique_ptr<wl_registry, Free> registry_;
  std::unique_ptr<wl_seat, Free> seat_;
  std::unique_ptr<zwlr_virtual_pointer_manager_v1, Free> pointer_manager_;
  std::unique_ptr<zwp_virtual_keyboard_manager_v1, Free> keyboard_manager_;
  std::unique_ptr<zwlr_virtual_pointer_v1, Free> pointer_;
  std::unique_ptr<zwp_virtual_keyboard_v1, Free> keyboard_;
};
