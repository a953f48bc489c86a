"""A virtual desk for end-to-end tests.

An Xvfb server is the host; a Xephyr server inside it is the desk, with one screen per
monitor laid out left to right and Xinerama on (RandR off), so both Wine and Xlib programs
see real, separate monitors. Every process started here is ended by its id; waits are
bounded and fail with a message that names what was awaited and the last screenshot.
"""

import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

import xlib


class DeskError(AssertionError):
    pass


# Every process a desk started, so that a run ended by a signal (an interrupted test command, say)
# ends them too: each is in a session of its own, out of reach of a signal to the run's group.
_started = []


def _end_started(signum, frame):
    for proc in _started:
        if proc.poll() is None or _group_runs(proc.pid):
            _signal_group(proc.pid, signal.SIGKILL)
    os._exit(128 + signum)


signal.signal(signal.SIGTERM, _end_started)


def spawn(argv, env, log=None, **popen):
    """Starts a program in a session of its own, its output appended to log if given (else
    dropped), and notes it, to be ended if the run is ended by a signal."""
    out = open(log, "ab") if log else subprocess.DEVNULL
    try:
        proc = subprocess.Popen(argv, env=env, stdout=popen.pop("stdout", out), stderr=out, start_new_session=True,
                                **popen)
    finally:
        if log:
            out.close()
    _started.append(proc)
    return proc


def _group_runs(pgid):
    """Whether a process of the group is running: a member may outlive its leader (mutter the
    dbus-run-session it runs under). Zombies do not count: no one may reap them here."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as f:
                state, _, pgrp = f.read().rsplit(")", 1)[1].split()[:3]
        except (OSError, IndexError):
            continue
        if int(pgrp) == pgid and state != "Z":
            return True
    return False


def _signal_group(pgid, signum):
    try:
        os.killpg(pgid, signum)
    except ProcessLookupError:
        pass


def end(proc, grace=2.0):
    """Ends a process that spawn started, and all of its session: politely, then after grace
    seconds for good. What of its session is left then is ended for good at once: kwin_x11 may
    crash as it ends, and its crash handler starts it again a second later."""
    def running():
        return proc.poll() is None or _group_runs(proc.pid)

    if not running():
        return
    _signal_group(proc.pid, signal.SIGTERM)
    deadline = time.monotonic() + grace
    while running() and time.monotonic() < deadline:
        time.sleep(0.02)
    _signal_group(proc.pid, signal.SIGKILL)
    proc.wait(5)


def read_line(stream, timeout, what):
    """A line from a pipe, or what there is once its writer has closed it. Read a byte at a
    time, so that nothing of the next line is taken with it."""
    line = b""
    deadline = time.monotonic() + timeout
    while not line.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([stream], [], [], left)[0]:
            raise DeskError(f"waited {timeout:.1f} s for {what}")
        chunk = os.read(stream.fileno(), 1)
        if not chunk:
            break
        line += chunk
    return line


def wait_until(predicate, timeout, what, step, evidence):
    """predicate()'s first true value, looked for every step seconds; after timeout seconds a
    DeskError naming what was awaited and what evidence() says of the desk then."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise DeskError(f"waited {timeout:.1f} s for {what}; {evidence()}")
        time.sleep(step)


def _maybe_free(n):
    return not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}")


def start_x_server(argv, first, start):
    """Starts an X server on the first display number from `first` that it gets, through
    start(argv, pass_fds) (which returns its process), and waits until it takes connections:
    (its process, the number). Desks start side by side, so a number that looked free may be
    taken by the time the server locks it; the server then ends without saying it is ready,
    and the next number is tried."""
    failed = []
    for n in range(first, first + 200):
        if not _maybe_free(n):
            continue
        ready_r, ready_w = os.pipe()
        try:
            proc = start([argv[0], f":{n}", "-displayfd", str(ready_w), *argv[1:]], (ready_w,))
        finally:
            os.close(ready_w)
        with os.fdopen(ready_r, "rb") as ready:
            said = read_line(ready, 10, f"X display :{n} to come up")
        if said.strip() == str(n).encode():
            return proc, n
        end(proc)
        failed.append(f":{n} exit code {proc.returncode}")
        if len(failed) == 10:
            break
    raise DeskError(f"{argv[0]} did not come up on a free display number: {', '.join(failed) or 'none free'}")


class SideBySide:
    """Monitors of the sizes in self.monitors, laid out left to right from (0, 0), in desktop
    coordinates as the programs see them."""

    def monitor_rects(self):
        rects, x = [], 0
        for w, h in self.monitors:
            rects.append((x, 0, w, h))
            x += w
        return rects

    def bounds(self):
        return (0, 0, sum(w for w, _ in self.monitors), max((h for _, h in self.monitors), default=0))


class XTestUser:
    """A user at an X display, through XTest: self.x(*argv) runs a tool on that display."""

    def move(self, x, y):
        self.x("xdotool", "mousemove", str(x), str(y))

    def move_by(self, dx, dy):
        self.x("xdotool", "mousemove_relative", "--", str(dx), str(dy))

    def click(self):
        self.x("xdotool", "click", "1")

    def key(self, name):
        self.x("xdotool", "key", name)


class Desk(SideBySide, XTestUser):
    def __init__(self, monitors, shots_dir):
        self.monitors = list(monitors)  # [(width, height)], left to right
        self.shots_dir = shots_dir
        self.last_shot = None
        self._procs = []
        self._host = None
        self.display = None
        self.server = None  # the desk's X server

    def __enter__(self):
        try:
            return self._open()
        except BaseException:
            self.__exit__(None, None, None)
            raise

    def _open(self):
        os.makedirs(self.shots_dir, exist_ok=True)
        width = sum(w for w, _ in self.monitors) + 64
        height = max(h for _, h in self.monitors) + 64
        _, self._host = self._start_server(["Xvfb", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
                                            "-noreset"], {}, 140)
        screens = []
        for w, h in self.monitors:
            screens += ["-screen", f"{w}x{h}"]
        # -noreset: else the server resets, and forgets the root window's colour, whenever its
        # last client leaves.
        self.server, desk = self._start_server(["Xephyr", "-extension", "RANDR", "+xinerama", *screens, "-nolisten",
                                                "tcp", "-noreset"], {"DISPLAY": f":{self._host}"}, self._host + 1)
        self.display = f":{desk}"
        return self

    def _start_server(self, argv, env_extra, first):
        return start_x_server(argv, first, lambda argv, pass_fds: self._start(argv, env_extra, pass_fds=pass_fds))

    def __exit__(self, *exc):
        for proc in reversed(self._procs):
            self.end(proc)
        # A server that was killed (as a test may do) leaves its lock and socket behind.
        for n in (self._host, self.display and int(self.display[1:])):
            lock = f"/tmp/.X{n}-lock"
            try:
                with open(lock) as f:
                    pid = int(f.read().strip())
            except (OSError, ValueError):
                continue
            if any(proc.pid == pid for proc in self._procs):
                for path in (lock, f"/tmp/.X11-unix/X{n}"):
                    try:
                        os.remove(path)
                    except OSError:
                        pass

    def env(self, extra=None):
        env = dict(os.environ, DISPLAY=self.display)
        env.update(extra or {})
        return env

    def _start(self, argv, env_extra, log=None, pass_fds=()):
        env = dict(os.environ)
        env.update(env_extra)
        proc = spawn(argv, env, log, pass_fds=pass_fds)
        self._procs.append(proc)
        return proc

    def start(self, argv, env_extra=None, log=None):
        """Starts a program on the desk, its output appended to log if given; it is ended with
        the desk at the latest."""
        return self._start(argv, dict(env_extra or {}, DISPLAY=self.display), log)

    @staticmethod
    def end(proc, grace=2.0):
        end(proc, grace)

    def wait_for(self, predicate, timeout, what, step=0.05):
        return wait_until(predicate, timeout, what, step,
                          lambda: f"screenshot: {self.screenshot('timeout') if self.display else None}")

    def x(self, *argv):
        return subprocess.run(list(argv), env=self.env(), capture_output=True, text=True, timeout=20).stdout

    # What is on the desk.
    def windows(self):
        """Mapped top-level windows with a name, larger than a pixel: [(id, name, (x, y, w, h))].
        Wine shows a Windows program's windows of no size (its application window, the input
        method's) as X windows of one pixel, under the program's own windows."""
        found = []
        for line in self.x("xwininfo", "-root", "-children").splitlines():
            m = re.match(r'\s*(0x[0-9a-f]+) "([^"]*)".*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)', line)
            if not m or not m.group(2) or (m.group(3), m.group(4)) == ("1", "1"):
                continue
            wid = m.group(1)
            if "IsViewable" not in self.x("xwininfo", "-id", wid):
                continue
            found.append((wid, m.group(2), tuple(int(m.group(i)) for i in (5, 6, 3, 4))))
        return found

    def window(self, name):
        matches = [w for w in self.windows() if w[1] == name]
        return matches[0] if matches else None

    def opacity(self, wid):
        """The window's _NET_WM_WINDOW_OPACITY as 0..255, or None when it has none."""
        m = re.search(r"= (\d+)", self.x("xprop", "-id", wid, "_NET_WM_WINDOW_OPACITY"))
        return None if not m else round(int(m.group(1)) * 255 / 0xFFFFFFFF)

    def screenshot(self, name, rect=None):
        path = os.path.join(self.shots_dir, f"{name}.png")
        argv = ["import", "-display", self.display, "-window", "root"]
        if rect:
            x, y, w, h = rect
            argv += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
        subprocess.run(argv + [path], capture_output=True, timeout=30)
        self.last_shot = path
        return path

    def grab(self, rect=None):
        """What the desk shows in rect (all of it by default), as an xlib.Frame: much faster
        than a screenshot."""
        with xlib.Connection(self.display) as conn:
            return conn.grab(rect or self.bounds())

    def pointer_hidden(self):
        """True when the pointer's current image is fully transparent."""
        return _cursor_is_blank(self.display)


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def _cursor_is_blank(display):
    x11 = ctypes.CDLL("libX11.so.6")
    xfixes = ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise DeskError(f"cannot open display {display}")
    try:
        image = xfixes.XFixesGetCursorImage(dpy)
        if not image:
            raise DeskError("XFixesGetCursorImage failed")
        c = image.contents
        blank = all((c.pixels[i] >> 24) & 0xFF == 0 for i in range(c.width * c.height))
        x11.XFree(image)
        return blank
    finally:
        x11.XCloseDisplay(dpy)


class Wine:
    """Runs Windows programs under Wine in a prefix of its own, in a temporary folder."""

    WINE = "/usr/lib/wine/wine64"
    WINESERVER = "/usr/lib/wine/wineserver64"

    def __init__(self, desk):
        self.desk = desk
        self.prefix = tempfile.mkdtemp(prefix="velumo-wine-")
        # With no window manager, Wine waits 2 s for every managed window it destroys.
        self.run_tool("reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/t", "REG_SZ", "/d", "N",
                      "/f")

    def env(self):
        return {"WINEPREFIX": self.prefix, "WINEDEBUG": "-all"}

    def run_tool(self, *argv):
        subprocess.run([self.WINE, *argv], env=self.desk.env(self.env()), capture_output=True, timeout=120)

    def start(self, exe, log=None, arguments=()):
        return self.desk.start([self.WINE, exe, *arguments], self.env(), log)

    def close(self):
        subprocess.run([self.WINESERVER, "-k"], env=self.desk.env(self.env()), capture_output=True, timeout=30)
        shutil.rmtree(self.prefix, ignore_errors=True)
