"""The native build on GNOME and KDE Plasma on Wayland, used as a user would: on mutter and on
KWin, nested in a host X server, each with two outputs, with other windows opened before the
clock and while it shows."""

import os
import re
import time
import unittest

import clock_cases
import screen
from nested_desk import KWinDesk, MutterDesk

PROGRAM = clock_cases.Native(os.environ.get("VELUMO_BIN", os.path.join(clock_cases.ROOT, "build", "linux", "velumo")))
SHOTS = os.environ.get("VELUMO_SHOTS", os.path.join(clock_cases.ROOT, "build", "e2e", "gnome_kde"))
PARK = clock_cases.PARK
RED = (255, 0, 0)  # the middle of weston-eventdemo's window


def read(log):
    with open(log, errors="replace") as f:
        return f.read()


def keys_received(log):
    """The keys weston-eventdemo logged, pressed or released."""
    return re.findall(r"^key key: \d+, unicode: \d+, state: \w+", read(log), re.M)


class OnNestedDesk(clock_cases.ClockOnDesk):
    """The cases, on one desk for the class; each case leaves it as it found it."""

    DESK = None  # MutterDesk or KWinDesk
    PROGRAM = PROGRAM

    @classmethod
    def open_desk(cls):
        return cls.DESK(cls.SHOTS).__enter__()

    def start(self, park=PARK):
        """Starts the clock with the pointer resting at park; returns its process once each
        output shows its teal."""
        self.desk.move(*park)
        proc = self.PROGRAM.start(self.desk)
        self.addCleanup(self.desk.end, proc)
        self.desk.wait_for(lambda: proc.poll() is not None or all(screen.teal_level(f) > 10
                                                                   for f in self.desk.grab_all()), 20,
                           "the clock to show on every output")
        self.assertIsNone(proc.poll(), f"Velumo ended before showing itself: {clock_cases.exit_text(proc.returncode)}"
                                       f"; output: {self.PROGRAM.log(self.desk)}")
        return proc

    def wait_covered(self):
        """Waits until every output shows the clock's full teal and nothing light of another
        window."""
        self.desk.wait_for(lambda: all(screen.teal_level(f) >= screen.FADED and screen.foreign_pixels(f) == 0
                                       for f in self.desk.grab_all()), 10,
                           "every output to show the faded-in clock and nothing else")

    def shows_a_window(self):
        return any(f.count_near(RED) > 5000 for f in self.desk.grab_all())

    def open_window(self, title):
        """A weston-eventdemo window that logs its keys and keyboard focus; returns its log."""
        log = os.path.join(self.desk.shots_dir, f"eventdemo-{title}.log")
        self.addCleanup(self.desk.end, self.desk.open_eventdemo(title, log))
        return log

    def test_covers_both_outputs_and_shows_the_time(self):
        # Where the pointer rests matters: Weston puts a full-screen window for a moment on the
        # pointer's output at its first commit after it maps.
        for output, (x, y, _, _) in enumerate(self.desk.monitor_rects()):
            with self.subTest(f"the pointer over output {output}"):
                proc = self.start((x + PARK[0], y + PARK[1]))
                self.wait_covered()
                time.sleep(0.3)  # the swap from the brand text to the clock follows the fade-in's last step
                self.assert_shows_now(self.desk.grab_all, "clock")
                self.desk.key("Shift_L")
                self.wait_exit(proc, 4, "Velumo to end after Shift")

    def wait_for_later_window(self, proc, log):
        """Both desks give the window opened later the keyboard; the clock then takes it back and
        stays above (KWin), or gives way (mutter, which also raises that window above it)."""
        self.desk.wait_for(lambda: proc.poll() is not None or "focus x:" in read(log), 10,
                           "the window opened later to get the keyboard")
        self.desk.wait_for(lambda: proc.poll() is not None or "focus lost" in read(log), 5,
                           "the clock to take the keyboard back from the window opened later, or to give way")

    def test_no_key_reaches_a_window_under_the_clock_nor_one_opened_while_it_shows(self):
        before = self.open_window("before")
        self.desk.wait_for(self.shows_a_window, 10, "the window opened first to show")
        proc = self.start()
        self.wait_covered()
        later = self.open_window("later")
        self.wait_for_later_window(proc, later)
        if proc.poll() is not None:
            self.wait_exit(proc, 0, "Velumo to give way")
            self.desk.wait_for(self.shows_a_window, 5, "the window opened later to show once the clock has given way")
            self.desk.screenshot("given-way")
        else:
            for i, frame in enumerate(self.desk.grab_all()):
                self.assertEqual(screen.foreign_pixels(frame), 0,
                                 f"output {i} shows the clock above the window opened later: "
                                 f"{self.shot(frame, f'later-window-{i}')}")
            self.desk.key("a")
            self.wait_exit(proc, 4, "Velumo to end after a letter")
        time.sleep(0.3)
        for log in (before, later):
            self.assertEqual(keys_received(log), [], f"no key reaches another window: {log}")

    def test_wake_input(self):
        cases = [
            # what the user does, whether it ends the clock
            ("a move of 10 px", lambda: self.desk.move_by(10, 0), False),
            ("a move of 60 px", lambda: self.desk.move_by(60, 0), True),
            ("a click", self.desk.click, True),
        ]
        for what, act, ends in cases:
            with self.subTest(what):
                self.assert_wakes(self.start(), what, act, ends)

    def test_a_second_copy_ends_at_once_and_the_first_runs_on(self):
        first = self.start()
        second = self.PROGRAM.start(self.desk)
        self.addCleanup(self.desk.end, second)
        self.wait_exit(second, 5, "the second copy to end")
        time.sleep(1)
        self.assertIsNone(first.poll(), "the first copy runs on")
        self.wait_covered()
        self.desk.click()
        self.wait_exit(first, 4, "the first copy to end on a click")


class OnKdeAt150(unittest.TestCase):
    """KWin with its outputs at 150 %, against the same at 100 %: the letters 1.5 times as tall
    in the outputs' pixels, and drawn at their resolution (KWin draws fractional scales itself)."""

    @classmethod
    def setUpClass(cls):
        PROGRAM.check()

    def clock_on(self, scale):
        """The faded-in clock's first output on a KWin desk at the scale, grabbed."""
        with KWinDesk(os.path.join(SHOTS, f"kde-at-{scale}"), scale) as desk:
            desk.move(*PARK)
            proc = PROGRAM.start(desk)
            self.addCleanup(desk.end, proc)
            desk.wait_for(lambda: proc.poll() is not None or all(screen.teal_level(f) >= screen.FADED
                                                                 for f in desk.grab_all()), 20, "the fade-in")
            time.sleep(1.3)  # the clock, past the brand text
            frame = desk.grab(0)
            frame.save(os.path.join(desk.shots_dir, "clock.png"))
            desk.click()
            self.assertEqual(proc.wait(5), 0)
            return frame

    def test_the_letters_are_drawn_at_the_outputs_resolution(self):
        plain, scaled = self.clock_on(1), self.clock_on(1.5)
        self.assertEqual((scaled.width, scaled.height), (1536, 1152))
        clock_cases.assert_drawn_at_scale(self, plain, scaled, 1.5)


class OnGnome(OnNestedDesk, unittest.TestCase):
    DESK, SHOTS = MutterDesk, os.path.join(SHOTS, "gnome")


class OnKde(OnNestedDesk, unittest.TestCase):
    DESK, SHOTS = KWinDesk, os.path.join(SHOTS, "kde")


if __name__ == "__main__":
    unittest.main()
