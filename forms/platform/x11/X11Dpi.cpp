#include "X11Dpi.h"

#include <X11/Xatom.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace forms {

namespace {

// Reads the XSETTINGS wire format: a byte order, a serial, a count of settings, each with a
// type (0 integer, 1 string, 2 colour), a name and a value, every part padded to 4 bytes.
class SettingsReader {
 public:
  SettingsReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  // The integer setting called name, if the data has it.
  std::optional<std::int32_t> Integer(std::string_view name) {
    if (size_ < 12) return std::nullopt;
    msbFirst_ = data_[0] == 1;
    at_ = 8;
    std::uint32_t count = Card32();
    while (count-- > 0 && at_ + 8 <= size_) {
      const unsigned type = data_[at_];
      at_ += 2;
      const std::size_t nameLength = Card16();
      if (at_ + nameLength > size_) return std::nullopt;
      const std::string_view found(reinterpret_cast<const char*>(data_ + at_), nameLength);
      at_ += Padded(nameLength) + 4;  // the name, then the serial of its last change
      if (at_ > size_) return std::nullopt;
      if (type == 0) {
        if (at_ + 4 > size_) return std::nullopt;
        const auto value = static_cast<std::int32_t>(Card32());
        if (found == name) return value;
      } else if (type == 1) {
        if (at_ + 4 > size_) return std::nullopt;
        at_ += Padded(Card32());
      } else if (type == 2) {
        at_ += 8;
      } else {
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

 private:
  static std::size_t Padded(std::size_t n) { return (n + 3) & ~std::size_t{3}; }
  std::uint32_t Card16() {
    const std::uint32_t a = data_[at_], b = data_[at_ + 1];
    at_ += 2;
    return msbFirst_ ? a << 8 | b : b << 8 | a;
  }
  std::uint32_t Card32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint32_t byte = data_[at_ + (msbFirst_ ? i : 3 - i)];
      v = v << 8 | byte;
    }
    at_ += 4;
    return v;
  }

  const unsigned char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool msbFirst_ = false;
};

// Xft/DPI, in 1024ths of a dot per inch; -1 or none means the settings leave it alone.
std::optional<double> XSettingsDpi(Display* display, int screen) {
  const std::string selection = "_XSETTINGS_S" + std::to_string(screen);
  const Window owner = XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False));
  if (owner == None) return std::nullopt;
  const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, left = 0;
  unsigned char* data = nullptr;
  // An owner gone meanwhile makes this fail, and the error is ignored: there are no settings.
  if (XGetWindowProperty(display, owner, settings, 0, 64 * 1024, False, settings, &type, &format, &items, &left,
                         &data) != Success) {
    return std::nullopt;
  }
  std::optional<std::int32_t> value;
  if (data && type == settings && format == 8) value = SettingsReader(data, items).Integer("Xft/DPI");
  if (data) XFree(data);
  if (!value || *value <= 0) return std::nullopt;
  return *value / 1024.0;
}

}  // namespace

double DeskDpi(Display* display, int screen) {
  if (const auto dpi = XSettingsDpi(display, screen)) return *dpi;
  const char* resource = XGetDefault(display, "Xft", "dpi");
  const double value = resource ? std::atof(resource) : 0;
  return value > 0 ? value : 96.0;
}

}  // namespace forms
