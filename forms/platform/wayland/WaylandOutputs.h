// The compositor's outputs, in the order it announced them, with their place and size on the
// desktop: the logical ones of xdg-output where the compositor has it, else the position
// wl_output gives and the current mode's size over its scale; and the same in device pixels at
// wl_output's scale (OutputScale.h), which the window library works in. The latest values the events gave are
// kept; an output that goes keeps its last rectangle.
#pragma once

#include <forms/Types.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "OutputScale.h"

struct wl_output;
struct wl_registry;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace forms {

class WaylandOutputs {
 public:
  WaylandOutputs() = default;
  ~WaylandOutputs();
  WaylandOutputs(const WaylandOutputs&) = delete;
  WaylandOutputs& operator=(const WaylandOutputs&) = delete;

  // A wl_output global announced by the registry.
  void Add(wl_registry* registry, std::uint32_t name, std::uint32_t version);
  // A global gone: true when it was an output.
  bool Remove(std::uint32_t name);
  // Once the manager is bound: every output, now and later, gets its xdg-output.
  void UseXdgOutputs(zxdg_output_manager_v1* manager);

  std::size_t Count() const { return outputs_.size(); }
  // The compositor draws fractional scales itself (it offers wp_fractional_scale_v1).
  void DrawFractions() { fractions_ = true; }
  // In device pixels.
  TRect Rect(std::size_t i) const;
  // In 120ths (OutputScale.h).
  int Scale(std::size_t i) const { return i < outputs_.size() ? ScaleOf(*outputs_[i]) : kScaleUnit; }
  int ScaleOf(const wl_output* output) const;
  // The output to show a window of these device bounds on: the one they match, else the one
  // holding their top-left corner, else the first; null when none is left.
  wl_output* For(const TRect& bounds) const;
  wl_output* At(std::size_t i) const { return i < outputs_.size() ? outputs_[i]->Proxy : nullptr; }
  bool Has(const wl_output* output) const;

  struct Output {
    std::uint32_t Name = 0;
    wl_output* Proxy = nullptr;  // null once gone
    zxdg_output_v1* Xdg = nullptr;
    TRect Rect;            // logical
    TRect Pending;         // what wl_output's events since the last done said: place and mode
    TRect Mode;            // the current mode's size, in device pixels
    int IntegerScale = 1;  // wl_output's, rounded up where the output's is fractional
    bool Logical = false;  // Rect comes from xdg-output
  };

 private:
  void AttachXdg(Output& output);
  int ScaleOf(const Output& output) const;
  std::vector<TRect> DeviceRects() const;
  static void Release(Output& output);

  std::vector<std::unique_ptr<Output>> outputs_;
  zxdg_output_manager_v1* manager_ = nullptr;
  bool fractions_ = false;
};

}  // namespace forms
