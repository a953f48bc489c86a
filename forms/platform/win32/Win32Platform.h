// The Win32 backend: layered pop-up windows painted with GDI through a back buffer, timers
// from SetTimer, the monitors from EnumDisplayMonitors, MessageBoxA, and a named mutex.
// <windows.h> stays inside the .cpp.
#pragma once

#include <forms/Platform.h>

#include <memory>

namespace forms {

class Win32Platform final : public Platform {
 public:
  Win32Platform();
  ~Win32Platform() override;

#ifdef VELUMO_COUNT_GDI
  // GDI objects the backend holds now; only in a test build, for leak tests.
  static int LiveGdiObjects();
#endif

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
