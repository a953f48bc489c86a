// The boundary between the window library and a backend (Win32, X11, the simulated desk).
// A backend translates native events into the few calls of PlatformEvents and carries out
// the verbs of Platform; every rule the program relies on lives above this line.
// Verb names avoid those that <windows.h> defines as macros (CreateWindow, MessageBox, DrawText).
#pragma once

#include <forms/Types.h>

#include <string>
#include <string_view>
#include <vector>

namespace forms {

using WindowId = std::uint32_t;
using FontId = std::uint32_t;
using TimerId = std::uint32_t;
using MonitorId = std::uint32_t;

struct FontSpec {
  std::string Name;
  int Height = 0;  // negative: character height in pixels, without internal leading
  bool Bold = false;
  bool operator==(const FontSpec&) const = default;
};

struct TextExtent {
  int Width = 0;
  int Height = 0;  // the font's line height
};

// Everything a native window needs when it is first shown.
struct WindowParams {
  std::string Caption;
  TRect Bounds;  // desktop position and client size
  TColor Color = clBlack;
  bool Borderless = true;
  bool StayOnTop = false;
  bool Layered = false;  // alpha applies only to layered windows
  BYTE Alpha = 255;
  TCursor Cursor = crDefault;
};

struct LocalTime {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};

struct MutexResult {
  THandle Handle = 0;
  DWORD Error = 0;  // the system's last error after creation, e.g. 183 when it existed already
};

// Drawing surface handed to PlatformEvents::Paint; everything drawn is clipped to the area painted.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void FillRect(const TRect& rect, TColor color) = 0;
  // Draws text with its top-left corner at (x, y), clipped to clip.
  virtual void DrawString(FontId font, int x, int y, std::string_view text, TColor color, const TRect& clip) = 0;
};

// What a backend reports to the library. Coordinates are client coordinates of the window.
class PlatformEvents {
 public:
  virtual ~PlatformEvents() = default;
  virtual void Paint(WindowId window, Canvas& canvas, const TRect& area) = 0;
  virtual void MouseMove(WindowId window, int x, int y, TShiftState shift) = 0;
  virtual void MouseDown(WindowId window, TMouseButton button, int x, int y, TShiftState shift) = 0;
  virtual void MouseUp(WindowId window, TMouseButton button, int x, int y, TShiftState shift) = 0;
  // Every key, modifiers and system keys included.
  virtual void KeyDown(WindowId window, WORD key, TShiftState shift) = 0;
  // A character typed without Alt, after its KeyDown.
  virtual void KeyChar(WindowId window, char ch) = 0;
  virtual void TimerFired(TimerId timer) = 0;
  // The system asks the window to close (the task bar's Close, a window manager).
  virtual void CloseRequested(WindowId window) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual void SetEventSink(PlatformEvents* sink) = 0;

  // Windows. OpenWindow shows the window, activated, with all of params in force before
  // its first paint.
  virtual WindowId OpenWindow(const WindowParams& params) = 0;
  virtual void DestroyWindow(WindowId window) = 0;
  virtual void SetWindowVisible(WindowId window, bool visible) = 0;
  virtual void SetWindowBounds(WindowId window, const TRect& bounds) = 0;
  virtual void SetWindowAlpha(WindowId window, BYTE alpha) = 0;
  // The pointer shape shown while the pointer is over the window.
  virtual void SetWindowCursor(WindowId window, TCursor cursor) = 0;
  virtual void InvalidateRect(WindowId window, const TRect& rect) = 0;

  // Text.
  virtual int DefaultTextHeight() = 0;
  virtual FontId OpenFont(const FontSpec& face) = 0;
  virtual void CloseFont(FontId font) = 0;
  virtual TextExtent MeasureText(FontId font, std::string_view text) = 0;

  // Timers: StartTimer (re)starts the count from now.
  virtual void StartTimer(TimerId timer, unsigned intervalMs) = 0;
  virtual void StopTimer(TimerId timer) = 0;

  // The event loop runs until QuitLoop, which also ends any modal loop under it.
  virtual void RunLoop() = 0;
  virtual void QuitLoop() = 0;
  // Modal box with an OK button, centred on the screen; timers go on ticking while it is up.
  // Returns when the user closes it or when the loop is quit.
  virtual void ShowMessageBox(std::string_view text, std::string_view caption) = 0;

  // Monitors in the system's order; a monitor's rectangle is read afresh at every call.
  virtual std::vector<MonitorId> Monitors() = 0;
  virtual TRect MonitorRect(MonitorId monitor) = 0;

  // Named single-instance object, released by the system when the process ends.
  virtual MutexResult CreateNamedMutex(std::string_view name, bool initialOwner) = 0;
  virtual bool CloseHandle(THandle handle) = 0;

  virtual LocalTime Now() = 0;
  virtual std::string ExecutablePath() = 0;
};

}  // namespace forms
