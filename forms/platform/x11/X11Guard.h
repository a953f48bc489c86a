// The named mutex of Windows, on X: the ownership of a selection named after it on this
// display, taken atomically (the server is grabbed between the look and the take), reached
// only with the user's X authority, and released by the server when the client goes. Nothing
// on X can wait on a selection, so ownership of the mutex means nothing here.
#pragma once

#include <forms/Platform.h>

#include <X11/Xlib.h>

#include <map>
#include <string_view>

namespace forms {

class X11Guard {
 public:
  explicit X11Guard(Display* display) : display_(display) {}
  ~X11Guard();
  X11Guard(const X11Guard&) = delete;
  X11Guard& operator=(const X11Guard&) = delete;

  NamedMutex Create(std::string_view name);
  bool Close(THandle handle);
  // Answers another client asking for a selection's contents: a guard's holds no data.
  void Refuse(const XSelectionRequestEvent& request) const;

 private:
  struct Selection {
    Atom Name;
    ::Window Owner;
  };
  Display* display_;
  std::map<THandle, Selection> selections_;
  THandle next_ = 1;
};

}  // namespace forms
