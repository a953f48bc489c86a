/*
 * Each named mutex becomes an X selection held by an invisible window made for it, and a handle
 * finds both again. Create reports whether the selection already had an owner, Close gives it up,
 * and the destructor destroys the windows that are left, at which the server drops their
 * selections.
 */
#include "X11Guard.h"

#include <cctype>
#include <string>

namespace forms {

X11Guard::~X11Guard() {
  for (const auto& [handle, selection] : selections_) XDestroyWindow(display_, selection.Owner);
}

NamedMutex X11Guard::Create(std::string_view name) {
  // "app" becomes the selection "APP_S", so names that differ only in ASCII case share one mutex.
  std::string atomName;
  for (char c : name) atomName += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  atomName += "_S";
  const Atom atom = XInternAtom(display_, atomName.c_str(), False);
  XSetWindowAttributes attributes{};
  const ::Window owner = XCreateWindow(display_, DefaultRootWindow(display_), -1, -1, 1, 1, 0, 0, InputOnly,
                                       CopyFromParent, 0, &attributes);
  XGrabServer(display_);
  const bool existed = XGetSelectionOwner(display_, atom) != None;
  if (!existed) XSetSelectionOwner(display_, atom, owner, CurrentTime);
  XUngrabServer(display_);
  XSync(display_, False);
  const THandle handle = next_++;
  selections_[handle] = {atom, owner};
  return {handle, existed};
}

bool X11Guard::Close(THandle handle) {
  const auto it = selections_.find(handle);
  if (it == selections_.end()) return false;
  // A handle made while the name was already taken owns nothing, and clearing the selection
  // through it would release the real holder's claim.
  if (XGetSelectionOwner(display_, it->second.Name) == it->second.Owner) {
    XSetSelectionOwner(display_, it->second.Name, None, CurrentTime);
  }
  XDestroyWindow(display_, it->second.Owner);
  XFlush(display_);
  selections_.erase(it);
  return true;
}

void X11Guard::Refuse(const XSelectionRequestEvent& request) const {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = None;
  reply.xselection.time = request.time;
  XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
}

}  // namespace forms
