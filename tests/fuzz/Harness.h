// Stands between the program and the simulated desk: passes every platform call through and
// counts it, stops a program that runs away, checks that every paint stays inside its window
// and the area asked for, and records the input events the desk hands the program.
#pragma once

#include <SimPlatform.h>
#include <forms/Platform.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Input.h"

namespace velumo_fuzz {

// Thrown to get out of a program that calls the platform without end.
struct Runaway {};

class Harness final : public forms::Platform, public forms::PlatformEvents {
 public:
  using Fail = std::function<void(const std::string& kind, const std::string& what)>;

  Harness(forms::sim::SimPlatform& sim, std::size_t eventBudget, std::size_t callBudget, Fail fail)
      : sim_(sim), eventBudget_(eventBudget), callBudget_(callBudget), fail_(std::move(fail)) {}

  std::size_t Events() const { return events_; }
  std::size_t WindowsOpened() const { return windowsOpened_; }
  std::size_t Boxes() const { return boxes_; }

  // Input events handed over from now on go to a list of their own until the matching End.
  void BeginInput() { inputs_.emplace_back(); }
  std::vector<Input> EndInput();

  // Platform
  void SetEventSink(forms::PlatformEvents* sink) override;
  forms::WindowId OpenWindow(const forms::WindowParams& params) override;
  void DestroyWindow(forms::WindowId window) override;
  void SetWindowVisible(forms::WindowId window, bool visible) override;
  void SetWindowBounds(forms::WindowId window, const forms::TRect& bounds) override;
  void SetWindowCaption(forms::WindowId window, std::string_view caption) override;
  void SetWindowColor(forms::WindowId window, forms::TColor color) override;
  void SetWindowBorderless(forms::WindowId window, bool borderless) override;
  void SetWindowStayOnTop(forms::WindowId window, bool stayOnTop) override;
  void SetWindowAlpha(forms::WindowId window, bool layered, forms::BYTE alpha) override;
  void SetWindowCursor(forms::WindowId window, forms::TCursor cursor) override;
  void InvalidateRect(forms::WindowId window, const forms::TRect& rect) override;
  int DefaultTextHeight() override;
  forms::FontId OpenFont(const forms::FontSpec& face) override;
  void CloseFont(forms::FontId font) override;
  forms::TextExtent MeasureText(forms::FontId font, std::string_view text) override;
  void StartTimer(forms::TimerId timer, unsigned intervalMs) override;
  void StopTimer(forms::TimerId timer) override;
  void RunLoop() override;
  void QuitLoop() override;
  void ShowMessageBox(std::string_view text, std::string_view caption) override;
  std::vector<forms::MonitorId> Monitors() override;
  forms::TRect MonitorRect(forms::MonitorId monitor) override;
  int MonitorDpi(forms::MonitorId monitor) override;
  forms::NamedMutex CreateNamedMutex(std::string_view name, bool initialOwner) override;
  bool CloseHandle(forms::THandle handle) override;
  forms::LocalTime Now() override;
  std::string ExecutablePath() override;

  // PlatformEvents
  void Paint(forms::WindowId window, forms::Canvas& canvas, const forms::TRect& area) override;
  void MouseMove(forms::WindowId window, int x, int y, forms::TShiftState shift) override;
  void MouseDown(forms::WindowId window, forms::TMouseButton button, int x, int y, forms::TShiftState shift) override;
  void MouseUp(forms::WindowId window, forms::TMouseButton button, int x, int y, forms::TShiftState shift) override;
  void KeyDown(forms::WindowId window, forms::WORD key, forms::TShiftState shift) override;
  void KeyChar(forms::WindowId window, char ch) override;
  void TimerFired(forms::TimerId timer) override;
  void CloseRequested(forms::WindowId window) override;
  void Displaced(forms::WindowId window) override;
  void ScaleChanged(forms::WindowId window, int dpi) override;

 private:
  // Every call of the program counts; past its budget the run is stopped, and far past it
  // the program is pulled out of whatever loop it is in.
  void Call();
  void Event();
  void Record(Input e);

  forms::sim::SimPlatform& sim_;
  forms::PlatformEvents* app_ = nullptr;
  std::size_t eventBudget_, callBudget_;
  Fail fail_;
  std::size_t events_ = 0, calls_ = 0, windowsOpened_ = 0, boxes_ = 0;
  std::vector<std::vector<Input>> inputs_;
};

}  // namespace velumo_fuzz
