// A wl_shm buffer in premultiplied ARGB8888, mapped to be drawn in. It
// knows whether the compositor still holds it: drawing into a buffer between its commit and
// its release would show half a paint.
#pragma once

#include <wayland-client.h>

#include <memory>

#include "Pixels.h"

namespace forms {

class ShmBuffer {
 public:
  // Null when the memory could not be had; width and height must be at least 1.
  static std::unique_ptr<ShmBuffer> Create(wl_shm* shm, int width, int height);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* Buffer() const { return buffer_; }
  Pixels Picture() const { return {static_cast<std::uint32_t*>(memory_), width_, height_, width_}; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Between an attach's commit and the compositor's release.
  bool Busy() const { return busy_; }
  void Attached() { busy_ = true; }

 private:
  ShmBuffer(wl_buffer* buffer, void* memory, std::size_t size, int width, int height);
  static void Released(void* data, wl_buffer*);

  wl_buffer* buffer_;
  void* memory_;
  std::size_t size_;
  int width_;
  int height_;
  bool busy_ = false;
};

}  // namespace forms
