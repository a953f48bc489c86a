// The boundary between the window library and a backend (Win32, X11, the simulated desk).
// A backend translates native events into the few calls of PlatformEvents and carries out
// the verbs of Platform; every rule the program relies on lives above this line, and both
// sides speak only the library's own types. docs/porting.md says what each verb must do.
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
  // Where each character ends: Ends[i] is the width of the text's first i + 1 characters.
  std::vector<int> Ends;
  // Where each character's ink begins: at or after the end of the one before it, or before
  // that for a glyph that reaches into its neighbour.
  std::vector<int> InkStarts;
};

// Everything a native window needs when it is opened; each field is in force before the
// window is first drawn, and each can change later through the verb named beside it.
struct WindowParams {
  std::string Caption;         // the title the system shows (task bar, window list)  SetWindowCaption
  TRect Bounds;                // desktop position and client size, exactly           SetWindowBounds
  TColor Color = clBlack;      // fills what the window has not painted yet           SetWindowColor
  bool Borderless = true;      // no caption, frame or buttons: the client area is the whole window  SetWindowBorderless
  bool StayOnTop = false;      // in the top-most band, above every other window      SetWindowStayOnTop
  bool Layered = false;        // Alpha applies; otherwise the window is opaque        SetWindowAlpha
  BYTE Alpha = 255;            // 0 invisible to 255 opaque, while Layered            SetWindowAlpha
  TCursor Cursor = crDefault;  // the pointer's shape over the client area            SetWindowCursor
  // A native window of another program to live in, as its child (a screensaver's preview):
  // Bounds are then in its client area, the window is clipped to it, never top-most or
  // active, and goes with it (reported as CloseRequested). 0: a window of the desk. Only the
  // Win32 backend has such windows; the others ignore it.
  THandle ParentWindow = 0;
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

struct NamedMutex {
  THandle Handle = 0;    // 0 when none could be had
  bool Existed = false;  // the name was held already, by this process or another
};

// Drawing surface handed to PlatformEvents::Paint, in client coordinates; everything drawn
// is clipped to the area painted.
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
  // Another program's window took this window's place for good: the keyboard (not a grab or
  // a lock screen, which are let be) and the desk would not give it back, or the pointer from
  // where it rested over the window. Reported once.
  virtual void Displaced(WindowId window) = 0;
  // The system draws the window at another scale now (its monitor's scale changed, or it
  // went to a monitor of another scale): dpi as MonitorDpi gives it.
  virtual void ScaleChanged(WindowId window, int dpi) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual void SetEventSink(PlatformEvents* sink) = 0;

  // Windows. OpenWindow shows the window, activated, with all of params in force before
  // its first paint. The setters change one property of a window that is open.
  virtual WindowId OpenWindow(const WindowParams& params) = 0;
  virtual void DestroyWindow(WindowId window) = 0;
  virtual void SetWindowVisible(WindowId window, bool visible) = 0;
  virtual void SetWindowBounds(WindowId window, const TRect& bounds) = 0;
  virtual void SetWindowCaption(WindowId window, std::string_view caption) = 0;
  virtual void SetWindowColor(WindowId window, TColor color) = 0;
  virtual void SetWindowBorderless(WindowId window, bool borderless) = 0;
  virtual void SetWindowStayOnTop(WindowId window, bool stayOnTop) = 0;
  virtual void SetWindowAlpha(WindowId window, bool layered, BYTE alpha) = 0;
  virtual void SetWindowCursor(WindowId window, TCursor cursor) = 0;
  // The area is painted again through PlatformEvents::Paint, soon, from the event loop.
  virtual void InvalidateRect(WindowId window, const TRect& rect) = 0;

  // Text. The default font's height at the first monitor's scale; 0 for a system with no
  // default font of its own, whose windows draw the designs at their monitors' scales exactly.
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
  // A monitor's scale in dots per inch, 96 at 100 %: a window on it draws the designs' 96-dpi
  // pixels at this many device pixels an inch. A desk of one scale gives it for every monitor.
  virtual int MonitorDpi(MonitorId monitor) = 0;

  // Named single-instance object, released by the system when the process ends. The
  // creator owns a new one when it asks to; ownership matters only to a process waiting on
  // it, where the system has such waits.
  virtual NamedMutex CreateNamedMutex(std::string_view name, bool initialOwner) = 0;
  virtual bool CloseHandle(THandle handle) = 0;

  virtual LocalTime Now() = 0;
  virtual std::string ExecutablePath() = 0;
};

}  // namespace forms
