/*
 * Keeps a record for each output the registry announces, filled in by the listeners as events
 * arrive, and works out scales and device rectangles from it when asked. Add binds an output, and
 * UseXdgOutputs gives it logical geometry, in whichever order the two come. Remove drops the
 * proxies but leaves the record in place, so an index keeps meaning the same output for the life
 * of the object. Lookups that return an output therefore check Proxy for null.
 */
#include "WaylandOutputs.h"

#include <wayland-client.h>

#include <algorithm>

#include "xdg-output-unstable-v1-client.h"

namespace forms {

namespace {

using Output = WaylandOutputs::Output;

void Geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
              int32_t) {
  auto* o = static_cast<Output*>(data);
  o->Pending.Left = x;
  o->Pending.Top = y;
}
void Mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
  auto* o = static_cast<Output*>(data);
  // Outputs may list modes that are not in use; these must not replace the size.
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  o->Pending.Width = width;
  o->Pending.Height = height;
}
// Publishes the pending values together. Pending is not cleared, so a done after only a new
// position keeps the last size. Without xdg-output the logical size is the mode over the scale:
// 3840 x 2160 at 2 gives 1920 x 1080. The max keeps the division from meeting a zero.
void Done(void* data, wl_output*) {
  auto* o = static_cast<Output*>(data);
  o->Mode = {0, 0, o->Pending.Width, o->Pending.Height};
  if (!o->Logical) {
    const int scale = std::max(o->IntegerScale, 1);
    o->Rect = {o->Pending.Left, o->Pending.Top, o->Pending.Width / scale, o->Pending.Height / scale};
  }
}
void Scale(void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->IntegerScale = factor; }
void Name(void*, wl_output*, const char*) {}
void Description(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener{Geometry, Mode, Done, Scale, Name, Description};

// xdg-output's values take effect on wl_output.done (version 3) or its own done (older);
// applying each as it comes keeps the latest either way.
void LogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
  auto* o = static_cast<Output*>(data);
  // From now on Done leaves Rect alone and only updates Mode.
  o->Logical = true;
  o->Rect.Left = x;
  o->Rect.Top = y;
}
void LogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
  auto* o = static_cast<Output*>(data);
  o->Logical = true;
  o->Rect.Width = width;
  o->Rect.Height = height;
}
void XdgDone(void*, zxdg_output_v1*) {}
void XdgName(void*, zxdg_output_v1*, const char*) {}
void XdgDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kXdgListener{LogicalPosition, LogicalSize, XdgDone, XdgName, XdgDescription};

}  // namespace

WaylandOutputs::~WaylandOutputs() {
  for (auto& o : outputs_) Release(*o);
}

// Clearing both pointers makes a second call harmless, as when the destructor meets an output that
// Remove has already released. The release request exists only from a certain version on; older
// proxies are just destroyed on our side.
void WaylandOutputs::Release(Output& o) {
  if (o.Xdg) zxdg_output_v1_destroy(o.Xdg);
  if (o.Proxy) {
    if (wl_output_get_version(o.Proxy) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
      wl_output_release(o.Proxy);
    } else {
      wl_output_destroy(o.Proxy);
    }
  }
  o.Xdg = nullptr;
  o.Proxy = nullptr;
}

void WaylandOutputs::Add(wl_registry* registry, std::uint32_t name, std::uint32_t version) {
  auto o = std::make_unique<Output>();
  o->Name = name;
  // Never binds above version 3, so the later name and description events do not come.
  o->Proxy = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 3u)));
  // The listener keeps this address. The record is held by a unique_ptr, so it stays put when the
  // vector grows.
  wl_output_add_listener(o->Proxy, &kOutputListener, o.get());
  if (manager_) AttachXdg(*o);
  outputs_.push_back(std::move(o));
}

bool WaylandOutputs::Remove(std::uint32_t name) {
  for (auto& o : outputs_) {
    // The registry may use a name again after its global is gone, so a record without a proxy does
    // not match.
    if (o->Name == name && o->Proxy) {
      Release(*o);
      return true;
    }
  }
  return false;
}

void WaylandOutputs::UseXdgOutputs(zxdg_output_manager_v1* manager) {
  manager_ = manager;
  for (auto& o : outputs_) {
    // Catches up with outputs added before the manager was known; Add sees to the later ones.
    if (o->Proxy && !o->Xdg) AttachXdg(*o);
  }
}

void WaylandOutputs::AttachXdg(Output& o) {
  o.Xdg = zxdg_output_manager_v1_get_xdg_output(manager_, o.Proxy);
  zxdg_output_v1_add_listener(o.Xdg, &kXdgListener, &o);
}

int WaylandOutputs::ScaleOf(const Output& o) const {
  // Without xdg-output an empty rectangle is passed, as Rect is then itself worked out from the
  // integer scale.
  return forms::ScaleOf(o.Mode.Width, o.Mode.Height, o.Logical ? o.Rect : TRect{}, o.IntegerScale, fractions_);
}

// Outputs that are gone are included, so position i here is outputs_[i]; Rect and For rely on
// that.
std::vector<TRect> WaylandOutputs::DeviceRects() const {
  std::vector<LogicalOutput> logical;
  for (const auto& o : outputs_) {
    logical.push_back({o->Rect, ScaleOf(*o), o->Logical && LaidOutInDevicePixels(o->Mode.Width, o->Mode.Height,
                                                                                  o->Rect, o->IntegerScale)});
  }
  return forms::DeviceRects(logical);
}

TRect WaylandOutputs::Rect(std::size_t i) const { return i < outputs_.size() ? DeviceRects()[i] : TRect{}; }

// A null output, or one that is gone, gets kScaleUnit, that is 100 %.
int WaylandOutputs::ScaleOf(const wl_output* output) const {
  for (const auto& o : outputs_) {
    if (o->Proxy && o->Proxy == output) return ScaleOf(*o);
  }
  return kScaleUnit;
}

// Exact matches are tried on all outputs before corners, so an overlapping output earlier in the
// list does not win. Bounds at 1920, 0 that match none go to the first output covering that point.
wl_output* WaylandOutputs::For(const TRect& bounds) const {
  const std::vector<TRect> device = DeviceRects();
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    if (outputs_[i]->Proxy && device[i] == bounds) return outputs_[i]->Proxy;
  }
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    if (outputs_[i]->Proxy && device[i].Contains(bounds.Left, bounds.Top)) return outputs_[i]->Proxy;
  }
  for (const auto& o : outputs_) {
    if (o->Proxy) return o->Proxy;
  }
  return nullptr;
}

bool WaylandOutputs::Has(const wl_output* output) const {
  // The null check matters: records of gone outputs hold a null proxy and would otherwise match.
  return output && std::any_of(outputs_.begin(), outputs_.end(), [&](const auto& o) { return o->Proxy == output; });
}

}  // namespace forms
