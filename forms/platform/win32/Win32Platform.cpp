// What this backend implements, in Win32 terms:
//  - windows: WS_POPUP (bsNone) with WS_EX_LAYERED and WS_EX_TOPMOST; opacity through
//    SetLayeredWindowAttributes(LWA_ALPHA), set before the window is first shown; every
//    pixel is painted in WM_PAINT, in the form's colour, so the class has no brush;
//  - the application window: hidden (no size), titled with the application's title and
//    owner of every form, so that the task bar and Alt+Tab list the program once, by that
//    title, however many forms it shows; made with the first form;
//  - a form with a parent window of another program (a screensaver's preview) is a
//    WS_CHILD of it, and closes when the system destroys it with its parent, or when the
//    parent is found gone, looked for four times a second (when the parent's process is
//    killed, Wine takes the child with it without a word to the child's process);
//  - painting: WM_PAINT walks the update region's rectangles, each drawn into a memory bitmap
//    by the library and copied to the screen in one BitBlt, so nothing flickers;
//  - the pointer: WM_SETCURSOR over the client area sets the window's shape (none or arrow);
//  - input: WM_KEYDOWN/WM_SYSKEYDOWN, WM_CHAR, mouse messages with capture on press;
//  - timers on a message-only window with SetTimer, the interval handed on unchanged;
//  - scale: the manifest makes the process per-monitor DPI aware (v2), so every size is in
//    device pixels; each monitor's DPI from GetDpiForMonitor (shcore, loaded when there),
//    else the system DPI; WM_DPICHANGED is reported and the window kept on its monitor.
#include "Win32Platform.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <windowsx.h>
// After windows.h: only the declaration of GetDpiForMonitor, called through a pointer.
#include <shellscalingapi.h>

#include <MonitorIds.h>
#include <forms/SysUtils.h>

#include <map>
#include <string>
#include <vector>

#ifdef VELUMO_CAPTURE_PAINTS
#include "Win32PaintCapture.h"
#endif

namespace forms {

namespace {

constexpr char kFormClass[] = "VelumoForm";
constexpr char kTimerClass[] = "VelumoTimers";
constexpr char kApplicationClass[] = "VelumoApplication";

// The timer that looks for the parent windows of child windows, and how often. Its id lies
// above every library timer's, which have 32 bits.
constexpr UINT_PTR kParentWatch = UINT_PTR{1} << 32;
constexpr UINT kParentWatchMs = 250;

// Every GDI object the backend makes has one owner below that frees it. A test build
// (VELUMO_COUNT_GDI) counts them, since Wine cannot tell how many a process holds.
#ifdef VELUMO_COUNT_GDI
int liveGdiObjects = 0;
void Made(const void* handle) { liveGdiObjects += handle != nullptr; }
void Freed() { --liveGdiObjects; }
#else
void Made(const void*) {}
void Freed() {}
#endif

// Owns one GDI object and deletes it.
template <class H>
class GdiObject {
 public:
  explicit GdiObject(H handle = nullptr) : handle_(handle) { Made(handle); }
  GdiObject(GdiObject&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  GdiObject& operator=(GdiObject&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~GdiObject() {
    if (handle_ && DeleteObject(handle_)) Freed();
  }
  H get() const { return handle_; }

 private:
  H handle_;
};

class MemoryDC {
 public:
  explicit MemoryDC(HDC compatible) : dc_(CreateCompatibleDC(compatible)) { Made(dc_); }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  ~MemoryDC() {
    if (dc_ && DeleteDC(dc_)) Freed();
  }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// Selects an object into a DC for as long as it lives.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  ~Selection() { SelectObject(dc_, old_); }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

RECT ToRect(const TRect& r) { return {r.Left, r.Top, r.Right(), r.Bottom()}; }
TRect FromRect(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

TShiftState KeyboardShift() {
  TShiftState shift;
  if (GetKeyState(VK_SHIFT) < 0) shift = shift | ssShift;
  if (GetKeyState(VK_CONTROL) < 0) shift = shift | ssCtrl;
  if (GetKeyState(VK_MENU) < 0) shift = shift | ssAlt;
  return shift;
}

TShiftState MouseShift(WPARAM keys) {
  TShiftState shift = KeyboardShift();
  if (keys & MK_LBUTTON) shift = shift | ssLeft;
  if (keys & MK_RBUTTON) shift = shift | ssRight;
  if (keys & MK_MBUTTON) shift = shift | ssMiddle;
  return shift;
}

// The running executable's path.
std::string ModulePath() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
}

HCURSOR CursorShape(TCursor cursor) { return cursor == crNone ? nullptr : LoadCursor(nullptr, IDC_ARROW); }

// Draws in client coordinates into a back buffer whose origin is the painted area's corner.
class GdiCanvas final : public Canvas {
 public:
  GdiCanvas(HDC dc, const std::map<FontId, GdiObject<HFONT>>& fonts) : dc_(dc), fonts_(fonts) {}

  void FillRect(const TRect& rect, TColor color) override {
    const GdiObject<HBRUSH> brush(CreateSolidBrush(color));
    const RECT r = ToRect(rect);
    ::FillRect(dc_, &r, brush.get());
  }

  void DrawString(FontId font, int x, int y, std::string_view text, TColor color, const TRect& clip) override {
    const auto it = fonts_.find(font);
    if (it == fonts_.end()) return;
    const int saved = SaveDC(dc_);
    IntersectClipRect(dc_, clip.Left, clip.Top, clip.Right(), clip.Bottom());
    SelectObject(dc_, it->second.get());
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, color);
    TextOutA(dc_, x, y, text.data(), static_cast<int>(text.size()));
    RestoreDC(dc_, saved);
  }

 private:
  HDC dc_;
  const std::map<FontId, GdiObject<HFONT>>& fonts_;
};

int SystemDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// Each monitor's DPI comes from shcore (Windows 8.1 on), loaded at run time, so that the
// program still starts, at the system DPI, where it is missing.
class MonitorDpiSource {
 public:
  MonitorDpiSource() : shcore_(LoadLibraryA("shcore.dll")) {
    if (shcore_) {
      getDpi_ = reinterpret_cast<decltype(&GetDpiForMonitor)>(
          reinterpret_cast<void*>(GetProcAddress(shcore_, "GetDpiForMonitor")));
    }
  }
  ~MonitorDpiSource() {
    if (shcore_) FreeLibrary(shcore_);
  }
  MonitorDpiSource(const MonitorDpiSource&) = delete;
  MonitorDpiSource& operator=(const MonitorDpiSource&) = delete;

  int Dpi(HMONITOR monitor) const {
    UINT x = 0, y = 0;
    if (getDpi_ && getDpi_(monitor, MDT_EFFECTIVE_DPI, &x, &y) == S_OK && y > 0) return static_cast<int>(y);
    return SystemDpi();
  }

 private:
  HMODULE shcore_;
  decltype(&GetDpiForMonitor) getDpi_ = nullptr;
};

}  // namespace

#ifdef VELUMO_COUNT_GDI
int Win32Platform::LiveGdiObjects() { return liveGdiObjects; }
#endif

struct Win32Platform::State {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  PlatformEvents* events = nullptr;
  HWND timerWindow = nullptr;
  HWND applicationWindow = nullptr;
  HWND lastActive = nullptr;  // the form the application window hands the activation on to
  std::map<WindowId, HWND> hosts;  // each child window's parent, of another program
  std::map<WindowId, HWND> windows;
  std::map<HWND, TCursor> cursors;
  WindowId nextWindow = 1;
  std::map<FontId, GdiObject<HFONT>> fonts;
  FontId nextFont = 1;
  MemoryDC measuring{nullptr};
  std::vector<HMONITOR> monitors;
  std::vector<TRect> lastMonitorRects;
  MonitorDpiSource dpis;

  WindowId IdOf(HWND hwnd) const {
    for (const auto& [id, w] : windows) {
      if (w == hwnd) return id;
    }
    return 0;
  }
  HWND Find(WindowId id) const {
    const auto it = windows.find(id);
    return it == windows.end() ? nullptr : it->second;
  }

  void Paint(HWND hwnd, WindowId id) {
    GdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    const bool hasRegion = GetUpdateRgn(hwnd, region.get(), FALSE) > NULLREGION;
    std::vector<RECT> areas;
    if (hasRegion) {
      const DWORD size = GetRegionData(region.get(), 0, nullptr);
      std::vector<char> buffer(size);
      auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
      if (size && GetRegionData(region.get(), size, data)) {
        const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
        areas.assign(rects, rects + data->rdh.nCount);
      }
    }
    PAINTSTRUCT ps;
    const HDC screen = BeginPaint(hwnd, &ps);
    if (areas.empty()) areas.push_back(ps.rcPaint);
    for (const RECT& area : areas) {
      const int w = area.right - area.left, h = area.bottom - area.top;
      if (w <= 0 || h <= 0) continue;
      MemoryDC buffer(screen);
      const GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen, w, h));
      const Selection selected(buffer.get(), bitmap.get());
      SetViewportOrgEx(buffer.get(), -area.left, -area.top, nullptr);
      GdiCanvas canvas(buffer.get(), fonts);
      if (events) events->Paint(id, canvas, FromRect(area));
      SetViewportOrgEx(buffer.get(), 0, 0, nullptr);
      BitBlt(screen, area.left, area.top, w, h, buffer.get(), 0, 0, SRCCOPY);
#ifdef VELUMO_CAPTURE_PAINTS
      CapturePaint(hwnd, buffer.get(), area);
#endif
    }
    EndPaint(hwnd, &ps);
  }

  LRESULT FormMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const WindowId id = IdOf(hwnd);
    if (!id || !events) return DefWindowProcA(hwnd, message, wParam, lParam);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
      case WM_PAINT:
        Paint(hwnd, id);
        return 0;
      case WM_ERASEBKGND:
        return 1;  // every pixel is painted in WM_PAINT
      case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
          ::SetCursor(CursorShape(cursors[hwnd]));
          return TRUE;
        }
        break;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        events->KeyDown(id, static_cast<WORD>(wParam), KeyboardShift());
        return 0;  // not to DefWindowProc: F10 and Alt would open the system menu
      case WM_SYSKEYUP:
      case WM_SYSCHAR:
        return 0;  // Alt+letter gives a key-down but no character
      case WM_CHAR:
        events->KeyChar(id, static_cast<char>(wParam));
        return 0;
      case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
        break;
      case WM_MOUSEMOVE:
        events->MouseMove(id, x, y, MouseShift(wParam));
        return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN: {
        SetCapture(hwnd);
        const TMouseButton button = message == WM_RBUTTONDOWN   ? TMouseButton::mbRight
                                    : message == WM_MBUTTONDOWN ? TMouseButton::mbMiddle
                                                                : TMouseButton::mbLeft;
        TShiftState shift = MouseShift(wParam);
        if (message == WM_LBUTTONDBLCLK) shift = shift | ssDouble;
        events->MouseDown(id, button, x, y, shift);
        return 0;
      }
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP: {
        if ((wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0) ReleaseCapture();
        const TMouseButton button = message == WM_RBUTTONUP   ? TMouseButton::mbRight
                                    : message == WM_MBUTTONUP ? TMouseButton::mbMiddle
                                                              : TMouseButton::mbLeft;
        events->MouseUp(id, button, x, y, MouseShift(wParam));
        return 0;
      }
      case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) lastActive = hwnd;
        break;
      case WM_CLOSE:
        events->CloseRequested(id);
        return 0;
      case WM_GETDPISCALEDSIZE: {
        // A window covering a monitor keeps its size in device pixels at any scale.
        RECT outer;
        GetWindowRect(hwnd, &outer);
        *reinterpret_cast<SIZE*>(lParam) = {outer.right - outer.left, outer.bottom - outer.top};
        return TRUE;
      }
      case WM_DPICHANGED:
        // The library rescales the labels; the window stays where the form put it, on its
        // monitor, instead of taking the rectangle Windows suggests, scaled from its old one.
        events->ScaleChanged(id, HIWORD(wParam));
        return 0;
      case WM_DESTROY:
        // Still ours, so not destroyed by us: the system took it with its parent window.
        Orphaned(id);
        return 0;
      default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

  // A child window whose parent has gone: forgotten, and the form told, as if closed.
  void Orphaned(WindowId id) {
    Forget(id);
    if (events) events->CloseRequested(id);
  }

  void Forget(WindowId id) {
    const HWND hwnd = Find(id);
    windows.erase(id);
    cursors.erase(hwnd);
    if (lastActive == hwnd) lastActive = nullptr;
    if (hosts.erase(id) && hosts.empty()) KillTimer(timerWindow, kParentWatch);
  }

  void WatchHosts() {
    std::vector<WindowId> orphans;
    for (const auto& [id, host] : hosts) {
      if (!IsWindow(host) || !IsWindow(Find(id))) orphans.push_back(id);
    }
    for (const WindowId id : orphans) Orphaned(id);
  }

  // The owner of every top-level form, made with the first.
  HWND ApplicationWindow() {
    if (applicationWindow) return applicationWindow;
    const std::string title = ChangeFileExt(ExtractFileName(ModulePath()), "");
    applicationWindow = CreateWindowExA(0, kApplicationClass, title.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                                        0, 0, nullptr, nullptr, instance, nullptr);
    SetWindowLongPtrA(applicationWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(applicationWindow, SW_SHOWNOACTIVATE);
    return applicationWindow;
  }

  LRESULT ApplicationMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_ACTIVATE:
        // Chosen in the task bar or with Alt+Tab: the form that was active takes over.
        if (LOWORD(wParam) != WA_INACTIVE && lastActive) SetActiveWindow(lastActive);
        return 0;
      case WM_CLOSE: {
        // Closed from the task bar: every form is asked to close, first made first, as the
        // program closes them itself.
        std::vector<WindowId> ids;
        for (const auto& [id, w] : windows) ids.push_back(id);
        for (const WindowId id : ids) {
          if (events && windows.count(id)) events->CloseRequested(id);
        }
        return 0;
      }
      default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
  }

  static LRESULT CALLBACK ApplicationProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<State*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    return state ? state->ApplicationMessage(hwnd, message, wParam, lParam)
                 : DefWindowProcA(hwnd, message, wParam, lParam);
  }

  static LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* state = reinterpret_cast<State*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    return state ? state->FormMessage(hwnd, message, wParam, lParam) : DefWindowProcA(hwnd, message, wParam, lParam);
  }

  static LRESULT CALLBACK TimerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<State*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == WM_TIMER && state && wParam == kParentWatch) {
      state->WatchHosts();
      return 0;
    }
    if (message == WM_TIMER && state && state->events) {
      state->events->TimerFired(static_cast<TimerId>(wParam));
      return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
};

Win32Platform::Win32Platform() : state_(std::make_unique<State>()) {
  WNDCLASSEXA form{};
  form.cbSize = sizeof form;
  form.style = CS_DBLCLKS;  // double clicks arrive as WM_LBUTTONDBLCLK
  form.lpfnWndProc = State::FormProc;
  form.hInstance = state_->instance;
  form.hIcon = LoadIconA(state_->instance, MAKEINTRESOURCEA(1));
  form.lpszClassName = kFormClass;
  RegisterClassExA(&form);

  WNDCLASSEXA application{};
  application.cbSize = sizeof application;
  application.lpfnWndProc = State::ApplicationProc;
  application.hInstance = state_->instance;
  application.hIcon = form.hIcon;
  application.lpszClassName = kApplicationClass;
  RegisterClassExA(&application);

  WNDCLASSEXA timers{};
  timers.cbSize = sizeof timers;
  timers.lpfnWndProc = State::TimerProc;
  timers.hInstance = state_->instance;
  timers.lpszClassName = kTimerClass;
  RegisterClassExA(&timers);
  state_->timerWindow = CreateWindowExA(0, kTimerClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, state_->instance, nullptr);
  SetWindowLongPtrA(state_->timerWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state_.get()));

  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&state_->monitors));
  state_->lastMonitorRects.resize(state_->monitors.size());
}

Win32Platform::~Win32Platform() {
  const auto windows = std::move(state_->windows);
  state_->windows.clear();
  for (const auto& [id, hwnd] : windows) ::DestroyWindow(hwnd);
  if (state_->applicationWindow) ::DestroyWindow(state_->applicationWindow);
  if (state_->timerWindow) ::DestroyWindow(state_->timerWindow);
  UnregisterClassA(kFormClass, state_->instance);
  UnregisterClassA(kApplicationClass, state_->instance);
  UnregisterClassA(kTimerClass, state_->instance);
}

void Win32Platform::SetEventSink(PlatformEvents* sink) { state_->events = sink; }

WindowId Win32Platform::OpenWindow(const WindowParams& params) {
  const auto parent = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(params.ParentWindow));
  DWORD style = parent ? WS_CHILD | WS_CLIPSIBLINGS : params.Borderless ? WS_POPUP : WS_OVERLAPPEDWINDOW;
  DWORD exStyle = 0;
  if (params.Layered && !parent) exStyle |= WS_EX_LAYERED;
  if (params.StayOnTop && !parent) exStyle |= WS_EX_TOPMOST;
  RECT outer = ToRect(params.Bounds);
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  const WindowId id = state_->nextWindow++;
  state_->windows[id] = nullptr;
  const HWND hwnd = CreateWindowExA(exStyle, kFormClass, params.Caption.c_str(), style, outer.left, outer.top,
                                    outer.right - outer.left, outer.bottom - outer.top,
                                    parent ? parent : state_->ApplicationWindow(), nullptr, state_->instance,
                                    state_.get());
  state_->windows[id] = hwnd;
  // A parent window gone before its child could be made: there is nothing to show in.
  if (!hwnd && parent) PostQuitMessage(0);
  state_->cursors[hwnd] = params.Cursor;
  // The opacity is in force before the window is first drawn, so it never shows opaque.
  if (exStyle & WS_EX_LAYERED) SetLayeredWindowAttributes(hwnd, 0, params.Alpha, LWA_ALPHA);
  // No UpdateWindow here: the first paint comes through the message loop. Painted at once,
  // before Wine has mapped the layered window, it would be lost and the window stay black.
  ShowWindow(hwnd, parent ? SW_SHOWNA : SW_SHOW);
  if (parent && hwnd) {
    state_->hosts[id] = parent;
    SetTimer(state_->timerWindow, kParentWatch, kParentWatchMs, nullptr);
  } else if (!parent) {
    SetForegroundWindow(hwnd);
  }
  return id;
}

void Win32Platform::DestroyWindow(WindowId window) {
  const HWND hwnd = state_->Find(window);
  // Forgotten first, so that its WM_DESTROY is known to be ours.
  state_->Forget(window);
  if (hwnd) ::DestroyWindow(hwnd);
}

void Win32Platform::SetWindowVisible(WindowId window, bool visible) {
  if (const HWND hwnd = state_->Find(window)) ShowWindow(hwnd, visible ? SW_SHOW : SW_HIDE);
}

void Win32Platform::SetWindowBounds(WindowId window, const TRect& bounds) {
  const HWND hwnd = state_->Find(window);
  if (!hwnd) return;
  RECT outer = ToRect(bounds);
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)));
  SetWindowPos(hwnd, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Platform::SetWindowCaption(WindowId window, std::string_view caption) {
  if (const HWND hwnd = state_->Find(window)) SetWindowTextA(hwnd, std::string(caption).c_str());
}

void Win32Platform::SetWindowColor(WindowId, TColor) {}  // the library repaints in the new colour

void Win32Platform::SetWindowBorderless(WindowId window, bool borderless) {
  const HWND hwnd = state_->Find(window);
  if (!hwnd) return;
  // The client area stays where it is; the frame grows or goes around it.
  RECT client;
  GetClientRect(hwnd, &client);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const LONG_PTR visible = GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_VISIBLE;
  const DWORD style = (borderless ? WS_POPUP : WS_OVERLAPPEDWINDOW) | static_cast<DWORD>(visible);
  SetWindowLongPtrA(hwnd, GWL_STYLE, style);
  AdjustWindowRectEx(&client, style, FALSE, static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)));
  SetWindowPos(hwnd, nullptr, client.left, client.top, client.right - client.left, client.bottom - client.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Win32Platform::SetWindowStayOnTop(WindowId window, bool stayOnTop) {
  const HWND hwnd = state_->Find(window);
  if (hwnd && !(GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD)) {
    SetWindowPos(hwnd, stayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void Win32Platform::SetWindowAlpha(WindowId window, bool layered, BYTE alpha) {
  const HWND hwnd = state_->Find(window);
  if (!hwnd || (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD)) return;  // child windows are opaque
  const LONG_PTR exStyle = GetWindowLongPtrA(hwnd, GWL_EXSTYLE);
  const LONG_PTR wanted = layered ? exStyle | WS_EX_LAYERED : exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYERED);
  if (wanted != exStyle) SetWindowLongPtrA(hwnd, GWL_EXSTYLE, wanted);
  // A window made layered shows nothing until its attributes are set.
  if (layered) SetLayeredWindowAttributes(hwnd, 0, alpha, LWA_ALPHA);
}

void Win32Platform::SetWindowCursor(WindowId window, TCursor cursor) {
  const HWND hwnd = state_->Find(window);
  if (!hwnd) return;
  state_->cursors[hwnd] = cursor;
  POINT pointer;
  if (GetCursorPos(&pointer) && WindowFromPoint(pointer) == hwnd) ::SetCursor(CursorShape(cursor));
}

void Win32Platform::InvalidateRect(WindowId window, const TRect& rect) {
  if (const HWND hwnd = state_->Find(window)) {
    const RECT r = ToRect(rect);
    ::InvalidateRect(hwnd, &r, FALSE);
  }
}

int Win32Platform::DefaultTextHeight() {
  // The designs were made where the default font is 13 pixels high, at 96 dots per inch.
  return MulDiv(13, state_->monitors.empty() ? SystemDpi() : MonitorDpi(0), 96);
}

FontId Win32Platform::OpenFont(const FontSpec& face) {
  const FontId id = state_->nextFont++;
  state_->fonts.emplace(id, GdiObject<HFONT>(CreateFontA(face.Height, 0, 0, 0, face.Bold ? FW_BOLD : FW_NORMAL, FALSE,
                                                         FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                                                         face.Name.c_str())));
  return id;
}

void Win32Platform::CloseFont(FontId font) { state_->fonts.erase(font); }

TextExtent Win32Platform::MeasureText(FontId font, std::string_view text) {
  const auto it = state_->fonts.find(font);
  if (it == state_->fonts.end()) return {};
  const HDC dc = state_->measuring.get();
  const Selection selected(dc, it->second.get());
  TextExtent extent;
  extent.Ends.resize(text.size());
  SIZE size{};
  GetTextExtentExPointA(dc, text.data(), static_cast<int>(text.size()), 0, nullptr, extent.Ends.data(), &size);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  extent.Width = size.cx;
  extent.Height = metrics.tmHeight;
  // A glyph's ink begins its A width after its place; a negative one reaches to the left.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const UINT c = static_cast<unsigned char>(text[i]);
    ABC abc{};
    const int place = i > 0 ? extent.Ends[i - 1] : 0;
    extent.InkStarts.push_back(GetCharABCWidthsA(dc, c, c, &abc) ? place + abc.abcA : place);
  }
  return extent;
}

void Win32Platform::StartTimer(TimerId timer, unsigned intervalMs) {
  SetTimer(state_->timerWindow, timer, intervalMs, nullptr);  // an existing timer restarts
}

void Win32Platform::StopTimer(TimerId timer) { KillTimer(state_->timerWindow, timer); }

void Win32Platform::RunLoop() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void Win32Platform::QuitLoop() { PostQuitMessage(0); }

void Win32Platform::ShowMessageBox(std::string_view text, std::string_view caption) {
  // The box's own loop dispatches the timers; a WM_QUIT posted under it ends it.
  MessageBoxA(GetActiveWindow(), std::string(text).c_str(), std::string(caption).c_str(),
              MB_OK | MB_TOPMOST | MB_SETFOREGROUND);
}

std::vector<MonitorId> Win32Platform::Monitors() { return MonitorIds(state_->monitors.size()); }

TRect Win32Platform::MonitorRect(MonitorId monitor) {
  if (monitor >= state_->monitors.size()) return {};
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // A monitor that has gone keeps the rectangle it last had.
  if (GetMonitorInfoA(state_->monitors[monitor], &info)) state_->lastMonitorRects[monitor] = FromRect(info.rcMonitor);
  return state_->lastMonitorRects[monitor];
}

int Win32Platform::MonitorDpi(MonitorId monitor) {
  if (monitor >= state_->monitors.size()) return SystemDpi();
  return state_->dpis.Dpi(state_->monitors[monitor]);
}

// Kernel handles carry 32 significant bits on 64-bit Windows too, so they fit a THandle.
NamedMutex Win32Platform::CreateNamedMutex(std::string_view name, bool initialOwner) {
  const HANDLE handle = CreateMutexA(nullptr, initialOwner ? TRUE : FALSE, std::string(name).c_str());
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  return {static_cast<THandle>(reinterpret_cast<std::uintptr_t>(handle)), existed};
}

bool Win32Platform::CloseHandle(THandle handle) {
  return ::CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle))) != FALSE;
}

LocalTime Win32Platform::Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

std::string Win32Platform::ExecutablePath() { return ModulePath(); }

}  // namespace forms
