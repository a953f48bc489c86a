"""The native X11 build on a virtual desk, used as a user would use it."""

import calendar
import glob
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import clock_cases
from desk import Desk
import screen
import xlib

PROGRAM = clock_cases.Native(os.environ.get("VELUMO_BIN", os.path.join(clock_cases.ROOT, "build", "linux", "velumo")))
SHOTS = os.environ.get("VELUMO_SHOTS", os.path.join(clock_cases.ROOT, "build", "e2e", "linux"))


class TwoMonitors(clock_cases.TwoMonitors, unittest.TestCase):
    PROGRAM, SHOTS = PROGRAM, SHOTS

    def test_a_letter_shows_the_message_box_above_the_clock(self):
        # Velumo1 has the keyboard wherever the pointer rests, so the box shows either way.
        for where, park in (("pointer over monitor 0", clock_cases.PARK), ("pointer over monitor 1", (1700, 400))):
            with self.subTest(where):
                proc = self.start(park=park)
                self.settle_reference()
                self.assertTrue(self.desk.pointer_hidden(), f"pointer hidden with the {where}")
                with xlib.MapWatch(self.desk.display) as watch:
                    self.desk.key("a")
                    self.wait_exit(proc, 4, "Velumo to end after a letter")
                boxes = [m for m in watch.maps if m[1] == "velumo"]
                self.assertTrue(boxes, f"a window titled 'velumo' shows; mapped: {watch.names()}")
                _, _, (x, y, w, h), stack = boxes[0]
                names = [name for _, name, _ in stack]
                self.assertGreater(names.index("velumo"), max(names.index("Velumo1"), names.index("Velumo2")),
                                   f"the box is above the clock; stack, bottom to top: {names}")
                mx, my, mw, mh = self.desk.monitor_rects()[0]
                self.assertTrue(w > 0 and h > 0 and abs(2 * x + w - (2 * mx + mw)) <= 2
                                and abs(2 * y + h - (2 * my + mh)) <= 2,
                                f"the box is centred on the first monitor: {(x, y, w, h)}")
                self.assertEqual(self.desk.windows(), [], "the box is gone with the clock")

    def test_a_copy_on_another_display_runs_and_no_file_is_written(self):
        # The guard belongs to the display: a copy on another one is no second copy.
        scratch = {}
        for name in ("HOME", "TMPDIR", "XDG_RUNTIME_DIR"):
            scratch[name] = tempfile.mkdtemp(prefix=f"velumo-{name.lower()}-")
            self.addCleanup(shutil.rmtree, scratch[name], True)
        shm = set(os.listdir("/dev/shm"))
        first = self.start()
        with Desk([(1024, 768)], os.path.join(SHOTS, "other-display")) as other:
            second = other.start([PROGRAM.path], scratch, log=PROGRAM.log(other))
            other.wait_for(lambda: other.window("Velumo1") or second.poll() is not None, 20,
                           "Velumo1 on the other display")
            self.assertIsNone(second.poll(), f"the copy on the other display runs: "
                                             f"{clock_cases.exit_text(second.returncode)}")
            other.click()
            other.wait_for(lambda: second.poll() is not None, 10, "the copy on the other display to end")
            self.assertEqual(second.returncode, 0, clock_cases.exit_text(second.returncode))
        self.assertIsNone(first.poll(), "the first copy runs on")
        self.desk.click()
        self.wait_exit(first, 10, "the first copy to end on a click")
        written = [os.path.relpath(os.path.join(top, f), path) for path in scratch.values()
                   for top, _, files in os.walk(path) for f in files]
        # Fontconfig may refresh its cache in HOME; that is the library's, not Velumo's.
        written = [f for f in written if not f.startswith(os.path.join(".cache", "fontconfig"))]
        self.assertEqual(written, [], "no file written under HOME, TMPDIR or XDG_RUNTIME_DIR")
        self.assertEqual(set(os.listdir("/dev/shm")) - shm, set(), "nothing left in /dev/shm")

    def test_ends_when_the_x_server_goes(self):
        cases = [
            # how the desk's server ends, and whether the clock has finished fading in by then
            ("killed while fading in", signal.SIGKILL, False),
            ("terminated while showing the time", signal.SIGTERM, True),
        ]
        for what, sig, faded in cases:
            with self.subTest(what), Desk(self.MONITORS, os.path.join(SHOTS, "server-gone")) as desk:
                proc = self.PROGRAM.start(desk)
                window = desk.wait_for(lambda: desk.window("Velumo1"), 20, "window Velumo1 to appear")
                if faded:
                    desk.wait_for(lambda: desk.opacity(window[0]) == 240, 10, "the fade-in to reach 240")
                    time.sleep(1.2)  # a clock tick or two
                desk.server.send_signal(sig)
                gone = time.monotonic()
                desk.server.wait(5)
                self.assert_ends_soon_after(proc, desk, gone, "X server")


class NoFonts(clock_cases.ClockOnDesk, unittest.TestCase):
    """A machine where fontconfig knows no face at all, as in a minimal container."""

    PROGRAM, SHOTS = PROGRAM, os.path.join(SHOTS, "no-fonts")

    def test_covers_both_monitors_in_the_servers_font_and_ends_on_a_key(self):
        conf = os.path.join(self.desk.shots_dir, "empty-fonts.conf")
        with open(conf, "w") as f:
            f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig></fontconfig>\n')
        log = self.PROGRAM.log(self.desk)
        self.desk.move(*clock_cases.PARK)
        proc = self.desk.start([PROGRAM.path], {"FONTCONFIG_FILE": conf}, log=log)
        self.addCleanup(self.desk.end, proc)
        for name, rect in zip(("Velumo1", "Velumo2"), self.desk.monitor_rects()):
            window = self.desk.wait_for(lambda n=name: self.desk.window(n) or proc.poll() is not None, 20, name)
            self.assertIsNone(proc.poll(), f"Velumo runs: {clock_cases.exit_text(proc.returncode)}; output: {log}")
            self.desk.wait_for(lambda w=window: self.desk.opacity(w[0]) == 240, 10, f"{name} to fade in")
            self.assertEqual(window[2], rect, f"{name} covers its monitor")
        time.sleep(1.2)
        shot = self.desk.screenshot("clock")
        self.assertTrue(screen.is_teal_on_black(shot, min_teal_pixels=50), f"letters in the server's font: {shot}")
        with open(log) as f:
            said = f.read()
        self.assertIn('no font for "Tahoma"', said, "one line says which font was missing")
        self.desk.key("Shift_L")
        self.wait_exit(proc, 5, "Velumo to end on a key")


def silent_socket(path):
    """A socket that takes connections and never answers, as a hung server's does, or that of a
    stopped one whose socket was left behind: connections wait in its backlog."""
    server = socket.socket(socket.AF_UNIX)
    server.bind(path)
    server.listen(8)
    return server


class SilentServers(clock_cases.ClockOnDesk, unittest.TestCase):
    """Display servers that cannot be reached or never answer: the clock waits for none of them
    for ever, says which one failed, and shows where it can."""

    PROGRAM, SHOTS = PROGRAM, os.path.join(SHOTS, "silent-servers")
    MONITORS = [(1024, 768)]

    def scratch(self):
        folder = tempfile.mkdtemp(prefix="velumo-silent-")
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def test_a_compositor_that_never_answers_leaves_the_clock_to_x11(self):
        runtime = self.scratch()
        path = os.path.join(runtime, "wayland-silent")
        self.addCleanup(silent_socket(path).close)
        log = self.PROGRAM.log(self.desk)
        self.desk.move(*clock_cases.PARK)
        started = time.monotonic()
        proc = self.desk.start([PROGRAM.path], {"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": "wayland-silent"},
                               log=log)
        self.addCleanup(self.desk.end, proc)
        self.desk.wait_for(lambda: self.desk.window("Velumo1") or proc.poll() is not None, 10, "Velumo1 on X11")
        self.assertIsNone(proc.poll(), f"Velumo runs on X11: {clock_cases.exit_text(proc.returncode)}; log: {log}")
        self.assertLess(time.monotonic() - started, 5, "the silent compositor held it about 2 s only")
        with open(log) as f:
            self.assertIn(f"the Wayland compositor at {path} did not answer within 2 s; trying X11", f.read())
        self.settle_reference()
        self.desk.key("Shift_L")
        self.wait_exit(proc, 5, "Velumo to end on a key")

    def test_a_display_that_fails_is_named_and_ends_it_with_1(self):
        folder = self.scratch()
        silent_x = next(n for n in range(200, 400) if not os.path.exists(f"/tmp/.X11-unix/X{n}"))
        x_socket = silent_socket(f"/tmp/.X11-unix/X{silent_x}")
        self.addCleanup(os.unlink, f"/tmp/.X11-unix/X{silent_x}")
        self.addCleanup(x_socket.close)
        cases = [
            # what the environment names, and what the program says of it
            ("no X server there", {"DISPLAY": ":399"}, 'cannot open the X display ":399"'),
            ("an X server that never answers", {"DISPLAY": f":{silent_x}"},
             f'the X display ":{silent_x}" did not answer within 2 s'),
            ("no compositor and no X server", {"DISPLAY": ":399", "XDG_RUNTIME_DIR": folder,
                                               "WAYLAND_DISPLAY": "wayland-gone"},
             f"cannot connect to the Wayland compositor at {folder}/wayland-gone; trying X11"),
        ]
        plain = {name: value for name, value in os.environ.items() if name != "WAYLAND_DISPLAY"}
        for what, env, said in cases:
            with self.subTest(what):
                result = subprocess.run([PROGRAM.path], env=dict(plain, **env), capture_output=True, text=True,
                                        timeout=10)
                self.assertEqual(result.returncode, 1, f"{what}: {result.stderr!r}")
                self.assertIn(said, result.stderr)


class WithXftDpi(clock_cases.Native):
    """The native build on a desk whose Xft.dpi resource is dpi, as xrdb loads it."""

    def __init__(self, path, dpi):
        super().__init__(path)
        self.dpi = dpi

    def open(self, desk):
        subprocess.run(["xrdb", "-load", "-"], input=f"Xft.dpi: {self.dpi}\n", text=True, env=desk.env(), check=True,
                       timeout=30)


class WithXSettings(clock_cases.Native):
    """The native build on a desk where a settings manager publishes Xft/DPI dpi, over an
    Xft.dpi of 96 that it takes precedence over."""

    def __init__(self, path, dpi):
        super().__init__(path)
        self.dpi = dpi

    def open(self, desk):
        WithXftDpi(self.path, 96).open(desk)
        helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xsettings.py")
        desk.start([sys.executable, helper, str(self.dpi)])

        def owned():
            with xlib.Connection(desk.display) as conn:
                return conn.selection_owner("_XSETTINGS_S0")

        desk.wait_for(owned, 10, "the settings manager to own _XSETTINGS_S0")


class XftDpi144(clock_cases.Scaled, unittest.TestCase):
    PROGRAM, SHOTS, SCALE = WithXftDpi(PROGRAM.path, 144), os.path.join(SHOTS, "xft-dpi-144"), 1.5


class XSettingsDpi192(clock_cases.Scaled, unittest.TestCase):
    PROGRAM, SHOTS, SCALE = WithXSettings(PROGRAM.path, 192), os.path.join(SHOTS, "xsettings-dpi-192"), 2.0


class OneMonitor(clock_cases.OneMonitor, unittest.TestCase):
    PROGRAM, SHOTS = PROGRAM, SHOTS


class Footprint(clock_cases.ClockOnDesk, unittest.TestCase):
    """What the clock takes from the system: memory it frees, files, sockets, environment."""

    PROGRAM, SHOTS = PROGRAM, os.path.join(SHOTS, "footprint")
    SUPPRESSIONS = os.path.join(clock_cases.ROOT, "tests", "valgrind", "x11.supp")

    def run_under(self, tool, timeout=60):
        """Runs the clock under a tool, through fade-in, clock and message box, to its end."""
        self.desk.move(*clock_cases.PARK)
        proc = self.desk.start(tool + [PROGRAM.path])
        self.addCleanup(self.desk.end, proc)
        window = self.desk.wait_for(lambda: self.desk.window("Velumo1"), timeout, "Velumo1 to appear")
        self.desk.wait_for(lambda: self.desk.opacity(window[0]) == 240, timeout, "the fade-in to end")
        time.sleep(1.5)
        self.desk.key("a")
        self.wait_exit(proc, timeout, "Velumo to end after a letter")

    def test_memcheck_finds_no_error_and_no_leak(self):
        log = os.path.join(self.desk.shots_dir, "memcheck.log")
        self.run_under(["valgrind", "--num-callers=40", "--leak-check=full",
                        "--show-leak-kinds=definite,indirect,possible", "--errors-for-leak-kinds=definite,indirect,possible",
                        f"--suppressions={self.SUPPRESSIONS}", "--error-exitcode=9", f"--log-file={log}"], timeout=120)
        with open(log) as f:
            text = f.read()
        self.assertIn("ERROR SUMMARY: 0 errors", text, f"memcheck: {log}")

    def test_writes_no_file_and_speaks_only_to_the_x_server(self):
        log = os.path.join(self.desk.shots_dir, "strace.log")
        self.run_under(["strace", "-f", "-qq", "-e", "trace=open,openat,creat,socket,connect,bind,listen",
                        "-o", log])
        with open(log) as f:
            calls = [line for line in f if "ENOENT" not in line]
        writes = [c for c in calls if re.search(r"O_WRONLY|O_RDWR|O_CREAT|creat\(", c)]
        self.assertEqual(writes, [], f"files opened for writing: {log}")
        sockets = [c for c in calls if "socket(" in c]
        servers = [c for c in calls if "connect(" in c or "bind(" in c or "listen(" in c]
        display = self.desk.display.lstrip(":")
        self.assertEqual(len(sockets), 1, f"one socket: {sockets}")
        self.assertEqual(len(servers), 1, f"one connection: {servers}")
        self.assertIn(f".X11-unix/X{display}", servers[0], "the connection is the X server's")

    def test_reads_no_environment_of_its_own(self):
        # Xlib, Xcursor, Xft, fontconfig and their helpers read variables; Velumo's code only
        # WAYLAND_DISPLAY, which says whether the desktop is a Wayland one.
        log = os.path.join(self.desk.shots_dir, "ltrace.log")
        self.run_under(["ltrace", "-f", "-e", "getenv+secure_getenv", "-o", log])
        with open(log) as f:
            reads = [line for line in f if "getenv(" in line]
        self.assertTrue(reads, f"ltrace saw the libraries read the environment: {log}")
        own = [r for r in reads if re.search(r"\bvelumo->", r) and '"WAYLAND_DISPLAY"' not in r]
        self.assertEqual(own, [], f"variables read by Velumo itself: {own}")


class ZoneChange(clock_cases.ClockOnDesk, unittest.TestCase):
    """The clock follows the system's time zone while it runs, as Windows' local time does."""

    PROGRAM, SHOTS = PROGRAM, os.path.join(SHOTS, "zone")
    MONITORS = [(1280, 1024)]
    ZONES = "/usr/share/zoneinfo"

    def test_a_new_zone_file_shows_at_the_next_tick(self):
        # The clock runs in a mount namespace of its own, where /etc/localtime is a file of the
        # test's: rewriting that file is the system's zone changing, with TZ unset.
        zone = os.path.join(tempfile.mkdtemp(prefix="velumo-zone-"), "localtime")
        self.addCleanup(shutil.rmtree, os.path.dirname(zone), True)
        shutil.copy(os.path.join(self.ZONES, "UTC"), zone)
        namespace = ["unshare", "--mount", "--propagation", "private"] + ([] if os.geteuid() == 0 else ["--map-root-user"])
        self.desk.move(*clock_cases.PARK)
        proc = self.desk.start(["env", "-u", "TZ", *namespace, "sh", "-c", 'mount --bind "$0" /etc/localtime && exec "$1"',
                                zone, PROGRAM.path], log=os.path.join(self.desk.shots_dir, "velumo.log"))
        self.addCleanup(self.desk.end, proc)
        window = self.desk.wait_for(lambda: self.desk.window("Velumo1") or proc.poll() is not None, 20,
                                    "Velumo1 to appear")
        self.assertIsNone(proc.poll(), f"Velumo ended at once: {clock_cases.exit_text(proc.returncode)}")
        self.desk.wait_for(lambda: self.desk.opacity(window[0]) == 240, 10, "the fade-in to end")
        time.sleep(0.3)
        self.assertIn(self.read_time("utc"), self.shown(0), "the clock shows UTC first")
        time.sleep(1.1)  # the file's new modification time differs from the old one by a second or more
        with open(os.path.join(self.ZONES, "Asia", "Tokyo"), "rb") as tokyo, open(zone, "wb") as f:
            f.write(tokyo.read())  # in place: the bind mount keeps the file, not the name
        time.sleep(0.3)  # a few ticks of the 100 ms clock timer
        self.assertIn(self.read_time("tokyo"), self.shown(9 * 3600), "the clock shows Tokyo's time after the change")
        self.desk.key("shift")
        self.wait_exit(proc, 10, "Velumo to end after Shift")

    def test_summer_time_shows_at_the_minute_it_begins(self):
        # Berlin goes from 01:59:59 to 03:00:00 at 01:00 UTC on 2027-03-28. The clock's own time
        # starts a few seconds before that (libfaketime), to show both sides of the change.
        change = calendar.timegm((2027, 3, 28, 1, 0, 0))
        ahead = change - 6 - int(time.time())
        faketime = next(iter(sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))), None)
        self.assertIsNotNone(faketime, "libfaketime is not installed: scripts/setup")
        self.desk.move(*clock_cases.PARK)
        proc = self.desk.start([PROGRAM.path], env_extra={"TZ": "Europe/Berlin", "LD_PRELOAD": faketime,
                                                          "FAKETIME": f"{ahead:+d}", "DONT_FAKE_MONOTONIC": "1"},
                               log=os.path.join(self.desk.shots_dir, "velumo-summer.log"))
        self.addCleanup(self.desk.end, proc)
        window = self.desk.wait_for(lambda: self.desk.window("Velumo1") or proc.poll() is not None, 20,
                                    "Velumo1 to appear")
        self.assertIsNone(proc.poll(), f"Velumo ended at once: {clock_cases.exit_text(proc.returncode)}")
        self.desk.wait_for(lambda: self.desk.opacity(window[0]) == 240, 10, "the fade-in to end")
        time.sleep(0.3)  # the brand gives way to the time at the next tick
        self.assertLess(time.time() + ahead, change - 1, "the clock took too long to start to see winter time")
        self.assertIn(self.read_time("winter"), self.shown(3600, ahead), "winter time before the change")
        time.sleep(max(0.0, change + 1.5 - (time.time() + ahead)))
        self.assertIn(self.read_time("summer"), self.shown(7200, ahead), "summer time after the change")
        self.desk.key("shift")
        self.wait_exit(proc, 10, "Velumo to end after Shift")

    def read_time(self, name):
        shot = self.shot(self.desk.grab(), name)
        text = screen.read_text(shot, shot.replace(".png", "-ocr.png"))
        return screen.clock_texts(text)[0]

    @staticmethod
    def shown(offset, ahead=0):
        """The times a clock offset seconds from UTC, and ahead seconds from ours, may show around now."""
        now = int(time.time()) + ahead
        return {time.strftime("%H:%M:%S", time.gmtime(t + offset)) for t in range(now - 2, now + 2)}


class UnderACompositor(clock_cases.ClockOnDesk, unittest.TestCase):
    """xcompmgr on the desk blends the windows over a white root window, so the fade shows."""

    PROGRAM, SHOTS = PROGRAM, os.path.join(SHOTS, "compositor")

    def test_the_clock_fades_in_over_the_desk(self):
        self.desk.x("xsetroot", "-solid", "white")
        self.desk.start(["xcompmgr"])
        monitor = self.desk.monitor_rects()[0]
        self.desk.wait_for(lambda: self.compositing() and self.desk.grab(monitor).background() == b"\xff\xff\xff",
                           5, "the compositor to show the white root window")
        proc = self.start()
        fading = self.frames_while_fading(self.desk.window("Velumo1")[0], monitor, keep=100)
        time.sleep(0.3)
        after = self.desk.grab(monitor)
        after_shot = self.shot(after, "after-fade-in")
        # Grabs before the compositor first shows the window are all white; they say nothing.
        shown = [f for f in fading if f.background() != b"\xff\xff\xff"]
        self.assertTrue(shown, f"the window shows while fading in; {len(fading)} grabs, all white")
        during = max(shown, key=lambda f: f.mean())
        during_shot = self.shot(during, "during-fade-in")
        self.assertGreater(during.mean(), after.mean() + 20,
                           f"lighter while fading in than after: {during_shot} vs {after_shot}")
        self.assertNotEqual(after.background(), b"\x00\x00\x00",
                            f"the white root window shows through at 240, not opaque: {after_shot}")
        self.desk.click()
        self.wait_exit(proc, 10, "Velumo to end on a click")

    def compositing(self):
        """True once a compositing manager has claimed the screen, as xcompmgr does."""
        with xlib.Connection(self.desk.display) as conn:
            return conn.selection_owner("_NET_WM_CM_S0") != 0


if __name__ == "__main__":
    unittest.main()
