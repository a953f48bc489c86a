"""Desks of GNOME and KDE Plasma on Wayland for end-to-end tests: mutter and KWin, nested in a
host Xvfb of their own, each with two outputs of 1024x768 side by side.

A nested compositor draws its outputs into windows of the host X server (mutter both into one
window, KWin each into a window of its own, which the desk lays out side by side), and takes
its seat's input from the host. So screenshots of the host show what a user sees, and xdotool
on the host is the user's pointer and keyboard; host and desk share their coordinates. Both
compositors run as root with software GL, under a D-Bus session of their own, with a private
runtime folder and home.

Every process started here is ended by its id; waits are bounded and fail with a message that
names what was awaited and the screenshot taken then.
"""

import os
import shutil
import subprocess

from desk import DeskError, SideBySide, XTestUser, start_x_server
import xlib
from wayland_desk import _Compositor


class _Nested(_Compositor, SideBySide, XTestUser):
    NAME = None
    HOST_DISPLAYS = 170  # the first host display number tried

    def __init__(self, shots_dir):
        super().__init__(shots_dir)
        self.monitors = [(1024, 768), (1024, 768)]
        self.host = None  # the host X server's display

    def _open(self):
        home = os.path.join(self._root, "home")
        os.makedirs(home, exist_ok=True)
        w, h = self.bounds()[2:]
        _, n = start_x_server(["Xvfb", "-screen", "0", f"{w}x{h}x24", "-nolisten", "tcp", "-noreset"],
                              self.HOST_DISPLAYS, lambda argv, fds: self._spawn(argv, {"PATH": "/usr/bin:/bin"},
                                                                                pass_fds=fds))
        self.host = f":{n}"
        env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": self.runtime, "DISPLAY": self.host,
               "LIBGL_ALWAYS_SOFTWARE": "1", **self.ENV}
        self.compositor = self._spawn(self._in_root(["dbus-run-session", "--", *self._argv()]), env, self.log)
        self._wait_for_socket(self.NAME)
        self.wait_for(lambda: self.compositor.poll() is not None or self._place_outputs(), 15,
                      f"{self.NAME}'s windows on the host")
        if self.compositor.poll() is not None:
            raise DeskError(f"{self.NAME} ended (exit code {self.compositor.returncode}); log: {self.log}")

    def _in_root(self, argv):
        """How argv runs where the desk's programs are installed: here, on this machine."""
        return argv

    def start(self, argv, env_extra=None, log=None):
        return super().start(self._in_root(argv), env_extra, log)

    def _place_outputs(self):
        """For a compositor that draws each output into a host window of its own, all opened at
        0,0, in the outputs' order: lays them out as the outputs lie; True once each is in its
        place. A compositor that draws them all into one window says otherwise."""
        windows = sorted((int(wid, 16), rect) for wid, _, rect in self.host_windows())  # the host has no others
        if len(windows) < len(self.monitors):
            return False
        placed = True
        for (wid, rect), place in zip(windows, self.monitor_rects()):
            if rect != place:
                self.x("xdotool", "windowmove", str(wid), str(place[0]), str(place[1]))
                placed = False
        return placed

    def host_windows(self):
        """The host's mapped top-level windows, bottom to top: [(id, name, (x, y, w, h))]."""
        with xlib.Connection(self.host) as conn:
            return conn.top_level()

    def x(self, *argv):
        """Runs an X tool on the host."""
        return subprocess.run(list(argv), env=dict(os.environ, DISPLAY=self.host), capture_output=True, text=True,
                              timeout=20).stdout

    # What the outputs show.
    def grab(self, output):
        """What output (an index) shows, as an xlib.Frame."""
        with xlib.Connection(self.host) as conn:
            return conn.grab(self.monitor_rects()[output])

    def grab_all(self):
        """What each output shows, grabbed at once."""
        with xlib.Connection(self.host) as conn:
            return [conn.grab(rect) for rect in self.monitor_rects()]

    def screenshot(self, name):
        path = os.path.join(self.shots_dir, f"{name}.png")
        subprocess.run(["import", "-display", self.host, "-window", "root", path], capture_output=True, timeout=30)
        self.last_shot = path
        return path

    def open_eventdemo(self, title, log):
        """A Wayland window of 400x250 that logs every key it gets, and its keyboard focus;
        returns its process."""
        if os.path.exists(log):
            os.remove(log)
        return self.start(["stdbuf", "-oL", "weston-eventdemo", f"--title={title}", "--log-key", "--log-focus",
                           "--width=400", "--height=250"], log=log)


class MutterDesk(_Nested):
    """GNOME's compositor: both outputs drawn into one host window."""

    NAME = "mutter"
    ENV = {"MUTTER_DEBUG_NUM_DUMMY_MONITORS": "2", "MUTTER_DEBUG_DUMMY_MODE_SPECS": "1024x768"}

    def _argv(self):
        return ["mutter", "--nested", "--wayland", "--no-x11", "--wayland-display", self.SOCKET]

    def _place_outputs(self):
        return any(rect == self.bounds() for _, _, rect in self.host_windows())


class KWinDesk(_Nested):
    """KDE Plasma's compositor: each output drawn into a host window of its own, its outputs of
    1024x768 logical pixels at the scale given (the host's pixels are the outputs' own)."""

    NAME = "kwin"
    ENV = {}

    def __init__(self, shots_dir, scale=1):
        super().__init__(shots_dir)
        self.scale = scale
        self.monitors = [(round(w * scale), round(h * scale)) for w, h in self.monitors]

    def _argv(self):
        # The installed binary carries file capabilities that these machines refuse to run.
        copy = os.path.join(self._root, "kwin_wayland")
        if not os.path.exists(copy):
            shutil.copy("/usr/bin/kwin_wayland", copy)
        w, h = (round(v / self.scale) for v in self.monitors[0])
        return [copy, "--x11-display", self.host, "--socket", self.SOCKET, "--output-count", str(len(self.monitors)),
                "--width", str(w), "--height", str(h), "--scale", str(self.scale)]

