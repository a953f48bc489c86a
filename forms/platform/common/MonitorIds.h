// The ids of a backend's monitors when they are simply its monitors' places in a list, in
// the order the system gives them: 0, 1, … count - 1.
#pragma once

#include <forms/Platform.h>

#include <cstddef>
#include <vector>

namespace forms {

inline std::vector<MonitorId> MonitorIds(std::size_t count) {
  std::vector<MonitorId> ids;
  ids.reserve(count);
  for (std::size_t i = 0; i < count; ++i) ids.push_back(static_cast<MonitorId>(i));
  return ids;
}

}  // namespace forms
