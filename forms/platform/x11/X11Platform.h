// The X11 backend: override-redirect windows drawn with Xft and held above other clients'
// windows with the keyboard (X11Foreground), one event loop on poll() over the X connection
// with a monotonic, Windows-spaced timer queue, the monitors from RandR or Xinerama, a modal
// box of its own, the named mutex as ownership of a selection (X11Guard), and the local time
// following the system's zone (LocalClock). Xlib stays inside the .cpp files.
#pragma once

#include <forms/Platform.h>

#include <memory>
#include <string>

namespace forms {

class X11Platform final : public Platform {
 public:
  // Connects to the display named by $DISPLAY; Problem() says what failed, if that did not
  // work, and is empty when the backend can be used.
  X11Platform();
  ~X11Platform() override;
  std::string Problem() const;

  void SetEventSink(PlatformEvents* sink) override;
  WindowId OpenWindow(const WindowParams& params) override;
  void DestroyWindow(WindowId window) override;
  void SetWindowVisible(WindowId window, bool visible) override;
  void SetWindowBounds(WindowId window, const TRect& bounds) override;
  void SetWindowCaption(WindowId window, std::string_view caption) override;
  void SetWindowColor(WindowId window, TColor color) override;
  void SetWindowBorderless(WindowId window, bool borderless) override;
  void SetWindowStayOnTop(WindowId window, bool stayOnTop) override;
  void SetWindowAlpha(WindowId window, bool layered, BYTE alpha) override;
  void SetWindowCursor(WindowId window, TCursor cursor) override;
  void InvalidateRect(WindowId window, const TRect& rect) override;
  int DefaultTextHeight() override;
  FontId OpenFont(const FontSpec& face) override;
  void CloseFont(FontId font) override;
  TextExtent MeasureText(FontId font, std::string_view text) override;
  void StartTimer(TimerId timer, unsigned intervalMs) override;
  void StopTimer(TimerId timer) override;
  void RunLoop() override;
  void QuitLoop() override;
  void ShowMessageBox(std::string_view text, std::string_view caption) override;
  std::vector<MonitorId> Monitors() override;
  TRect MonitorRect(MonitorId monitor) override;
  int MonitorDpi(MonitorId monitor) override;
  NamedMutex CreateNamedMutex(std::string_view name, bool initialOwner) override;
  bool CloseHandle(THandle handle) override;
  LocalTime Now() override;
  std::string ExecutablePath() override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace forms
