// One simulated process on a simulated desk: a headless backend whose event loop runs in
// virtual time. Input, clock jumps and monitor changes are scheduled actions; the loop runs
// them, fires timers on the 15.625 ms system tick, and paints what was invalidated. What a
// user would see is kept for inspection.
#pragma once

#include <forms/Platform.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <DoubleClicks.h>
#include <TickTimers.h>

#include "SimDesk.h"
#include "SimKeyboard.h"

namespace forms::sim {

struct DrawnText {
  std::string Text;
  int X = 0;
  int Y = 0;
  TRect Clip;
};

struct SimWindow {
  WindowParams Params;  // every property as last set
  bool Visible = true;
  std::vector<TRect> Invalid;
  // The latest paints, oldest first, and the text they drew; a long run keeps only the last
  // kRecorded of each, so the record does not grow for ever.
  static constexpr std::size_t kRecorded = 1024;
  std::vector<TRect> Painted;
  std::vector<DrawnText> Drawn;
};

struct SimMessageBox {
  std::string Text;
  std::string Caption;
};

class SimPlatform final : public Platform {
 public:
  SimPlatform(Desk& desk, int copy);
  ~SimPlatform() override;  // the process ends: the system closes its handles

  Desk& TheDesk() { return desk_; }
  int Copy() const { return copy_; }

  // Runs action inside the event loop at desk time t; actions of one instant run in the order
  // they were scheduled, before the timers of that instant.
  void At(Micros t, std::function<void()> action);
  // Ends every loop at once, as if the process were stopped.
  void Stop() { stopped_ = true; }
  bool Stopped() const { return stopped_; }

  // A user at the desk, in client coordinates of a window.
  void UserMove(WindowId window, int x, int y);
  void UserPress(WindowId window, int x, int y, TMouseButton button = TMouseButton::mbLeft);
  void UserRelease(WindowId window, int x, int y, TMouseButton button = TMouseButton::mbLeft);
  void UserKey(const SimKey& key);
  // The user gives a window the keyboard by other means (a window switcher, say).
  void UserActivate(WindowId window);
  // Another program's window takes the keyboard from this one and keeps it, as a desk that
  // keeps no top-most promise lets it: keys go there from now on.
  void Displace(WindowId window);
  // A character arrives with no key press of its own, as an input method sends one.
  void UserChar(char ch);
  // The user sets a monitor's scale: each window lying mostly on it is told.
  void ScaleMonitor(std::size_t index, int dpi);
  // The other program's window a child window lives in goes, and the system destroys the
  // child with it.
  void ParentDestroyed(WindowId window);

  // What a user would see.
  const std::map<WindowId, SimWindow>& Windows() const { return windows_; }
  std::map<WindowId, SimWindow>& Windows() { return windows_; }
  const std::optional<SimMessageBox>& MessageBoxUp() const { return box_; }
  TCursor PointerShape() const;
  WindowId ActiveWindow() const { return active_; }
  std::size_t OpenHandles() const { return handles_.size(); }
  // How often the program had text measured: its cost, as a user's machine would pay it.
  std::size_t Measurements() const { return measurements_; }

  // Platform
  void SetEventSink(PlatformEvents* sink) override { events_ = sink; }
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
  void CloseFont(FontId font) override { fonts_.erase(font); }
  TextExtent MeasureText(FontId font, std::string_view text) override;
  void StartTimer(TimerId timer, unsigned intervalMs) override;
  void StopTimer(TimerId timer) override { timers_.Stop(timer); }
  void RunLoop() override;
  void QuitLoop() override { quit_ = true; }
  void ShowMessageBox(std::string_view text, std::string_view caption) override;
  std::vector<MonitorId> Monitors() override;
  TRect MonitorRect(MonitorId monitor) override;
  int MonitorDpi(MonitorId monitor) override { return desk_.Monitors().at(monitor).Dpi; }
  NamedMutex CreateNamedMutex(std::string_view name, bool initialOwner) override;
  bool CloseHandle(THandle handle) override;
  LocalTime Now() override;
  std::string ExecutablePath() override { return desk_.ExecutablePath; }

 private:
  class Canvas;

  // Runs actions, timers and paints in time order until done() holds.
  void Pump(const std::function<bool()>& done);
  void RunActionsAt(Micros t, const std::function<bool()>& done);
  void FireTimersAt(Micros t, const std::function<bool()>& done);
  void PaintInvalid();
  void InvalidateAll(SimWindow& window);

  SimWindow* Find(WindowId window);
  // When the active window goes, the topmost visible one left takes the keyboard.
  void ActivateTopmost();
  WindowId WindowAtPointer() const;
  void MovePointer(int desktopX, int desktopY);
  TShiftState ButtonState() const;

  Desk& desk_;
  int copy_;
  Micros start_;
  PlatformEvents* events_ = nullptr;
  bool quit_ = false;
  bool stopped_ = false;

  std::multimap<Micros, std::function<void()>> actions_;
  TickTimers timers_;

  std::map<WindowId, SimWindow> windows_;
  std::vector<WindowId> zOrder_;  // bottom first
  WindowId nextWindow_ = 1;
  WindowId active_ = 0;

  std::map<FontId, FontSpec> fonts_;
  FontId nextFont_ = 1;
  std::size_t measurements_ = 0;

  int pointerX_ = -1000000;
  int pointerY_ = -1000000;
  unsigned buttons_ = 0;
  WindowId capture_ = 0;
  DoubleClicks doubleClicks_;

  std::optional<SimMessageBox> box_;
  std::map<THandle, std::string> handles_;
  THandle nextHandle_ = 0;
};

}  // namespace forms::sim
