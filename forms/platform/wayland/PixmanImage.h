// A pixman image owned: the last reference dropped with it.
#pragma once

#include <pixman.h>

#include <memory>

namespace forms {

struct PixmanUnref {
  void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanUnref>;

}  // namespace forms
