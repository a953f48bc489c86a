// Components and controls: what forms and labels have in common.
#pragma once

#include <forms/Types.h>

#include <string>

namespace forms {

class DesignReader;

class TComponent : public TObject {
 public:
  TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

 protected:
  // True while the component's design is being read; setters then only store.
  bool Loading() const { return loading_; }

 private:
  friend class DesignReader;
  void SetLoading(bool loading) { loading_ = loading; }

  std::string name_;
  bool loading_ = false;
};

// A visible thing with bounds, visibility, a pointer shape and mouse events.
class TControl : public TComponent {
 public:
  int Left() const { return bounds_.Left; }
  int Top() const { return bounds_.Top; }
  int Width() const { return bounds_.Width; }
  int Height() const { return bounds_.Height; }
  const TRect& BoundsRect() const { return bounds_; }
  void SetLeft(int value) { SetBounds({value, bounds_.Top, bounds_.Width, bounds_.Height}); }
  void SetTop(int value) { SetBounds({bounds_.Left, value, bounds_.Width, bounds_.Height}); }
  void SetWidth(int value) { SetBounds({bounds_.Left, bounds_.Top, value, bounds_.Height}); }
  void SetHeight(int value) { SetBounds({bounds_.Left, bounds_.Top, bounds_.Width, value}); }
  void SetBounds(const TRect& bounds);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

  TNotifyEvent OnClick;
  TMouseMoveEvent OnMouseMove;

 protected:
  // Stores new bounds without the consequences of a change, for a subclass that handles them.
  void StoreBounds(const TRect& bounds) { bounds_ = bounds; }
  void StoreVisible(bool visible) { visible_ = visible; }
  // Called after a change has been stored, never while loading and never for an unchanged value.
  virtual void BoundsChanged(const TRect& old) = 0;
  virtual void VisibleChanged() = 0;
  virtual void CursorChanged() = 0;

 private:
  TRect bounds_;
  bool visible_ = true;
  TCursor cursor_ = crDefault;
};

}  // namespace forms
