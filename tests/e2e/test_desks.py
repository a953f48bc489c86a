"""The native X11 build on desks as people run them: bare, and under window managers from
Debian, with other windows opening around the clock and a screen locker over it."""

import os
import re
import shutil
import time
import unittest

import clock_cases
import managers

PROGRAM = clock_cases.Native(os.environ.get("VELUMO_BIN", os.path.join(clock_cases.ROOT, "build", "linux", "velumo")))
SHOTS = os.environ.get("VELUMO_SHOTS", os.path.join(clock_cases.ROOT, "build", "e2e", "desks"))

# (x, y, w, h) of the other clients' windows, on the monitors the clock covers: one open
# before the clock starts, one opened while it shows.
EARLIER = (120, 80, 500, 360)
LATER = (760, 160, 560, 380)  # across monitors 0 and 1
UNCOVERED = 2  # the clock covers the first two monitors only
WHITE = (255, 255, 255)


class WindowsAround(clock_cases.ClockOnDesk):
    """A desk of three monitors, a window manager (or none), and other windows that open."""

    MONITORS = [(1024, 768), (800, 600), (640, 480)]
    MANAGER = None  # a managers.Manager, or None for the bare desk

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.home = None
        try:
            cls.seen = managers.Seen(cls.desk)
            if cls.MANAGER:
                _, cls.home = cls.MANAGER.start(cls.desk)
        except BaseException:
            cls.desk.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        if cls.home:
            shutil.rmtree(cls.home, ignore_errors=True)

    def open_xev(self, name, rect):
        """Opens a window that logs every key it receives; once it shows, returns its process,
        its log and where it is, (x, y, w, h) with the window manager's frame."""
        log = os.path.join(self.desk.shots_dir, f"{name}-keys.log")
        if os.path.exists(log):
            os.remove(log)
        x, y, w, h = rect
        proc = self.desk.start(["stdbuf", "-oL", "xev", "-name", name, "-geometry", f"{w}x{h}+{x}+{y}",
                                "-event", "keyboard"], log=log)
        self.addCleanup(self.desk.end, proc)
        info = self.desk.wait_for(lambda: (out := self.desk.x("xwininfo", "-name", name)) and "IsViewable" in out
                                  and out, 10, f"window {name} to show")
        where = [int(re.search(rf"{field}:\s+(-?\d+)", info).group(1))
                 for field in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
        return proc, log, tuple(where)

    def show_clock(self):
        """Starts the clock and waits for its fade-in; returns its process and the instant its
        windows showed."""
        proc = self.start()
        shown = time.monotonic()
        wid = self.desk.window("Velumo1")[0]
        self.desk.wait_for(lambda: self.desk.opacity(wid) == 240, 10, "the fade-in to end")
        return proc, shown

    def covered(self):
        return [m for m in range(len(self.MONITORS)) if m != UNCOVERED]

    def only_the_clock(self, name):
        """Fails unless each covered monitor shows the clock and nothing else: black with teal
        letters. Through the clock's slight transparency a compositor lets what lies below
        show faintly, never in a window's own light colours."""
        for monitor in self.covered():
            frame = self.seen.grab(monitor)
            shot = self.shot(frame, f"{name}-monitor{monitor}")
            self.assertGreaterEqual(frame.count_near(clock_cases.TEAL, 20), 500,
                                    f"monitor {monitor} shows the clock: {shot}")
            foreign = frame.count_near((160, 160, 160), 95)  # all three channels 65 or more
            self.assertEqual(foreign, 0, f"monitor {monitor} shows only the clock, not {foreign} pixels "
                                         f"of another window: {shot}")

    def test_windows_opening_around_the_clock(self):
        scenes = [
            # what the user has open when the clock starts; one more window opens 2 s after
            ("a window open before", True),
            # xfwm4 stacks a new window just above the others it manages, or above all when
            # it is the only one
            ("no window open before", False),
        ]
        for scene, before in scenes:
            windows, proc = [], None
            with self.subTest(scene):
                try:
                    if before:
                        windows.append(self.open_xev("earlier", EARLIER))
                    proc, shown = self.show_clock()
                    time.sleep(max(0.0, shown + 2 - time.monotonic()))
                    windows.append(self.open_xev("later", LATER))
                    time.sleep(0.5)  # for the window manager to place, raise and focus it
                    self.check_the_clock_holds(proc, windows, scene.replace(" ", "-"))
                finally:
                    for running in filter(None, [proc, *(xev for xev, _, _ in windows)]):
                        self.desk.end(running)  # so the next scene starts on an empty desk

    def check_the_clock_holds(self, proc, windows, name):
        """The clock holds above the window opened last, or gives way to it with 0; either
        way no key reaches the other windows."""
        if proc.poll() is not None:
            with self.subTest("the clock gives way with 0"):
                self.wait_exit(proc, 0, "Velumo to give way")
        else:
            self.check_the_clock_runs_on(proc, windows, name)
        with self.subTest("the other windows get no key"):
            for window in windows:
                self.assert_no_key(window)

    def check_the_clock_runs_on(self, proc, windows, name):
        with self.subTest("the covered monitors show only the clock"):
            rects = self.desk.monitor_rects()
            for monitor, clock in zip(self.covered(), ("Velumo1", "Velumo2")):
                self.assertEqual(self.desk.window(clock)[2], rects[monitor], f"{clock} covers monitor {monitor}")
            x, y, w, h = windows[-1][2]
            self.assertTrue(any(x < mx + mw and mx < x + w and y < my + mh and my < y + h
                                for mx, my, mw, mh in (rects[m] for m in self.covered())),
                            f"the later window lies on a covered monitor: {windows[-1][2]}")
            self.only_the_clock(name)
        with self.subTest("the pointer shows over the uncovered monitor, and moving there ends nothing"):
            x, y, w, h = self.desk.monitor_rects()[UNCOVERED]
            self.desk.move(x + w // 2, y + h // 2)
            self.desk.move_by(100, 60)
            time.sleep(0.3)
            self.assertFalse(self.desk.pointer_hidden(), f"the pointer shows over monitor {UNCOVERED}")
            self.assertIsNone(proc.poll(), "moving over the uncovered monitor ends nothing")
        with self.subTest("Shift ends the clock"):
            self.desk.key("shift")
            self.wait_exit(proc, 4, "Velumo to end after Shift")

    def test_a_second_copy_leaves_one_that_a_move_or_a_click_ends(self):
        cases = [
            # what the user does once the second copy has gone
            ("a move of 60 px", lambda: self.desk.move_by(60, 0)),
            ("a click", self.desk.click),
        ]
        for what, act in cases:
            with self.subTest(what):
                proc, _ = self.show_clock()
                second = self.PROGRAM.start(self.desk)
                self.addCleanup(self.desk.end, second)
                self.wait_exit(second, 15, "the second copy to end")
                self.assertEqual(sorted(w[1] for w in self.desk.windows() if w[1].startswith("Velumo")),
                                 ["Velumo1", "Velumo2"], "the first copy's windows, and only those")
                self.settle_reference()
                self.assertIsNone(proc.poll(), "the first copy runs on")
                act()
                self.wait_exit(proc, 4, f"Velumo to end after {what}")

    def assert_no_key(self, window):
        """Fails if the window that open_xev opened has received a key."""
        _, log, _ = window
        with open(log) as f:
            keys = re.findall(r"KeyPress event,.*?\(keysym \w+, (\w+)\)", f.read(), re.S)
        self.assertEqual(keys, [], f"no key reaches another window: {log}")


class ScreenLocker:
    """A screen locker started over the clock locks as it would without it; once it has
    ended, keys go to the clock again, not to a window that opened before the lock (i3 gives
    that window the focus while the locker holds the keyboard)."""

    def test_a_screen_locker_locks_above_the_clock(self):
        proc, _ = self.show_clock()
        later = self.open_xev("later", LATER)
        time.sleep(0.5)  # for the window manager to place, raise and focus it
        log = os.path.join(self.desk.shots_dir, "i3lock.log")
        # -n: in the foreground, so the process lives as long as the lock; i3lock exits with an
        # error when it cannot grab the keyboard and the pointer.
        locker = self.desk.start(["i3lock", "-n", "-c", "ffffff"], log=log)
        started = time.monotonic()
        self.addCleanup(self.desk.end, locker)
        self.desk.wait_for(lambda: locker.poll() is not None or all(self.seen.grab(m).background() == bytes(WHITE)
                                                                    for m in self.covered()), 5, "the locker to show")
        # It shows before it has the grabs, and tries for about 2.5 s before it gives up.
        time.sleep(max(0.0, started + 3.5 - time.monotonic()))
        self.assertIsNone(locker.poll(), f"the locker runs, holding the keyboard: {log}")
        for monitor in self.covered():
            frame = self.seen.grab(monitor)
            shot = self.shot(frame, f"locked-monitor{monitor}")
            self.assertGreater(frame.count_near(WHITE, 8), frame.width * frame.height * 0.95,
                               f"the locker shows above the clock on monitor {monitor}: {shot}")
        self.desk.key("a")  # to the locker: the clock would show its message box and end
        time.sleep(1)
        self.assertIsNone(proc.poll(), "the clock runs on under the locker")
        self.assertIsNone(locker.poll(), f"the locker runs on: {log}")
        self.desk.end(locker)
        time.sleep(0.3)
        self.assertIsNone(proc.poll(), "the clock runs on after the locker")
        self.only_the_clock("unlocked")
        self.desk.key("shift")
        with self.subTest("Shift ends the clock"):
            self.wait_exit(proc, 4, "Velumo to end after Shift once the locker is gone")
        with self.subTest("the later window gets no key"):
            self.assert_no_key(later)


class InsistingWindow:
    """Another client's window that takes the keyboard back each time the clock takes it, as
    a window manager may: the clock gives way, rather than leave keys to a hidden window."""

    def test_gives_way_to_a_window_that_keeps_taking_the_keyboard(self):
        proc, _ = self.show_clock()
        self.open_xev("insisting", LATER)
        wid = re.search(r"Window id: (0x[0-9a-f]+)", self.desk.x("xwininfo", "-name", "insisting")).group(1)

        def focused_again():
            self.desk.x("xdotool", "windowfocus", wid)
            return proc.poll() is not None

        # A few times a second, until the clock has gone: no key is pressed meanwhile.
        self.desk.wait_for(focused_again, 4, "Velumo to give way", step=0.1)
        self.wait_exit(proc, 0, "Velumo to give way")


DESKS = [
    # class, window manager, further cases
    ("BareDesk", None, (InsistingWindow,)),
    ("Openbox", managers.OPENBOX, (ScreenLocker,)),
    ("Fluxbox", managers.FLUXBOX, ()),
    ("I3", managers.I3, (ScreenLocker,)),
    ("Xfwm4Compositing", managers.XFWM4, ()),
    ("Mutter", managers.MUTTER, (ScreenLocker,)),
    ("KWin", managers.KWIN, (ScreenLocker,)),
]
for _name, _manager, _cases in DESKS:
    globals()[_name] = type(_name, (*_cases, WindowsAround, unittest.TestCase),
                            {"PROGRAM": PROGRAM, "MANAGER": _manager,
                             "SHOTS": os.path.join(SHOTS, _manager.name if _manager else "bare")})

if __name__ == "__main__":
    unittest.main()
