// win-probe.exe: what the screensaver tests ask of Windows itself, under Wine.
//
//   win-probe preview SCR   makes a window whose client area is the size of the Screen Saver
//                           Settings dialog's preview (152 x 112), starts "SCR /p HWND" in
//                           it and reports, a line each: the parent's handle and screen
//                           rectangle, the child windows that appeared in it, the top-level
//                           windows of the screensaver's process; then, on the line "destroy"
//                           from standard input, destroys the parent and reports how the
//                           process ended and how long after.
//   win-probe taskbar       reports the top-level windows of the process that shows a window
//                           of class VelumoForm, with what the task bar decides by: visible,
//                           owner, tool window; and each VelumoForm window's owner.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kPreviewWidth = 152;
constexpr int kPreviewHeight = 112;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string Number(const void* handle) { return std::to_string(reinterpret_cast<std::uintptr_t>(handle)); }

std::string Rect(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The title as the system keeps it: asking the window itself (GetWindowText) would wait on
// its thread.
std::string Text(HWND hwnd) {
  wchar_t text[256] = {};
  const int length = InternalGetWindowText(hwnd, text, 256);
  std::string narrow;
  for (int i = 0; i < length; ++i) narrow += text[i] < 128 ? static_cast<char>(text[i]) : '?';
  return narrow;
}

std::string ClassOf(HWND hwnd) {
  char name[256] = {};
  GetClassNameA(hwnd, name, sizeof name);
  return name;
}

// Handles the messages that came, for up to `ms` milliseconds.
void Pump(DWORD ms) {
  const DWORD until = GetTickCount() + ms;
  for (DWORD now = GetTickCount(); now < until; now = GetTickCount()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, until - now, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
}

std::vector<HWND> TopLevelWindowsOf(DWORD process) {
  struct Search {
    DWORD Process;
    std::vector<HWND> Found;
  } search{process, {}};
  EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner == s->Process) s->Found.push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

void ReportTopLevel(DWORD process) {
  for (HWND hwnd : TopLevelWindowsOf(process)) {
    const LONG_PTR exStyle = GetWindowLongPtrA(hwnd, GWL_EXSTYLE);
    Say("toplevel " + Number(hwnd) + " class=" + ClassOf(hwnd) + " visible=" + std::to_string(IsWindowVisible(hwnd) != 0) +
        " owner=" + Number(GetWindow(hwnd, GW_OWNER)) + " tool=" + std::to_string((exStyle & WS_EX_TOOLWINDOW) != 0) +
        " title=" + Text(hwnd));
  }
}

int Preview(const char* scr) {
  WNDCLASSA parentClass{};
  parentClass.lpfnWndProc = DefWindowProcA;
  parentClass.hInstance = GetModuleHandleA(nullptr);
  parentClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  parentClass.lpszClassName = "PreviewParent";
  RegisterClassA(&parentClass);
  RECT outer{0, 0, kPreviewWidth, kPreviewHeight};
  AdjustWindowRect(&outer, WS_POPUP | WS_BORDER, FALSE);
  const HWND parent = CreateWindowExA(0, "PreviewParent", "preview parent", WS_POPUP | WS_BORDER | WS_VISIBLE, 200, 150,
                                      outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                      parentClass.hInstance, nullptr);
  Pump(300);
  RECT client;
  GetClientRect(parent, &client);
  POINT origin{0, 0};
  ClientToScreen(parent, &origin);
  Say("parent " + Number(parent) + " client=" + Rect(client) + " screen=" + std::to_string(origin.x) + "," +
      std::to_string(origin.y));

  std::string command = std::string("\"") + scr + "\" /p " + Number(parent);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    Say("fail cannot start " + command);
    return 1;
  }
  CloseHandle(process.hThread);

  // The preview's window, once it has been made.
  HWND child = nullptr;
  for (int waited = 0; waited < 100 && !child; ++waited) {
    Pump(100);
    child = GetWindow(parent, GW_CHILD);
  }
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    DWORD owner = 0;
    GetWindowThreadProcessId(c, &owner);
    Say("child " + Number(c) + " class=" + ClassOf(c) + " rect=" + Rect(r) + " visible=" +
        std::to_string(IsWindowVisible(c) != 0) + " process=" + std::to_string(owner == process.dwProcessId ? 1 : 0) +
        " style_child=" + std::to_string((GetWindowLongPtrA(c, GWL_STYLE) & WS_CHILD) != 0) +
        " topmost=" + std::to_string((GetWindowLongPtrA(c, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0));
  }
  Pump(1500);
  ReportTopLevel(process.dwProcessId);
  Say("ready");

  char line[64] = {};
  while (std::fgets(line, sizeof line, stdin) && std::strncmp(line, "destroy", 7) != 0) {
  }
  const DWORD before = GetTickCount();
  DestroyWindow(parent);
  DWORD waited = WAIT_TIMEOUT;
  while (waited == WAIT_TIMEOUT && GetTickCount() - before < 5000) {
    waited = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    if (waited != WAIT_OBJECT_0) waited = WAIT_TIMEOUT;
  }
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process.hProcess, &code);
  Say("ended code=" + std::to_string(code) + " ms=" + std::to_string(GetTickCount() - before));
  if (code == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hProcess);
  return 0;
}

int Taskbar() {
  const HWND form = FindWindowA("VelumoForm", nullptr);
  if (!form) {
    Say("fail no VelumoForm window");
    return 1;
  }
  DWORD process = 0;
  GetWindowThreadProcessId(form, &process);
  ReportTopLevel(process);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "preview") == 0) return Preview(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "taskbar") == 0) return Taskbar();
  std::fprintf(stderr, "usage: win-probe preview SCR | win-probe taskbar\n");
  return 2;
}
