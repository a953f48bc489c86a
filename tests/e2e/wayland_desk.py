"""Desks on Wayland compositors for end-to-end tests: a headless sway of several outputs, used
as a user would, and a headless Weston of one output and no input at all.

sway (1.7) runs on wlroots' headless backend with one output per monitor, left to right. It
refuses to run as root, so it runs as nobody (uid 65534) with a runtime folder of its own, and
logs at debug level to a file the tests read: layer-shell surfaces show there and nowhere else.
The programs under test run as root, as clients of its socket, with the environment a sway
session gives its programs (XDG_RUNTIME_DIR, WAYLAND_DISPLAY, SWAYSOCK, and DISPLAY for
Xwayland). The seat has no input device of its own; wl-input makes a virtual pointer and
keyboard once, before any program starts, and moves, clicks and types on request.

Every process started here is ended by its id; waits are bounded and fail with a message that
names what was awaited and the screenshots taken then.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

from desk import DeskError, SideBySide, end, read_line, spawn, wait_until
import screen
import xlib

USER = 65534  # nobody: sway's user, and so Xwayland's


def frame_from_ppm(data):
    """An xlib.Frame from a binary PPM (P6, 8 bits a channel), as grim writes it."""
    m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    if not m:
        raise DeskError(f"not a PPM picture: {data[:20]!r}")
    width, height = int(m.group(1)), int(m.group(2))
    return xlib.Frame(width, height, data[m.end():m.end() + width * height * 3])


class LayerSurface:
    """A layer-shell surface as sway's log notes it when a client makes it."""

    PATTERN = re.compile(r"new layer surface: namespace (\S*) layer (\d+) anchor (\d+) size (\d+)x(\d+)")

    def __init__(self, match):
        self.namespace = match.group(1)
        self.layer = int(match.group(2))  # 3: overlay, above everything
        self.anchor = int(match.group(3))  # 15: all four edges
        self.size = (int(match.group(4)), int(match.group(5)))  # (0, 0): as large as the output

    def __repr__(self):
        return f"<{self.namespace!r} layer {self.layer} anchor {self.anchor} size {self.size}>"


class WlInput:
    """The wl-input tool on a compositor: one virtual pointer and keyboard for the session."""

    def __init__(self, path, extent, env, log):
        if not os.access(path, os.X_OK):
            raise DeskError(f"{path} is not built: cmake --preset linux && cmake --build --preset linux")
        self.proc = spawn([path, "--extent", str(extent[0]), str(extent[1])], env, log, stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE)
        self.log = log
        said = read_line(self.proc.stdout, 10, "wl-input to make its devices").decode().strip()
        if said != "ready":
            raise DeskError(f"wl-input did not start: {said!r}; output: {log}")

    def send(self, command):
        """Sends a command and waits until the compositor has handled it."""
        try:
            self.proc.stdin.write(command.encode() + b"\n")
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise DeskError(f"wl-input has ended ({self.proc.poll()}), before {command!r}; output: {self.log}") from None
        said = read_line(self.proc.stdout, 10, f"wl-input to do {command!r}").decode().strip()
        if said != "ok":
            raise DeskError(f"wl-input: {command!r}: {said or 'ended'}; output: {self.log}")


class _Compositor:
    """What the desks share: a private runtime folder, the compositor's log, the programs
    started on it, screenshots and waits."""

    SOCKET = "wayland-1"  # in the private runtime folder

    def __init__(self, shots_dir):
        self.shots_dir = shots_dir
        self.last_shot = None
        self.log = os.path.join(shots_dir, f"{self.NAME}.log")
        self.compositor = None
        self._procs = []
        self._root = None
        self.runtime = None

    def __enter__(self):
        try:
            os.makedirs(self.shots_dir, exist_ok=True)
            if os.path.exists(self.log):
                os.remove(self.log)
            # The compositor's user must reach the runtime folder, and no one else may.
            self._root = tempfile.mkdtemp(prefix=f"velumo-{self.NAME}-")
            os.chmod(self._root, 0o755)
            self.runtime = os.path.join(self._root, "runtime")
            os.mkdir(self.runtime, 0o700)
            self._open()
            return self
        except BaseException:
            self.__exit__(None, None, None)
            raise

    def __exit__(self, *exc):
        for proc in reversed(self._procs):
            end(proc)
        if self._root:
            shutil.rmtree(self._root, ignore_errors=True)

    def _spawn(self, argv, env, log=None, **popen):
        proc = spawn(argv, env, log, **popen)
        self._procs.append(proc)
        return proc

    def env(self, extra=None):
        """The environment of a program in the session."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET")}
        env.update(self._session_env())
        env.update(extra or {})
        return env

    def start(self, argv, env_extra=None, log=None):
        """Starts a program in the session, its output appended to log if given; it is ended
        with the desk at the latest."""
        return self._spawn(argv, self.env(env_extra), log)

    @staticmethod
    def end(proc, grace=2.0):
        end(proc, grace)

    def kill(self):
        """The compositor dies, as it would on a crash."""
        os.killpg(self.compositor.pid, signal.SIGKILL)
        self.compositor.wait(5)

    def wait_for(self, predicate, timeout, what, step=0.05):
        def evidence():
            shots = self.screenshot("timeout") if self.compositor.poll() is None else "none, the compositor ended"
            return f"screenshots: {shots}; log: {self.log}"
        return wait_until(predicate, timeout, what, step, evidence)

    def log_mark(self):
        """Where the compositor's log ends now, to read what comes after."""
        return os.path.getsize(self.log) if os.path.exists(self.log) else 0

    def log_since(self, mark):
        with open(self.log, "rb") as f:
            f.seek(mark)
            return f.read().decode(errors="replace")

    def _wait_for_socket(self, what):
        self.wait_for(lambda: self.compositor.poll() is not None or self._socket(), 15, f"{what}'s socket")
        if self.compositor.poll() is not None:
            raise DeskError(f"{what} ended at once (exit code {self.compositor.returncode}); log: {self.log}")

    def _session_env(self):
        return {"XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": self.SOCKET}

    def _socket(self):
        found = [n for n in os.listdir(self.runtime) if re.fullmatch(r"wayland-\d+", n)]
        return found[0] if found else None


class SwayDesk(_Compositor, SideBySide):
    NAME = "sway"

    def __init__(self, monitors, shots_dir, wl_input, scales=None):
        super().__init__(shots_dir)
        self.scales = list(scales or [1] * len(monitors))  # each output's, as sway's config says it
        # [(width, height)] in logical pixels, left to right, as the desktop lays them out; each
        # output's mode is that times its scale
        self.monitors = [(round(w / s), round(h / s)) for (w, h), s in zip(monitors, self.scales)]
        self.modes = list(monitors)
        self.outputs = [f"HEADLESS-{i + 1}" for i in range(len(self.monitors))]
        self.wl_input_path = wl_input
        self.display = None  # Xwayland's
        self.input = None
        self.pointer = None  # where wl-input last put the pointer

    def _open(self):
        home = os.path.join(self._root, "home")
        os.mkdir(home)
        for path in (self.runtime, home):
            os.chown(path, USER, USER)
        config = os.path.join(self._root, "sway.conf")
        with open(config, "w") as f:
            for name, (x, _, _, _), (w, h), scale in zip(self.outputs, self.monitor_rects(), self.modes, self.scales):
                f.write(f"output {name} resolution {w}x{h} position {x} 0 scale {scale}\n")
            # Windows without title bars and borders, all their own colour: sway's blue
            # decorations, and the colour fringes of their smoothed titles, could pass for teal.
            f.write("default_border none\ndefault_floating_border none\n")
        env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": self.runtime, "WLR_BACKENDS": "headless",
               "WLR_HEADLESS_OUTPUTS": str(len(self.monitors)), "WLR_LIBINPUT_NO_DEVICES": "1",
               "WLR_RENDERER": "pixman"}
        self.compositor = self._spawn(["setpriv", f"--reuid={USER}", f"--regid={USER}", "--clear-groups", "sway",
                                       "-d", "-c", config], env, self.log)
        self._wait_for_socket("sway")
        self.wait_for(lambda: self.compositor.poll() is not None or self._ipc_socket(), 15, "sway's IPC socket")
        self.wait_for(lambda: self.compositor.poll() is not None or self._outputs_ready(), 15,
                      "sway to enable its outputs")
        if self.compositor.poll() is not None:
            raise DeskError(f"sway ended (exit code {self.compositor.returncode}); log: {self.log}")
        self._open_xwayland(home)
        if self.wl_input_path:  # a desk with no output has no place for a pointer
            self.input = WlInput(self.wl_input_path, self.bounds()[2:], self.env(),
                                 os.path.join(self.shots_dir, "wl-input.log"))
            self._procs.append(self.input.proc)

    def _ipc_socket(self):
        found = [n for n in os.listdir(self.runtime) if n.startswith("sway-ipc.")]
        return os.path.join(self.runtime, found[0]) if found else None

    def _outputs_ready(self):
        try:
            outputs = json.loads(self.swaymsg("-t", "get_outputs") or "[]")
        except json.JSONDecodeError:
            return False
        rects = {o["name"]: (o["rect"]["x"], o["rect"]["y"], o["rect"]["width"], o["rect"]["height"])
                 for o in outputs if o.get("active")}
        return all(rects.get(name) == rect for name, rect in zip(self.outputs, self.monitor_rects()))

    def _open_xwayland(self, home):
        """Starts Xwayland (sway starts it on its first client) and lets root in: it admits only
        sway's user. Its display is known only inside sway."""
        said = os.path.join(home, "display")
        self.swaymsg("exec", f"echo $DISPLAY > {said}.new && mv {said}.new {said}")
        self.wait_for(lambda: os.path.exists(said), 10, "sway to say Xwayland's display")
        with open(said) as f:
            self.display = f.read().strip()
        self.swaymsg("exec", "xhost +si:localuser:root")
        self.wait_for(lambda: subprocess.run(["xhost"], env=self.env(), capture_output=True, text=True,
                                             timeout=10).stdout.find("localuser:root") >= 0, 15,
                      f"Xwayland on {self.display} to admit root")

    def __exit__(self, *exc):
        super().__exit__(*exc)
        # Xwayland killed with sway leaves its lock and socket behind; they are sway's.
        if self.display:
            n = self.display.lstrip(":")
            try:
                with open(f"/tmp/.X{n}-lock") as f:
                    pid = int(f.read().strip("\0 \n"))  # wlroots ends the number with a NUL
            except (OSError, ValueError):
                return
            if self.compositor and pid == self.compositor.pid:
                for path in (f"/tmp/.X{n}-lock", f"/tmp/.X11-unix/X{n}"):
                    try:
                        os.remove(path)
                    except OSError:
                        pass

    def _session_env(self):
        env = {"XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": self._socket() or ""}
        if self._ipc_socket():
            env["SWAYSOCK"] = self._ipc_socket()
        if self.display:
            env["DISPLAY"] = self.display
        return env

    def swaymsg(self, *argv):
        return subprocess.run(["swaymsg", *argv], env=self.env(), capture_output=True, text=True, timeout=20).stdout

    # What the outputs show.
    def grab(self, output, rect=None):
        """What output (an index) shows, or only rect (x, y, w, h, in logical pixels) of it, as an
        xlib.Frame at the output's own resolution."""
        if rect:
            x, y, w, h = rect
            ox, oy = self.monitor_rects()[output][:2]
            where = ["-g", f"{ox + x},{oy + y} {w}x{h}"]
        else:
            where = ["-o", self.outputs[output]]
        done = subprocess.run(["grim", "-t", "ppm", "-s", str(self.scales[output]), *where, "-"], env=self.env(),
                              capture_output=True, timeout=20)
        if done.returncode != 0:
            raise DeskError(f"grim {' '.join(where)}: {done.stderr.decode().strip()}")
        return frame_from_ppm(done.stdout)

    def grab_all(self):
        return [self.grab(i) for i in range(len(self.outputs))]

    def screenshot(self, name):
        """Saves what each output shows as NAME-OUTPUT.png; returns the paths."""
        paths = []
        for i, output in enumerate(self.outputs):
            path = os.path.join(self.shots_dir, f"{name}-{output}.png")
            subprocess.run(["grim", "-o", output, path], env=self.env(), capture_output=True, timeout=20)
            paths.append(path)
        self.last_shot = ", ".join(paths)
        return self.last_shot

    def layer_surfaces(self, since=0):
        """The layer-shell surfaces clients made after the log mark since, in order."""
        return [LayerSurface(m) for m in LayerSurface.PATTERN.finditer(self.log_since(since))]

    def windows(self):
        """The windows sway manages, with the output they are on: [(name, output, (x, y, w, h))]."""
        found = []

        def walk(node, output):
            if node.get("type") == "output":
                output = node["name"]
            if node.get("type") in ("con", "floating_con") and node.get("name") and not node.get("nodes"):
                r = node["rect"]
                found.append((node["name"], output, (r["x"], r["y"], r["width"], r["height"])))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child, output)

        walk(json.loads(self.swaymsg("-t", "get_tree") or "{}"), None)
        return found

    def x_windows(self):
        """The mapped top-level windows of Xwayland, managed or not: [(id, name, (x, y, w, h))]."""
        with xlib.Connection(self.display) as conn:
            return conn.top_level()

    def open_xev(self, name, output, log, events=("keyboard",)):
        """Opens an Xwayland window on an output (an index) that logs the events it receives (by
        xev's names: keyboard, mouse, button…); returns its process once sway shows it."""
        # An assignment, not a change of focus: sway warps the pointer to an output it focuses.
        self.swaymsg(f'assign [title="^{re.escape(name)}$"] output {self.outputs[output]}')
        selected = [arg for event in events for arg in ("-event", event)]
        proc = self.start(["stdbuf", "-oL", "xev", "-name", name, *selected], log=log)
        self.wait_for(lambda: any(n == name and o == self.outputs[output] for n, o, _ in self.windows()), 10,
                      f"window {name} on {self.outputs[output]}")
        return proc

    # A user at the desk.
    def move(self, x, y):
        self.input.send(f"move {x} {y}")
        self.pointer = (x, y)

    def move_by(self, dx, dy):
        self.move(self.pointer[0] + dx, self.pointer[1] + dy)

    def click(self):
        self.input.send("button left")

    def key(self, name):
        """A press and release of the key giving the xkb keysym name (a, Shift_L, F10…)."""
        self.input.send(f"key {name}")


class WestonDesk(_Compositor):
    """Weston on its headless backend: one output, drawn by pixman, a white desktop, no seat."""

    NAME = "weston"

    def __init__(self, size, shots_dir):
        super().__init__(shots_dir)
        self.size = size
        self._shots = 0

    def _open(self):
        config = os.path.join(self._root, "weston.ini")
        with open(config, "w") as f:
            # No idle time: else the desktop shell fades the output to black after five minutes.
            f.write("[core]\nidle-time=0\n\n[shell]\nbackground-color=0xffffffff\npanel-position=none\n"
                    "locking=false\nstartup-animation=none\n")
        env = {"PATH": "/usr/bin:/bin", "HOME": self._root, "XDG_RUNTIME_DIR": self.runtime}
        # --debug: for the screenshooter, which speaks a debugging protocol.
        self.compositor = self._spawn(["weston", "--backend=headless-backend.so", "--use-pixman",
                                       f"--width={self.size[0]}", f"--height={self.size[1]}", f"--config={config}",
                                       "--debug", f"--socket={self.SOCKET}", f"--log={self.log}"], env)
        self._wait_for_socket("weston")
        self.wait_for(lambda: self.compositor.poll() is not None or self._shows_white(), 15,
                      "weston's desktop shell to draw its white background")
        if self.compositor.poll() is not None:
            raise DeskError(f"weston ended (exit code {self.compositor.returncode}); log: {self.log}")

    def _shoot(self):
        """A screenshot of the output, as a PNG file in a folder of its own (the screenshooter
        names its files by the second), or None."""
        self._shots += 1
        folder = os.path.join(self._root, f"shot{self._shots}")
        os.mkdir(folder)
        subprocess.run(["weston-screenshooter"], cwd=folder, env=self.env(), capture_output=True, timeout=20)
        found = os.listdir(folder)
        return os.path.join(folder, found[0]) if found else None

    def _shows_white(self):
        png = self._shoot()
        return png is not None and screen.colours(png).get((255, 255, 255), 0) > self.size[0] * self.size[1] * 0.9

    def grab(self):
        """What the output shows, as an xlib.Frame."""
        png = self._shoot()
        if not png:
            raise DeskError(f"weston-screenshooter saved nothing; log: {self.log}")
        ppm = subprocess.run(["convert", png, "ppm:-"], capture_output=True, check=True, timeout=60).stdout
        return frame_from_ppm(ppm)

    def views(self):
        """What weston shows, from its scene graph (the debugging protocol's): one dict a view,
        top to bottom, with its role, the top-level window it belongs to, where it lies
        (x, y, w, h) and whether weston takes it for fully opaque."""
        graph = subprocess.run(["timeout", "5", "weston-debug", "scene-graph"], env=self.env(), capture_output=True,
                               text=True, timeout=20).stdout
        views = []
        for m in re.finditer(r"View \d+ \(role ([^,]*), PID \d+, surface ID \d+, (.*?), 0x[0-9a-f]+\):\n"
                             r"\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)\n\s*\[([^\]]*)\]", graph):
            window = re.search(r"top-level window '([^']*)'", m.group(2))
            x0, y0, x1, y1 = (int(m.group(i)) for i in range(3, 7))
            views.append({"role": m.group(1), "what": m.group(2), "window": window and window.group(1),
                          "rect": (x0, y0, x1 - x0, y1 - y0), "opaque": m.group(7) == "fully opaque"})
        return views

    def screenshot(self, name):
        path = os.path.join(self.shots_dir, f"{name}.png")
        png = self._shoot()
        if png:
            shutil.move(png, path)
        self.last_shot = path
        return path
