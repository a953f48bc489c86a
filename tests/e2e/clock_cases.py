"""What a user sees of Velumo on a virtual desk, whichever build runs it.

The cases are mixins: a test module pairs each with unittest.TestCase and a PROGRAM, which
says how the clock is started (Velumo.exe under Wine, or the native binary).
"""

import collections
import os
import signal
import time

from desk import Desk, DeskError, Wine
import screen
import xlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PARK = (500, 700)  # where the pointer rests when the clock starts: over monitor 0
TEAL = (0, 128, 128)
BRAND = "velumo.test"  # the caption of both brand labels


class Native:
    """The native build, started straight on the desk."""

    def __init__(self, path):
        self.path = os.path.abspath(path)

    def check(self):
        if not os.access(self.path, os.X_OK):
            raise DeskError(f"{self.path} is not built: cmake --preset linux && cmake --build --preset linux")

    def open(self, desk):
        pass

    def start(self, desk):
        return desk.start([self.path], log=self.log(desk))

    def log(self, desk):
        """Where the program's output goes."""
        return os.path.join(desk.shots_dir, "velumo.log")

    def close(self):
        pass


class UnderWine:
    """Velumo.exe (or Velumo.scr) under Wine with the given arguments, in a prefix of its own
    for each desk."""

    def __init__(self, exe, arguments=()):
        self.exe = os.path.abspath(exe)
        self.arguments = list(arguments)
        self.wine = None

    def check(self):
        if not os.path.exists(self.exe):
            raise DeskError(f"{self.exe} is not built: cmake --preset windows && cmake --build --preset windows")

    def open(self, desk):
        self.wine = Wine(desk)

    def start(self, desk):
        return self.wine.start(self.exe, self.log(desk), self.arguments)

    def log(self, desk):
        """Where the program's output goes, and with WINEDEBUG=-all Wine's own fatal errors."""
        return os.path.join(desk.shots_dir, "wine.log")

    def close(self):
        self.wine.close()


def assert_drawn_at_scale(test, plain, scaled, scale):
    """The time and date in frame scaled (an output at scale) scale times as tall as in frame
    plain (the same clock at 1x), and drawn at the scaled output's own resolution."""
    heights = [screen.ink_bands(plain), screen.ink_bands(scaled)]
    test.assertEqual([len(h) for h in heights], [2, 2], f"time and date on each output: {heights}")
    for one, more in zip(*heights):
        test.assertAlmostEqual(more / one, scale, delta=0.06 * scale, msg=f"letters {scale} times as tall: {heights}")
    shares = [screen.edge_share(plain), screen.edge_share(scaled)]
    test.assertTrue(screen.drawn_at_scale(shares[1], shares[0], scale),
                    f"the letters' edges as sharp as the output's pixels: edge shares {shares}")


def exit_text(code):
    """An exit status as a reader wants it: a signal by its name."""
    return f"killed by {signal.Signals(-code).name}" if code is not None and code < 0 else f"exit code {code}"


class ClockOnDesk:
    """A desk of MONITORS for the test class, and the program started on it as a user would."""

    MONITORS = [(1280, 1024), (1024, 768)]
    SIMULTANEOUS_STARTS = 20  # pairs of copies started at the same instant
    PROGRAM = None  # Native or UnderWine
    SHOTS = None  # where the screenshots go

    @classmethod
    def open_desk(cls):
        """The desk the class's cases run on, opened."""
        return Desk(cls.MONITORS, cls.SHOTS).__enter__()

    @classmethod
    def setUpClass(cls):
        cls.PROGRAM.check()
        cls.desk = cls.open_desk()
        try:
            cls.PROGRAM.open(cls.desk)
        except BaseException:
            cls.desk.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        try:
            cls.PROGRAM.close()
        finally:
            cls.desk.__exit__(None, None, None)

    def start(self, expect_windows=("Velumo1", "Velumo2"), park=PARK):
        self.desk.move(*park)
        proc = self.PROGRAM.start(self.desk)
        self.addCleanup(self.desk.end, proc)
        for name in expect_windows:
            self.desk.wait_for(lambda n=name: self.desk.window(n) or proc.poll() is not None, 20,
                               f"window {name} to appear")
            self.assertIsNone(proc.poll(), f"Velumo ended before showing {name}: {exit_text(proc.returncode)}")
        return proc

    def wait_exit(self, proc, timeout, what):
        self.desk.wait_for(lambda: proc.poll() is not None, timeout, what)
        log = self.PROGRAM.log(self.desk)
        self.assertEqual(proc.returncode, 0, f"{exit_text(proc.returncode)}; screenshot: {self.desk.last_shot}"
                                             + (f"; output: {log}" if log else ""))

    def assert_ends_soon_after(self, proc, desk, gone, server):
        """Velumo ends, with 0, within 2 s of its display server's going at `gone` (monotonic)."""
        while proc.poll() is None and time.monotonic() - gone < 2:
            time.sleep(0.02)
        log = self.PROGRAM.log(desk)
        self.assertIsNotNone(proc.poll(), f"Velumo ends within 2 s of its {server}; output: {log}")
        self.assertEqual(proc.returncode, 0, f"{exit_text(proc.returncode)}; output: {log}")

    def assert_wakes(self, proc, what, act, ends):
        """Once the clock has seen the pointer, act (what the user does, named what) ends it, or
        changes nothing and a click ends it."""
        self.settle_reference()
        act()
        if ends:
            self.wait_exit(proc, 4, f"Velumo to end after {what}")
            return
        time.sleep(1.5)
        if proc.poll() is not None:  # the screenshot only then: a grab takes a while on some desks
            self.fail(f"{what} changes nothing, but Velumo ended: {exit_text(proc.returncode)}; "
                      f"screenshot: {self.desk.screenshot(what.replace(' ', '-'))}")
        self.desk.click()
        self.wait_exit(proc, 4, "Velumo to end on a click")

    def settle_reference(self):
        """Gives the clock the time to see the pointer where it rests as its windows show over
        it: that first sighting only sets the reference point."""
        time.sleep(0.5)

    def shot(self, frame, name):
        return frame.save(os.path.join(self.desk.shots_dir, f"{name}.png"))

    def assert_shows_now(self, grab, name):
        """Reads the clock by OCR on each monitor, from grab(): one frame a monitor, taken at
        once. Fails unless each shows, teal on black, the time and date of that moment."""
        before = time.time()
        frames = grab()
        after = time.time()
        times, dates = screen.shown_moments(before, after)
        for i, frame in enumerate(frames):
            shot = self.shot(frame, f"{name}-monitor{i}")
            text = screen.read_text(shot, shot.replace(".png", "-ocr.png"))
            shown_time, shown_date = screen.clock_texts(text)
            self.assertIn(shown_time, times, f"monitor {i} shows the time; read {text!r} from {shot}")
            self.assertIn(shown_date, dates, f"monitor {i} shows the date; read {text!r} from {shot}")
            self.assertTrue(screen.is_teal_on_black(shot), f"monitor {i} is teal on black: {shot}")

    def frames_while_fading(self, wid, rect=None, keep=4, timeout=10):
        """The last few grabs of the desk (or of rect on it) that were taken while the window
        was still fading in: the opacity read after each grab is below 240, so the grab came
        before the last step and the swap from brand text to clock that follows it."""
        frames = collections.deque(maxlen=keep)
        grabs = 0
        with xlib.Connection(self.desk.display) as conn:
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline:
                frame = conn.grab(rect or self.desk.bounds())
                grabs += 1
                opacity = self.desk.opacity(wid)
                if opacity == 240:
                    return list(frames)
                frames.append(frame)
        raise DeskError(f"the fade-in did not reach 240 within {timeout} s ({grabs} grabs); "
                        f"screenshot: {self.desk.screenshot('fade-timeout')}")


INK_AT_96 = 98  # the ink height of the clock's digits at 96 dpi as ink_bands measures it: 97 under Wine, 99 with Xft


class Scaled(ClockOnDesk):
    """A desk of one scale, SCALE times 96 dpi, set up by the test class before the clock
    starts: the clock's letters are SCALE times as tall as at 96 dpi on both monitors, which it
    covers, and it reads as the time and date of the moment."""
    MONITORS = [(1920, 1200), (1920, 1200)]
    SCALE = 1.5

    def test_letters_drawn_at_the_desks_scale(self):
        proc = self.start()
        rects = self.desk.monitor_rects()
        for name, rect in (("Velumo1", rects[0]), ("Velumo2", rects[1])):
            self.assertEqual(self.desk.window(name)[2], rect, f"{name} covers its monitor exactly")
        wid = self.desk.window("Velumo1")[0]
        self.desk.wait_for(lambda: self.desk.opacity(wid) == 240, 10, "the fade-in to end")
        time.sleep(0.3)  # the swap from brand text to clock follows the last step
        frames = []

        def grab():
            clock = self.desk.grab()
            self.shot(clock, "scaled-clock")
            frames.extend(clock.crop(rect) for rect in rects)
            return frames

        self.assert_shows_now(grab, "scaled-clock")
        for i, frame in enumerate(frames):
            bands = screen.ink_bands(frame)
            self.assertEqual(len(bands), 2, f"monitor {i} shows the time and the date apart: ink bands {bands}")
            ratio = max(bands) / INK_AT_96
            self.assertAlmostEqual(ratio, self.SCALE, delta=0.06 * self.SCALE,
                                   msg=f"monitor {i}'s letters are {self.SCALE}x as tall as at 96 dpi: "
                                       f"{max(bands)} px, bands {bands}")
        self.desk.key("shift")
        self.wait_exit(proc, 10, "Velumo to end after Shift")


class TwoMonitors(ClockOnDesk):
    def test_covers_both_monitors_and_shows_the_time(self):
        proc = self.start()
        rects = self.desk.monitor_rects()
        fading = self.frames_while_fading(self.desk.window("Velumo1")[0])
        for name, rect in (("Velumo1", rects[0]), ("Velumo2", rects[1])):
            self.assertEqual(self.desk.window(name)[2], rect, f"{name} covers its monitor exactly")
        painted = [f for f in fading if all(f.crop(r).count_near(TEAL) >= 500 for r in rects)]
        self.assertTrue(painted, f"both monitors painted while fading in ({len(fading)} grabs kept); last: "
                                 f"{self.shot(fading[-1], 'fade-in') if fading else None}")
        fade = painted[-1]
        self.shot(fade, "fade-in")
        # The brand text is centred on each monitor and narrower than either, so each shows all of it.
        for i, rect in enumerate(rects):
            monitor = fade.crop(rect)
            shot = self.shot(monitor, f"fade-in-monitor{i}")
            text = screen.read_text(shot, shot.replace(".png", "-ocr.png"))
            self.assertIn(BRAND, text.replace(" ", ""),
                          f"monitor {i} shows the brand text while fading in; read {text!r} from {shot}")
            edges = [monitor.crop((x, 0, 16, monitor.height)) for x in (0, monitor.width - 16)]
            self.assertEqual([edge.count_near(TEAL) for edge in edges], [0, 0],
                             f"monitor {i}'s brand text keeps clear of its left and right edges: {shot}")
        self.assertTrue(self.desk.pointer_hidden(), f"pointer hidden over the clock; screenshot: {self.desk.shots_dir}")

        def grab():
            clock = self.desk.grab()
            self.shot(clock, name)
            return [clock.crop(rect) for rect in rects]

        # Read twice, 3 s apart, so a clock that stopped after its first tick shows a wrong time.
        for name, pause in (("clock", 0.3), ("clock-later", 3)):  # the swap follows the last fade-in step
            time.sleep(pause)
            self.assert_shows_now(grab, name)

        self.desk.key("shift")
        self.wait_exit(proc, 10, "Velumo to end after Shift")

    def test_fades_in_step_by_step_to_240(self):
        # Without a compositor the desk shows the windows opaque; the opacity applied is still
        # there to read, on each window, as _NET_WM_WINDOW_OPACITY.
        proc = self.start()
        wid = self.desk.window("Velumo2")[0]
        seen = []
        self.desk.wait_for(lambda: seen.append(self.desk.opacity(wid)) or seen[-1] == 240, 10, "opacity 240",
                           step=0.005)
        steps = [a for a in dict.fromkeys(seen) if a is not None]
        self.assertEqual(steps, sorted(steps), f"opacity only rises while fading in: {steps}")
        self.assertGreaterEqual(len(steps), 4, f"the fade-in goes by steps: {steps}")
        self.assertTrue(all(a % 5 == 0 for a in steps), f"steps of 5: {steps}")
        time.sleep(1)
        self.assertEqual(self.desk.opacity(wid), 240, "the fade-in ends at 240, not opaque")
        self.desk.click()
        self.wait_exit(proc, 10, "Velumo to end on a click")

    def test_a_second_copy_ends_at_once_and_the_first_runs_on(self):
        first = self.start()
        with xlib.MapWatch(self.desk.display) as watch:
            second = self.PROGRAM.start(self.desk)
            self.addCleanup(self.desk.end, second)
            self.wait_exit(second, 15, "the second copy to end")
        self.assertEqual(watch.names(), [], "the second copy maps no window, not even for a moment")
        names = [w[1] for w in self.desk.windows()]
        self.assertEqual(sorted(names), ["Velumo1", "Velumo2"], "the second copy shows nothing")
        time.sleep(1)
        self.assertIsNone(first.poll(), "the first copy runs on")
        self.desk.click()
        self.wait_exit(first, 10, "the first copy to end on a click")
        again = self.start()
        self.desk.click()
        self.wait_exit(again, 10, "a copy started afterwards to run and end")

    def test_a_copy_runs_after_the_first_was_killed(self):
        # The guard goes with its process, however that ends.
        first = self.start()
        os.kill(first.pid, signal.SIGKILL)
        first.wait(5)
        self.desk.wait_for(lambda: not self.desk.windows(), 10, "the killed copy's windows to go")
        again = self.start()
        self.desk.click()
        self.wait_exit(again, 10, "the next copy to run and end on a click")

    def test_copies_started_at_the_same_instant_leave_one_running(self):
        for attempt in range(self.SIMULTANEOUS_STARTS):
            with self.subTest(attempt=attempt):
                self.desk.move(*PARK)
                pair = [self.PROGRAM.start(self.desk), self.PROGRAM.start(self.desk)]
                for proc in pair:
                    self.addCleanup(self.desk.end, proc)
                self.desk.wait_for(lambda: self.desk.window("Velumo1"), 20, "one copy to show its windows")
                self.desk.wait_for(lambda: any(p.poll() is not None for p in pair), 15, "the other copy to end")
                time.sleep(0.5)
                running = [p for p in pair if p.poll() is None]
                self.assertEqual(len(running), 1, "exactly one copy runs")
                ended = [p for p in pair if p.poll() is not None]
                self.assertEqual(ended[0].returncode, 0, exit_text(ended[0].returncode))
                self.assertEqual(sorted(w[1] for w in self.desk.windows()), ["Velumo1", "Velumo2"])
                # Clicked once its loop runs (its fade-in has begun), as a user sees it first.
                wid = self.desk.window("Velumo1")[0]
                self.desk.wait_for(lambda: (self.desk.opacity(wid) or 0) > 0, 10, "the fade-in to begin")
                self.desk.click()
                self.wait_exit(running[0], 10, "the copy that runs to end on a click")

    def test_wake_input(self):
        cases = [
            # what the user does, whether it ends the clock
            ("move 10 px", lambda: self.desk.move_by(10, 0), False),
            ("move 30 px", lambda: self.desk.move_by(30, 0), True),
            ("jump 60 px", lambda: self.desk.move_by(60, 60), True),
            ("click", self.desk.click, True),
            ("Shift", lambda: self.desk.key("shift"), True),
            ("Alt", lambda: self.desk.key("alt"), True),
            ("F10", lambda: self.desk.key("F10"), True),
            ("Tab", lambda: self.desk.key("Tab"), False),
            ("a letter", lambda: self.desk.key("a"), True),
        ]
        for what, act, ends in cases:
            with self.subTest(what):
                self.assert_wakes(self.start(), what, act, ends)


class OneMonitor(ClockOnDesk):
    MONITORS = [(1024, 768)]

    def test_only_one_window(self):
        proc = self.start(expect_windows=("Velumo1",))
        time.sleep(1.5)
        self.assertEqual([w[1] for w in self.desk.windows()], ["Velumo1"])
        self.assertEqual(self.desk.window("Velumo1")[2], (0, 0, 1024, 768), "Velumo1 covers the monitor")
        self.desk.click()
        self.wait_exit(proc, 10, "Velumo to end on a click")
