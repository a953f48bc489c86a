// Forms, the screen with its monitors, and the application that owns the forms and runs the
// message loop.
#pragma once

#include <forms/Controls.h>
#include <forms/Design.h>
#include <forms/ExtCtrls.h>
#include <forms/Observer.h>
#include <forms/Platform.h>
#include <forms/StdCtrls.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace forms {

// A top-level window. Its bounds are its client area in desktop coordinates. Every property
// is stored at once; the native window, which exists from the first Show on, is opened with
// all of them and follows each later change.
class TForm : public TControl {
 public:
  TForm() { StoreVisible(false); }  // shown only when its design says so
  ~TForm() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  // The font labels take when their design says ParentFont.
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font) { font_ = font; }
  bool AlphaBlend() const { return alphaBlend_; }
  void SetAlphaBlend(bool alphaBlend);
  BYTE AlphaBlendValue() const { return alphaBlendValue_; }
  void SetAlphaBlendValue(BYTE value);

  // The native window of another program the form lives in, as its child; 0 for none. Set
  // before the form is first shown.
  THandle ParentWindow() const { return parentWindow_; }
  void SetParentWindow(THandle window) { parentWindow_ = window; }

  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  void SetClientWidth(int value) { SetWidth(value); }
  void SetClientHeight(int value) { SetHeight(value); }

  void Show();
  void Hide();
  // Closing the main form ends the message loop; closing any other form hides it.
  void Close();

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  // Another program's window took the form's place for good (PlatformEvents::Displaced).
  TNotifyEvent OnDeactivate;

  // Components are owned by their form and live as long as it does.
  const std::vector<std::unique_ptr<TComponent>>& Components() const { return components_; }
  const std::vector<TLabel*>& Labels() const { return labels_; }

  WindowId Handle() const { return handle_; }
  bool Showing() const { return handle_ != 0 && Visible(); }

  // The scale, in dots per inch, the labels are drawn at: that of the monitor the form lies on.
  int PixelsPerInch() const { return pixelsPerInch_; }

 protected:
  void BoundsChanged(const TRect& old) override;
  void VisibleChanged() override;
  void CursorChanged() override;

 private:
  friend class TApplication;
  friend class TLabel;
  friend class DesignReader;

  TLabel* AddLabel();
  TTimer* AddTimer();
  void InvalidateRect(const TRect& rect);

  // Native events, already routed to this form.
  void Paint(Canvas& canvas, const TRect& area);
  void MouseMove(int x, int y, TShiftState shift);
  void MouseDown(TMouseButton button, int x, int y, TShiftState shift);
  void MouseUp(TMouseButton button, int x, int y, TShiftState shift);
  void KeyDown(WORD key, TShiftState shift);
  void KeyChar(char ch);
  void Displaced();
  // Rescales the labels, as a design load would, from the scale they have to dpi.
  void ChangeScale(int dpi);
  // Takes the scale of the monitor the form lies on, if it lies on one.
  void FitMonitor();

  void Appear();
  TControl* ControlAt(int x, int y);
  void ShowPointerOf(TControl* control);

  std::string caption_;
  TBorderStyle borderStyle_ = bsSizeable;
  TFormStyle formStyle_ = fsNormal;
  TColor color_ = clBlack;
  TFont font_;
  bool alphaBlend_ = false;
  BYTE alphaBlendValue_ = 255;
  THandle parentWindow_ = 0;
  WindowId handle_ = 0;
  int pixelsPerInch_ = 96;

  std::vector<std::unique_ptr<TComponent>> components_;
  std::vector<TLabel*> labels_;

  TControl* hover_ = nullptr;     // the control the pointer was last seen over
  TControl* captured_ = nullptr;  // receives every mouse event while a button is held
  TControl* pressed_ = nullptr;   // where the left button went down, for clicks
  TCursor shownCursor_ = crDefault;
  bool swallowTabChar_ = false;
};

// One monitor of the list taken at start-up; its rectangle is read afresh at every call.
class TMonitor {
 public:
  explicit TMonitor(MonitorId id) : id_(id) {}
  int Left() const { return BoundsRect().Left; }
  int Top() const { return BoundsRect().Top; }
  int Width() const { return BoundsRect().Width; }
  int Height() const { return BoundsRect().Height; }
  TRect BoundsRect() const;
  int PixelsPerInch() const;

 private:
  MonitorId id_;
};

class TScreen {
 public:
  TScreen();
  int MonitorCount() const { return static_cast<int>(monitors_.size()); }
  TMonitor* Monitors(int index) const;
  // The monitor sharing the most area with rect, or none when rect lies on none.
  TMonitor* MonitorFromRect(const TRect& rect) const;
  // The desk's own scale, the first monitor's: what DefaultTextHeight is measured at.
  int PixelsPerInch() const;

 private:
  std::vector<std::unique_ptr<TMonitor>> monitors_;
};

class TApplication final : public TComponent {
 public:
  explicit TApplication(TApplicationObserver* observer = nullptr);
  ~TApplication() override;  // destroys the forms, last created first

  void Initialize() {}
  // Allocates the form, stores it in ref, builds it from its design, runs OnCreate and shows
  // it when its design says Visible. The first form whose creation completes is the main form.
  template <class F>
  void CreateForm(F*& ref) {
    auto form = std::make_unique<F>();
    F* raw = form.get();
    ref = raw;
    Adopt(std::move(form), [&ref] { ref = nullptr; });
    Build(*raw, F::Design());
  }
  void Run();
  void Terminate();

  TForm* MainForm() const { return mainForm_; }
  // The executable's file name without folder and extension.
  std::string Title() const;
  void MessageBox(std::string_view text);

 private:
  friend class TForm;
  friend class TLabel;
  friend class TTimer;
  class Events;

  struct OwnedForm {
    std::unique_ptr<TForm> form;
    std::function<void()> clearReference;
  };
  void Adopt(std::unique_ptr<TForm> form, std::function<void()> clearReference);
  void Build(TForm& form, const TDesignBinder& design);
  // The form that takes input for a native window, or none while a modal box is up.
  TForm* InputForm(WindowId window);
  TForm* FormOf(WindowId window);
  // Destroys the forms, last created first.
  void DestroyForms();

  TApplicationObserver* Observer() const { return observer_; }
  FontId Font(const TFont& font);
  TimerId AddTimer(TTimer* timer);
  void RemoveTimer(TimerId id);

  TApplicationObserver* observer_;
  std::unique_ptr<Events> events_;
  std::vector<OwnedForm> forms_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  bool modal_ = false;
  std::vector<std::pair<FontSpec, FontId>> fonts_;
  std::map<TimerId, TTimer*> timers_;
  TimerId nextTimer_ = 1;
};

extern TApplication* Application;
extern TScreen* Screen;

}  // namespace forms
