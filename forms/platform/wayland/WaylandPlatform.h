// The Wayland backend as the executable sees it: the backend itself (WaylandBackend.h) is a
// module beside the executable, velumo-wayland.so, loaded only when this is made, so that the
// program on X11 maps none of the Wayland side's libraries (libwayland, xkbcommon, pixman).
// Every verb goes to the backend the module made.
#pragma once

#include <forms/Platform.h>

#include <memory>

namespace forms {

class WaylandPlatform final : public Platform {
 public:
  // Loads the module and connects to the compositor named by $WAYLAND_DISPLAY; Connected()
  // tells whether both worked and the compositor has what the backend needs.
  WaylandPlatform();
  ~WaylandPlatform() override;
  bool Connected() const { return backend_ != nullptr; }

  void SetEventSink(PlatformEvents* sink) override { backend_->SetEventSink(sink); }
  WindowId OpenWindow(const WindowParams& params) override { return backend_->OpenWindow(params); }
  void DestroyWindow(WindowId window) override { backend_->DestroyWindow(window); }
  void SetWindowVisible(WindowId window, bool visible) override { backend_->SetWindowVisible(window, visible); }
  void SetWindowBounds(WindowId window, const TRect& bounds) override { backend_->SetWindowBounds(window, bounds); }
  void SetWindowCaption(WindowId window, std::string_view caption) override {
    backend_->SetWindowCaption(window, caption);
  }
  void SetWindowColor(WindowId window, TColor color) override { backend_->SetWindowColor(window, color); }
  void SetWindowBorderless(WindowId window, bool borderless) override {
    backend_->SetWindowBorderless(window, borderless);
  }
  void SetWindowStayOnTop(WindowId window, bool stayOnTop) override { backend_->SetWindowStayOnTop(window, stayOnTop); }
  void SetWindowAlpha(WindowId window, bool layered, BYTE alpha) override {
    backend_->SetWindowAlpha(window, layered, alpha);
  }
  void SetWindowCursor(WindowId window, TCursor cursor) override { backend_->SetWindowCursor(window, cursor); }
  void InvalidateRect(WindowId window, const TRect& rect) override { backend_->InvalidateRect(window, rect); }
  int DefaultTextHeight() override { return backend_->DefaultTextHeight(); }
  FontId OpenFont(const FontSpec& face) override { return backend_->OpenFont(face); }
  void CloseFont(FontId font) override { backend_->CloseFont(font); }
  TextExtent MeasureText(FontId font, std::string_view text) override { return backend_->MeasureText(font, text); }
  void StartTimer(TimerId timer, unsigned intervalMs) override { backend_->StartTimer(timer, intervalMs); }
  void StopTimer(TimerId timer) override { backend_->StopTimer(timer); }
  void RunLoop() override { backend_->RunLoop(); }
  void QuitLoop() override { backend_->QuitLoop(); }
  void ShowMessageBox(std::string_view text, std::string_view caption) override {
    backend_->ShowMessageBox(text, caption);
  }
  std::vector<MonitorId> Monitors() override { return backend_->Monitors(); }
  TRect MonitorRect(MonitorId monitor) override { return backend_->MonitorRect(monitor); }
  NamedMutex CreateNamedMutex(std::string_view name, bool initialOwner) override {
    return backend_->CreateNamedMutex(name, initialOwner);
  }
  bool CloseHandle(THandle handle) override { return backend_->CloseHandle(handle); }
  LocalTime Now() override { return backend_->Now(); }
  std::string ExecutablePath() override { return backend_->ExecutablePath(); }

 private:
  struct Unload {
    void operator()(void* module) const;
  };
  std::unique_ptr<void, Unload> module_;    // declared first: it goes after the backend
  std::unique_ptr<Platform> backend_;
};

}  // namespace forms
