"""Velumo.exe under Wine on a virtual desk, used as a user would use it."""

import os
import time
import unittest

from desk import Desk, DeskError, Wine
import screen

EXE = os.environ.get("VELUMO_EXE", "build/windows/Velumo.exe")
SHOTS = os.environ.get("VELUMO_SHOTS", "build/e2e/windows")
PARK = (500, 700)  # where the pointer rests when the clock starts: over monitor 0


class VelumoOnDesk(unittest.TestCase):
    MONITORS = [(1280, 1024), (1024, 768)]

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(EXE):
            raise DeskError(f"{EXE} is not built: cmake --preset windows && cmake --build --preset windows")
        cls.desk = Desk(cls.MONITORS, SHOTS).__enter__()
        cls.wine = Wine(cls.desk)

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        cls.desk.__exit__(None, None, None)

    def start(self, expect_windows=("Velumo1", "Velumo2")):
        self.desk.move(*PARK)
        proc = self.wine.start(EXE)
        self.addCleanup(self.desk.end, proc)
        for name in expect_windows:
            self.desk.wait_for(lambda n=name: self.desk.window(n), 20, f"window {name} to appear")
        return proc

    def wait_exit(self, proc, timeout, what):
        self.desk.wait_for(lambda: proc.poll() is not None, timeout, what)
        self.assertEqual(proc.returncode, 0, f"exit code; screenshot: {self.desk.last_shot}")

    def painted_shot(self, name, rects):
        """Screenshots of the two monitors, cut from one of the desk, once both show something."""
        desk = self.desk.screenshot(name)
        shots = [screen.crop(desk, rect, desk.replace(".png", f"-monitor{i}.png")) for i, rect in enumerate(rects[:2])]
        return shots if all(screen.is_teal_on_black(s, min_teal_pixels=500) for s in shots) else None

    def settle_reference(self):
        """Makes sure the first mouse event, which only sets the reference point, has come."""
        time.sleep(0.3)
        self.desk.move(PARK[0] + 1, PARK[1])
        time.sleep(0.2)


class TwoMonitors(VelumoOnDesk):
    def test_covers_both_monitors_and_shows_the_time(self):
        proc = self.start()
        rects = self.desk.monitor_rects()
        fade = self.desk.wait_for(lambda: self.painted_shot("fade-in", rects), 5, "both monitors to be painted")
        text = screen.read_text(fade[0], fade[0].replace(".png", "-ocr.png"))
        self.assertIn("velumo.example", text.replace(" ", ""), f"the brand text shows while fading in: {fade[0]}")
        for name, rect in (("Velumo1", rects[0]), ("Velumo2", rects[1])):
            self.assertEqual(self.desk.window(name)[2], rect, f"{name} covers its monitor exactly")
        self.assertTrue(self.desk.pointer_hidden(), f"pointer hidden over the clock; screenshot: {fade}")

        wid = self.desk.window("Velumo1")[0]
        self.desk.wait_for(lambda: self.desk.opacity(wid) == 240, 10, "the fade-in to reach opacity 240")
        time.sleep(0.3)  # the swap follows the last fade-in step
        before = time.time()
        shots = [self.desk.screenshot(f"clock-monitor{i}", rect) for i, rect in enumerate(rects[:2])]
        after = time.time()
        self.desk.screenshot("clock")
        times, dates = screen.shown_moments(before, after)
        for i, shot in enumerate(shots):
            text = screen.read_text(shot, shot.replace(".png", "-ocr.png"))
            shown_time, shown_date = screen.clock_texts(text)
            self.assertIn(shown_time, times, f"monitor {i} shows the time; read {text!r} from {shot}")
            self.assertIn(shown_date, dates, f"monitor {i} shows the date; read {text!r} from {shot}")
            self.assertTrue(screen.is_teal_on_black(shot), f"monitor {i} is teal on black: {shot}")

        self.desk.key("shift")
        self.wait_exit(proc, 10, "Velumo to end after Shift")

    def test_fades_in_step_by_step_to_240(self):
        # Without a compositor the desk shows the windows opaque; the opacity Wine applies is
        # still there to read, on each window, as _NET_WM_WINDOW_OPACITY.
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
        second = self.wine.start(EXE)
        self.addCleanup(self.desk.end, second)
        self.wait_exit(second, 15, "the second copy to end")
        names = [w[1] for w in self.desk.windows()]
        self.assertEqual(sorted(names), ["Velumo1", "Velumo2"], "the second copy shows nothing")
        time.sleep(1)
        self.assertIsNone(first.poll(), "the first copy runs on")
        self.desk.click()
        self.wait_exit(first, 10, "the first copy to end on a click")
        again = self.start()
        self.desk.click()
        self.wait_exit(again, 10, "a copy started afterwards to run and end")

    def test_wake_input(self):
        cases = [
            # what the user does, whether it ends the clock
            ("move 10 px", lambda: self.desk.move_by(10, 0), False),
            ("move 30 px", lambda: self.desk.move_by(30, 0), True),
            ("click", self.desk.click, True),
            ("Shift", lambda: self.desk.key("shift"), True),
            ("Tab", lambda: self.desk.key("Tab"), False),
            ("a letter", lambda: self.desk.key("a"), True),
        ]
        for what, act, ends in cases:
            with self.subTest(what):
                proc = self.start()
                self.settle_reference()
                act()
                if ends:
                    self.wait_exit(proc, 4, f"Velumo to end after {what}")
                else:
                    time.sleep(1.5)
                    self.assertIsNone(proc.poll(), f"{what} changes nothing; screenshot: {self.desk.screenshot(what)}")
                    self.desk.click()
                    self.wait_exit(proc, 4, "Velumo to end on a click")


class OneMonitor(VelumoOnDesk):
    MONITORS = [(1024, 768)]

    def test_only_one_window(self):
        proc = self.start(expect_windows=("Velumo1",))
        time.sleep(1.5)
        self.assertEqual([w[1] for w in self.desk.windows()], ["Velumo1"])
        self.desk.click()
        self.wait_exit(proc, 10, "Velumo to end on a click")


if __name__ == "__main__":
    unittest.main()
