// The Wayland backend, on libwayland-client: each window a layer-shell overlay surface where
// the compositor has one, else a full-screen xdg_toplevel (ShellSurface), drawn as a stretched
// pixel of its colour and small tiles of ink drawn with FreeType (Pixels), its opacity in the
// buffers' alpha (WaylandWindow); one event loop on poll() over the compositor's socket with
// the Windows-spaced timer queue; the outputs from wl_output and xdg-output; input through
// xkbcommon (WaylandInput), the keyboard asked back from another program's surface or given
// way to it (KeyboardKeeper); a modal box of its own; the named mutex as an abstract Unix socket
// (WaylandGuard); and the local time following the system's zone (LocalClock). Wayland's
// headers stay inside the .cpp files. It lives in a module of its own (BackendModule.h).
#pragma once

#include <forms/Platform.h>

#include <memory>
#include <string>

namespace forms {

class WaylandBackend final : public Platform {
 public:
  // Connects to the compositor named by $WAYLAND_DISPLAY. Problem() says what failed, if that
  // did not work, or the compositor did not answer in time, or it lacks what the backend needs
  // (shm, sub-surfaces, viewports, a shell); empty when the backend can be used.
  WaylandBackend();
  ~WaylandBackend() override;
  const std::string& Problem() const { return problem_; }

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
  int MonitorDpi(MonitorId) override;
  NamedMutex CreateNamedMutex(std::string_view name, bool initialOwner) override;
  bool CloseHandle(THandle handle) override;
  LocalTime Now() override;
  std::string ExecutablePath() override;

  struct State;

 private:
  std::unique_ptr<State> state_;
  std::string problem_;
};

}  // namespace forms
