"""Window managers from Debian on the virtual desk, and the desk as its user sees it.

Each manager runs with a home folder of its own, made for the desk and removed with it:
fluxbox and xfwm4 write their settings there on their first start. A runtime folder in it
(XDG_RUNTIME_DIR, 0700) keeps their sockets apart from the session's.
"""

import os
import re
import shutil
import subprocess
import tempfile

import xlib


class Manager:
    def __init__(self, name, argv, files=None, env=None, compositing=False):
        self.name = name
        self.argv = argv  # "~" stands for the home folder
        self.files = files or {}  # {path under the home folder: text}, written before the start
        self.env = env or {}
        self.compositing = compositing

    def start(self, desk):
        """Starts the manager on the desk and waits until it manages windows (and composites
        them, if it is a compositor). Returns its process and its home folder."""
        home = tempfile.mkdtemp(prefix=f"velumo-{self.name}-")
        for path, text in self.files.items():
            os.makedirs(os.path.dirname(os.path.join(home, path)), exist_ok=True)
            with open(os.path.join(home, path), "w") as f:
                f.write(text)
        runtime = os.path.join(home, "runtime")
        os.mkdir(runtime, 0o700)
        log = os.path.join(desk.shots_dir, f"{self.name}.log")
        proc = desk.start([a.replace("~", home) for a in self.argv], dict(self.env, HOME=home, XDG_RUNTIME_DIR=runtime),
                          log=log)
        try:
            desk.wait_for(lambda: proc.poll() is not None or self.managing(desk), 15,
                          f"{self.name} to manage the desk")
            if proc.poll() is not None:
                raise AssertionError(f"{self.name} ended at once (exit code {proc.returncode}); log: {log}")
        except BaseException:
            desk.end(proc)
            shutil.rmtree(home, ignore_errors=True)
            raise
        return proc, home

    def managing(self, desk):
        if "window id" not in desk.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"):
            return False
        if not self.compositing:
            return True
        with xlib.Connection(desk.display) as conn:
            return conn.selection_owner("_NET_WM_CM_S0") != 0


OPENBOX = Manager("openbox", ["openbox", "--sm-disable"])
# Without "background: none" fluxbox's style sets a wallpaper through fbsetbg, which finds
# no setter that works here and says so in an xmessage window of its own session.
FLUXBOX = Manager("fluxbox", ["fluxbox"], files={".fluxbox/overlay": "background: none\n"})
# Xephyr has no RandR: i3 sees the monitors through Xinerama only when told to.
I3 = Manager("i3", ["i3", "-c", "~/i3.conf"],
             files={"i3.conf": "# i3 config file (v4)\nfont pango:DejaVu Sans 8\nforce_xinerama yes\n"})
# xfwm4 reads its settings through xfconfd, on a session bus; dbus-run-session gives it one
# that ends with it (the daemons stay in its process group). NO_AT_BRIDGE: no accessibility bus.
XFWM4 = Manager("xfwm4", ["dbus-run-session", "--", "xfwm4", "--compositor=on", "--sm-client-disable"],
                env={"NO_AT_BRIDGE": "1"}, compositing=True)
# GNOME's and KDE's window managers on X11, each compositing through Mesa's software renderer,
# on a session bus of its own. mutter warns that Xephyr has no RandR, and takes the screen for
# one monitor (its work area is all of it); the clock covers the monitors Xinerama gives.
MUTTER = Manager("mutter", ["dbus-run-session", "--", "mutter", "--x11", "--replace"],
                 env={"NO_AT_BRIDGE": "1", "LIBGL_ALWAYS_SOFTWARE": "1"}, compositing=True)
KWIN = Manager("kwin", ["dbus-run-session", "--", "kwin_x11", "--replace"],
               env={"NO_AT_BRIDGE": "1", "LIBGL_ALWAYS_SOFTWARE": "1"}, compositing=True)


def host_display(desk):
    """The display Xephyr shows the desk on, from the server's environment."""
    with open(f"/proc/{desk.server.pid}/environ", "rb") as f:
        env = dict(item.split(b"=", 1) for item in f.read().split(b"\0") if b"=" in item)
    return env[b"DISPLAY"].decode()


class Seen:
    """The desk as its user sees it: Xephyr's window for each monitor, on the host display.

    A compositor such as xfwm4 draws into its overlay window, and a grab of the desk's root
    window need not show that; the host's picture is what Xephyr shows. Xephyr opens all its
    windows at the host's top left corner; they are laid out here as the monitors are."""

    def __init__(self, desk):
        self.host = host_display(desk)
        self.rects = desk.monitor_rects()
        env = dict(os.environ, DISPLAY=self.host)
        tree = subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True, text=True,
                              timeout=20).stdout
        windows = {int(m.group(2)): m.group(1) for m in re.finditer(r'(0x[0-9a-f]+) "Xephyr on :\d+\.(\d+)', tree)}
        for i, (x, y, _, _) in enumerate(self.rects):
            subprocess.run(["xdotool", "windowmove", "--sync", windows[i], str(x), str(y)], env=env,
                           capture_output=True, timeout=20, check=True)

    def grab(self, monitor):
        """What monitor shows, as an xlib.Frame."""
        with xlib.Connection(self.host) as conn:
            return conn.grab(self.rects[monitor])
