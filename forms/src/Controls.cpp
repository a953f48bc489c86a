/*
 * Stores a control's bounds, visibility and cursor; an equal value is ignored, and while loading
 * the change hooks are not called.
 */
#include <forms/Controls.h>

namespace forms {

void TControl::SetBounds(const TRect& bounds) {
  if (bounds == bounds_) return;
  const TRect old = bounds_;
  bounds_ = bounds;
  if (!Loading()) BoundsChanged(old);
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (!Loading()) VisibleChanged();
}

void TControl::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  if (!Loading()) CursorChanged();
}

}  // namespace forms
