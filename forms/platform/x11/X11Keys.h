// X key events as Windows would report them: the virtual key, the shift state, and the
// character typed, if any.
#pragma once

#include <forms/Types.h>

#include <optional>

namespace forms {

struct X11Key {
  WORD VirtualKey;
  TShiftState Shift;
  std::optional<char> Char;
};

// keysym and state as X reports them, text as XLookupString made of the key.
X11Key TranslateKey(unsigned long keysym, unsigned int state, const char* text, int textLength);

}  // namespace forms
