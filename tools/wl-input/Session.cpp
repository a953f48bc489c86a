/*
 * Connects to a Wayland compositor and feeds it pointer and keyboard input through virtual
 * devices. The constructor collects the needed globals, creates both devices and uploads the
 * keymap, stopping at the first step that fails with the reason in failure_. After that move,
 * click and key queue their requests and end in a roundtrip, which sends them and waits for the
 * compositor. They use the devices without checking them, so failure() must be empty before the
 * first call.
 */
#include "Session.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>

namespace {

constexpr std::uint32_t kPressed = WL_POINTER_BUTTON_STATE_PRESSED;
constexpr std::uint32_t kReleased = WL_POINTER_BUTTON_STATE_RELEASED;
// xkb keycodes are the kernel's input event codes plus 8; the protocol takes the latter.
constexpr xkb_keycode_t kEvdevOffset = 8;

// A file descriptor that is closed with its owner.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor a second time.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Milliseconds on the monotonic clock, the one clock of every request's time.
std::uint32_t now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // 5 s and 250000000 ns give 5250. The cast wraps around after 2^32 ms, about 49.7 days.
  return static_cast<std::uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

}  // namespace

Session::Session(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {
  // Static because libwayland keeps the pointer to the listener, which must outlive this
  // constructor.
  static const wl_registry_listener listener{&Session::global, &Session::global_remove};
  if (!keymap_.valid()) {
    failure_ = "xkbcommon cannot compile the keymap evdev/pc105/us";
    return;
  }
  display_.reset(wl_display_connect(nullptr));
  if (!display_) {
    failure_ = std::string("cannot connect to the Wayland display: ") + std::strerror(errno);
    return;
  }
  registry_.reset(wl_display_get_registry(display_.get()));
  wl_registry_add_listener(registry_.get(), &listener, this);
  // The compositor announces its globals during this roundtrip, and global() stores the wanted
  // ones. Whatever is still null afterwards was not offered.
  if (!roundtrip()) return;
  std::string missing;
  if (!seat_) missing += " wl_seat";
  if (!pointer_manager_) missing += " zwlr_virtual_pointer_manager_v1";
  if (!keyboard_manager_) missing += " zwp_virtual_keyboard_manager_v1";
  if (!missing.empty()) {
    failure_ = "the compositor does not offer" + missing;
    return;
  }
  pointer_.reset(zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointer_manager_.get(), seat_.get()));
  keyboard_.reset(zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboard_manager_.get(), seat_.get()));
  // The roundtrip brings any protocol error about the new devices or the keymap into failure_ now,
  // not at the first input.
  if (send_keymap()) roundtrip();
}

Session::~Session() {
  // Destroying a device only queues a request, and disconnecting does not send what is queued. So
  // the devices go first, by hand, and the flush follows while the display is still open.
  pointer_.reset();
  keyboard_.reset();
  if (display_) wl_display_flush(display_.get());
}

void Session::global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
  auto* self = static_cast<Session*>(data);
  const std::string_view which(interface);
  // The first seat is the one the compositor's own devices are on.
  if (which == wl_seat_interface.name && !self->seat_) {
    self->seat_.reset(static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1)));
  } else if (which == zwlr_virtual_pointer_manager_v1_interface.name) {
    // Binding a version above the announced one is a protocol error, so this takes the lower of
    // that and 2.
    const std::uint32_t bound = version < 2 ? version : 2;
    self->pointer_manager_.reset(static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, bound)));
  } else if (which == zwp_virtual_keyboard_manager_v1_interface.name) {
    self->keyboard_manager_.reset(static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1)));
  }
}

bool Session::send_keymap() {
  // The compositor maps the keymap from the descriptor; xkb's text ends with its NUL there.
  const std::string text = keymap_.text();
  if (text.empty()) {
    failure_ = "xkbcommon cannot write the keymap";
    return false;
  }
  const Fd fd(memfd_create("wl-input-keymap", MFD_CLOEXEC));
  if (fd.get() < 0) {
    failure_ = std::string("memfd_create: ") + std::strerror(errno);
    return false;
  }
  // One more than the text, for the NUL that c_str() guarantees.
  const std::size_t size = text.size() + 1;
  // write may take only a part, so the loop goes on from done; a call interrupted by a signal is
  // repeated.
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(fd.get(), text.c_str() + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure_ = std::string("writing the keymap: ") + std::strerror(errno);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // libwayland duplicates the descriptor while queuing the request, so fd may close on return.
  zwp_virtual_keyboard_v1_keymap(keyboard_.get(), WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd.get(),
                                 static_cast<std::uint32_t>(size));
  return true;
}

bool Session::move(std::uint32_t x, std::uint32_t y) {
  // The position is sent relative to the extent: x = 960 of a width of 1920 is the middle.
  zwlr_virtual_pointer_v1_motion_absolute(pointer_.get(), now(), x, y, width_, height_);
  zwlr_virtual_pointer_v1_frame(pointer_.get());
  return roundtrip();
}

bool Session::click(std::uint32_t button) {
  // Press and release each get a frame of their own, so they arrive as two separate pointer
  // events.
  zwlr_virtual_pointer_v1_button(pointer_.get(), now(), button, kPressed);
  zwlr_virtual_pointer_v1_frame(pointer_.get());
  zwlr_virtual_pointer_v1_button(pointer_.get(), now(), button, kReleased);
  zwlr_virtual_pointer_v1_frame(pointer_.get());
  return roundtrip();
}

bool Session::key(const Stroke& stroke) {
  // A level that needs modifiers (Shift for "A") has them held from before the press until
  // after the release; after each change of the key the compositor gets the state the keymap
  // gives.
  const auto with_level = [&stroke](ModifierState mods) {
    // mods is a copy, so the level's modifiers reach the compositor without entering keymap_'s own
    // state.
    mods.depressed |= stroke.mods;
    return mods;
  };
  if (stroke.mods) send_modifiers(with_level(keymap_.modifiers()));
  // For example, xkb keycode 38 is sent as 30.
  const std::uint32_t code = stroke.keycode - kEvdevOffset;
  zwp_virtual_keyboard_v1_key(keyboard_.get(), now(), code, WL_KEYBOARD_KEY_STATE_PRESSED);
  // Feeding the key to keymap_ matters when it is itself a modifier: Shift_L is depressed until
  // its release, and Caps_Lock leaves a lock that later keys still carry.
  send_modifiers(with_level(keymap_.press(stroke.keycode, true)));
  zwp_virtual_keyboard_v1_key(keyboard_.get(), now(), code, WL_KEYBOARD_KEY_STATE_RELEASED);
  send_modifiers(with_level(keymap_.press(stroke.keycode, false)));
  // Takes the level's modifiers back, so the next key does not inherit them.
  if (stroke.mods) send_modifiers(keymap_.modifiers());
  return roundtrip();
}

void Session::send_modifiers(const ModifierState& mods) {
  zwp_virtual_keyboard_v1_modifiers(keyboard_.get(), mods.depressed, mods.latched, mods.locked, mods.group);
}

bool Session::roundtrip() {
  if (wl_display_roundtrip(display_.get()) >= 0) return true;
  const int error = wl_display_get_error(display_.get());
  const wl_interface* interface = nullptr;
  std::uint32_t id = 0;
  const std::uint32_t code = wl_display_get_protocol_error(display_.get(), &interface, &id);
  // libwayland sets the interface for a protocol error; when it stays null, the failure is
  // described by the errno value instead.
  failure_ = interface ? "protocol error " + std::to_string(code) + " on " + interface->name
                       : std::string("the connection to the compositor failed: ") + std::strerror(error);
  return false;
}
