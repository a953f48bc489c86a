"""Today's desks for end-to-end tests: Debian 13's sway, labwc, KWin, mutter and Weston, from a
Debian 13 root that scripts/debian13-root builds once per machine, each nested in a host Xvfb
with two outputs of 1024x768 side by side, as nested_desk.py runs Debian 12's GNOME and KDE.

Each program of the desk (the compositor, the clock installed from its package, the lockers
and windows) runs in the root, in a mount namespace of its own that shows this machine's /proc,
/sys, /dev and /tmp there: the runtime folders, the X sockets and the logs are the same files
inside and out, and nothing stays mounted once the program ends. The tools that look at the
desk (xdotool, import, grim) run on this machine, as clients of the host X server or of the
compositor's socket.
"""

import os
import secrets
import shutil
import subprocess

from desk import DeskError
from nested_desk import _Nested

ROOT = os.environ.get("VELUMO_DEBIAN13", "/var/cache/velumo/debian13")
USER = 65534  # nobody: the user of the wlroots desks, which refuse to run as root, and of their lockers
_MOUNTED = ('root=$1; shift; for d in proc sys dev tmp; do mount --rbind "/$d" "$root/$d" || exit 1; done; '
            'exec /usr/sbin/chroot "$root" "$@"')


def in_root(argv):
    """argv run in the Debian 13 root."""
    return ["unshare", "--mount", "--propagation", "private", "sh", "-c", _MOUNTED, "sh", ROOT, *argv]


def as_user(argv):
    return ["setpriv", f"--reuid={USER}", f"--regid={USER}", "--clear-groups", *argv]


def run_in_root(argv, timeout=120):
    """A command's result in the root; fails with its output unless it ends with 0."""
    done = subprocess.run(in_root(argv), capture_output=True, text=True, timeout=timeout)
    if done.returncode != 0:
        raise DeskError(f"{' '.join(argv)} in {ROOT} ended with {done.returncode}:\n{done.stdout}{done.stderr}")
    return done.stdout


def check_root():
    if not os.path.exists(os.path.join(ROOT, ".velumo-root")):
        raise DeskError(f"no Debian 13 root at {ROOT}: scripts/debian13-root builds it")


def new_password(user):
    """A fresh password for the user of a desk's locker, for this run only: the locker asks for it."""
    password = secrets.token_hex(6)
    subprocess.run(in_root(["chpasswd"]), input=f"{user}:{password}\n", text=True, check=True, timeout=60)
    return password


class _InRoot(_Nested):
    HOST_DISPLAYS = 230
    VERSION = None  # the command that says the compositor's version

    def _in_root(self, argv):
        return in_root(argv)

    def _bus_file(self):
        return os.path.join(self._root, "bus")

    def _in_session(self, argv):
        """argv, saying first where the session's bus is: the programs started on the desk
        speak to the compositor's own."""
        return ["sh", "-c", 'echo "$DBUS_SESSION_BUS_ADDRESS" > "$0"; exec "$@"', self._bus_file(), *argv]

    def _session_env(self):
        env = {"XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": self._socket() or self.SOCKET}
        if os.path.exists(self._bus_file()):
            with open(self._bus_file()) as f:
                env["DBUS_SESSION_BUS_ADDRESS"] = f.read().strip()
        return env

    def version(self):
        return run_in_root(self.VERSION).strip().splitlines()[0]


class _Wlroots(_InRoot):
    """A wlroots desk on its X11 backend: one host window an output, which it opens at 0,0 and
    the desk lays out side by side. It runs as nobody, as does its locker."""

    def _open(self):
        self.ENV = {"WLR_BACKENDS": "x11", "WLR_X11_OUTPUTS": str(len(self.monitors)), "WLR_RENDERER": "pixman"}
        home = os.path.join(self._root, "home")
        os.mkdir(home)
        for path in (self.runtime, home):
            os.chown(path, USER, USER)
        super()._open()


    LOCK_USER = "nobody"

    def lock(self, log):
        """swaylock over the desk, orange, as the lockers' user; returns its process."""
        return self.start(as_user(["swaylock", "--color", "ff8000"]), log=log)

    @staticmethod
    def locked(locker):
        """Whether the session is locked: swaylock runs until it unlocks."""
        return locker.poll() is None


class SwayDesk(_Wlroots):
    NAME = "sway"
    VERSION = ["sway", "--version"]

    def _argv(self):
        config = os.path.join(self._root, "sway.conf")
        with open(config, "w") as f:
            for i, (x, _, w, h) in enumerate(self.monitor_rects()):
                f.write(f"output X11-{i + 1} resolution {w}x{h} position {x} 0\n")
            f.write("default_border none\ndefault_floating_border none\n")
        return self._in_session(as_user(["sway", "-d", "-c", config]))

    def _session_env(self):
        env = super()._session_env()
        found = [n for n in os.listdir(self.runtime) if n.startswith("sway-ipc.")]
        if found:
            env["SWAYSOCK"] = os.path.join(self.runtime, found[0])
        return env


class LabwcDesk(_Wlroots):
    NAME = "labwc"
    VERSION = ["labwc", "--version"]

    def _argv(self):
        return self._in_session(as_user(["labwc", "-d"]))


class KWinDesk(_InRoot):
    """KWin 6 with its outputs at 100 %, each in a host window of its own."""

    NAME = "kwin"
    VERSION = ["kwin_wayland", "--version"]
    ENV = {"QT_QPA_PLATFORM": "wayland"}

    def _argv(self):
        # The installed binary carries file capabilities that these machines refuse to run; the
        # copy must keep its name. The root sees this machine's /tmp, where the copy is.
        folder = os.path.join(self._root, "kwin")
        if not os.path.exists(folder):
            os.mkdir(folder)
            shutil.copy(os.path.join(ROOT, "usr/bin/kwin_wayland"), folder)
        w, h = self.monitors[0]
        return self._in_session([os.path.join(folder, "kwin_wayland"), "--x11-display", self.host, "--socket",
                                 self.SOCKET, "--output-count", str(len(self.monitors)), "--width", str(w),
                                 "--height", str(h)])

    LOCK_USER = "root"  # KWin's, whose lock screen asks for its password

    def lock(self, log):
        """KWin's own lock screen, as Plasma's Lock Session does it; returns the call's process."""
        return self.start(self._screensaver("Lock"), log=log)

    def locked(self, _):
        """Whether the session is locked, as KWin's screen saver service says."""
        said = subprocess.run(in_root(self._screensaver("GetActive")), env=self.env(), capture_output=True, text=True,
                              timeout=20).stdout
        return "boolean true" in said

    @staticmethod
    def _screensaver(method):
        return ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.ScreenSaver", "/ScreenSaver",
                f"org.freedesktop.ScreenSaver.{method}"]



class MutterDesk(_InRoot):
    """mutter 48 nested, both outputs in one host window, at a scale in one of its two layouts:
    its default, the desktop in device pixels, or with the experimental feature
    'scale-monitor-framebuffer' (what Debian's GNOME session sets), in logical pixels."""

    NAME = "mutter"
    VERSION = ["mutter", "--version"]

    def __init__(self, shots_dir, scale=1, logical=False):
        super().__init__(shots_dir)
        self.scale = scale
        # Outputs of 1024x768 logical pixels, their modes that times the scale. The host window
        # shows the desktop as it is laid out: in device pixels, or in the logical layout in
        # logical ones, each output drawn at its mode and shown scaled down.
        modes = [(round(w * scale), round(h * scale)) for w, h in self.monitors]
        if not logical:
            self.monitors = modes
        w, h = modes[0]
        self.ENV = {"MUTTER_DEBUG_NUM_DUMMY_MONITORS": "2", "MUTTER_DEBUG_DUMMY_MODE_SPECS": f"{w}x{h}",
                    "MUTTER_DEBUG_DUMMY_MONITOR_SCALES": f"{scale},{scale}"}
        if logical:
            self.ENV["MUTTER_DEBUG_EXPERIMENTAL_FEATURES"] = "scale-monitor-framebuffer"

    def _argv(self):
        return self._in_session(["mutter", "--nested", "--wayland", "--no-x11", "--wayland-display", self.SOCKET])

    def _place_outputs(self):
        return any(rect == self.bounds() for _, _, rect in self.host_windows())


class WestonDesk(_InRoot):
    NAME = "weston"
    VERSION = ["weston", "--version"]
    ENV = {}

    def _argv(self):
        config = os.path.join(self._root, "weston.ini")
        with open(config, "w") as f:
            f.write("[core]\nidle-time=0\n\n[shell]\nlocking=false\nstartup-animation=none\n")
            for i, (w, h) in enumerate(self.monitors):
                f.write(f"\n[output]\nname=X{i + 1}\nmode={w}x{h}\n")
        w, h = self.monitors[0]
        return ["weston", "--backend=x11", "--renderer=pixman", f"--output-count={len(self.monitors)}",
                f"--width={w}", f"--height={h}", f"--config={config}", f"--socket={self.SOCKET}"]

