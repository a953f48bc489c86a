"""Velumo's Debian package on today's desks, used as a user would: installed into a Debian 13
root (scripts/debian13-root), and run on its sway, labwc, KWin, mutter and Weston, each nested
in a host X server with two outputs, with other windows opened before the clock and while it
shows, and lock screens started over it."""

import os
import tempfile
import time
import unittest

import clock_cases
import packages
import screen
import test_gnome_kde
import today_desks

SHOTS = os.environ.get("VELUMO_SHOTS", os.path.join(clock_cases.ROOT, "build", "e2e", "debian13"))
CONFIG = os.environ.get("VELUMO_CPACK_CONFIG", os.path.join(clock_cases.ROOT, "build", "linux", "CPackConfig.cmake"))
ORANGE = (255, 128, 0)  # swaylock's colour here


class Installed:
    """The clock as the root's package installed it."""

    def check(self):
        today_desks.run_in_root(["dpkg-query", "-W", "velumo"])

    def open(self, desk):
        pass

    def close(self):
        pass

    def start(self, desk):
        return desk.start(["velumo"], log=self.log(desk))

    def log(self, desk):
        return os.path.join(desk.shots_dir, "velumo.log")


PROGRAM = Installed()


def setUpModule():
    """The package made anew from this build, installed into the root (purged at the end)."""
    today_desks.check_root()
    out = tempfile.mkdtemp(prefix="velumo-deb13-")
    packages.make(CONFIG, out)
    deb = [f for f in os.listdir(out) if f.endswith(".deb")][0]
    # The root sees this machine's /tmp: the package is there under the same path.
    today_desks.run_in_root(["dpkg", "-i", os.path.join(out, deb)])


def tearDownModule():
    today_desks.run_in_root(["dpkg", "--purge", "velumo"])


class OnTodaysDesk(test_gnome_kde.OnNestedDesk):
    """The cases of the nested desks of Debian 12, and a lock screen over the clock."""

    PROGRAM = PROGRAM
    NO_LOCK = None  # why the desk has no lock screen of its own to start over the clock, if it has none
    # Whether a clock started under the desk's lock screen can tell, and gives way: where the desk
    # has session locks, it is never seen. KWin's lock screen keeps the keyboard from it, and
    # shows it once unlocked (velumo-idle does not start it while KWin says the screen is locked).
    HIDDEN_UNDER_LOCK = True

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        print(f"{cls.__name__}: {cls.desk.version()}", flush=True)

    def wait_for_later_window(self, proc, log):
        # The clock stays above the later window with the keyboard (the layer shell keeps it, or
        # the clock takes it back from KWin), or gives way to it (mutter, Weston raise it above).
        time.sleep(2)

    def test_a_key_ends_it(self):
        proc = self.start()
        self.wait_covered()
        self.desk.key("Shift_L")
        self.wait_exit(proc, 4, "Velumo to end after Shift")

    def test_a_lock_screen_started_over_it_takes_every_key_and_unlocks(self):
        cases = [
            # the desk, where the pointer rests
            ("the pointer over the clock", lambda: (self.desk, clock_cases.PARK)),
            # Only the keyboard tells the clock of the lock then.
            ("the pointer over a third output, which the clock leaves uncovered", self.three_outputs),
        ]
        if self.NO_LOCK:
            self.skipTest(self.NO_LOCK)
        for what, desk in cases:
            with self.subTest(what):
                self.assert_lock_wins(*desk())

    def test_started_under_a_lock_screen_it_takes_no_key(self):
        # As an idle daemon may start it while the session is locked.
        if self.NO_LOCK:
            self.skipTest(self.NO_LOCK)
        self.desk.move(*clock_cases.PARK)
        password = today_desks.new_password(self.desk.LOCK_USER)
        log = os.path.join(self.desk.shots_dir, "lock-first.log")
        locker = self.desk.lock(log)
        self.addCleanup(self.desk.end, locker)
        self.desk.wait_for(lambda: self.desk.locked(locker), 10, "the session to lock")
        time.sleep(1)
        proc = PROGRAM.start(self.desk)
        self.addCleanup(self.desk.end, proc)
        if self.HIDDEN_UNDER_LOCK:
            self.wait_exit(proc, 5, "Velumo to give way to the lock screen there before it")
        else:
            time.sleep(2)
        self.desk.x("xdotool", "type", "--delay", "60", password)
        self.desk.key("Return")
        self.desk.wait_for(lambda: not self.desk.locked(locker), 10, "the password typed to unlock the session")
        if proc.poll() is None:
            # KWin shows the clock once unlocked, and gives it the keyboard.
            self.desk.wait_for(lambda: all(screen.teal_level(f) > 10 for f in self.desk.grab_all()), 10,
                               "the clock once the session is unlocked")
            self.desk.key("Shift_L")
            self.wait_exit(proc, 4, "Velumo to end after Shift")

    def three_outputs(self):
        """A desk of three outputs and a place for the pointer on the one the clock leaves
        uncovered: which one that is, the order in which the compositor tells of its outputs
        says, and a first clock shows."""
        desk = self.DESK(os.path.join(self.SHOTS, "three-outputs"))
        desk.monitors = [(1024, 768)] * 3
        self.addCleanup(desk.__exit__, None, None, None)
        desk.__enter__()
        probe = PROGRAM.start(desk)
        desk.wait_for(lambda: probe.poll() is not None or sum(screen.teal_level(f) > 10 for f in desk.grab_all()) == 2,
                      20, "the clock on two of the outputs")
        uncovered = [i for i, f in enumerate(desk.grab_all()) if screen.teal_level(f) == 0][0]
        desk.key("Shift_L")
        desk.wait_for(lambda: probe.poll() is not None, 4, "the first clock to end")
        x, y, w, h = desk.monitor_rects()[uncovered]
        return desk, (x + w // 2, y + h // 2)

    def assert_lock_wins(self, desk, park):
        """A lock screen started over the clock: the clock gives way to it, and every character of
        the password typed goes to the lock screen, which unlocks."""
        desk.move(*park)
        proc = PROGRAM.start(desk)
        self.addCleanup(desk.end, proc)
        desk.wait_for(lambda: proc.poll() is not None or sum(screen.teal_level(f) >= screen.FADED
                                                             for f in desk.grab_all()) == 2, 20, "the fade-in")
        self.assertIsNone(proc.poll(), f"Velumo runs: {PROGRAM.log(desk)}")
        password = today_desks.new_password(desk.LOCK_USER)
        log = os.path.join(desk.shots_dir, "lock.log")
        locker = desk.lock(log)
        self.addCleanup(desk.end, locker)
        desk.wait_for(lambda: proc.poll() is not None, 3, "Velumo to give way to the lock screen")
        self.assertEqual(proc.returncode, 0, f"{clock_cases.exit_text(proc.returncode)}: {PROGRAM.log(desk)}")
        time.sleep(1)
        desk.screenshot("locked")
        self.assertTrue(desk.locked(locker), f"the session is locked: {log}")
        # Every character to the lock screen: one taken by the clock would fail the password.
        desk.x("xdotool", "type", "--delay", "60", password)
        desk.key("Return")
        desk.wait_for(lambda: not desk.locked(locker), 10, "the password typed to unlock the session")


class OnSway(OnTodaysDesk, unittest.TestCase):
    DESK, SHOTS = today_desks.SwayDesk, os.path.join(SHOTS, "sway")


class OnLabwc(OnTodaysDesk, unittest.TestCase):
    DESK, SHOTS = today_desks.LabwcDesk, os.path.join(SHOTS, "labwc")


class OnKde(OnTodaysDesk, unittest.TestCase):
    DESK, SHOTS = today_desks.KWinDesk, os.path.join(SHOTS, "kde")
    HIDDEN_UNDER_LOCK = False


class OnGnome(OnTodaysDesk, unittest.TestCase):
    DESK, SHOTS = today_desks.MutterDesk, os.path.join(SHOTS, "gnome")
    NO_LOCK = "mutter has no lock screen of its own: GNOME's is gnome-shell's"


class OnWeston(OnTodaysDesk, unittest.TestCase):
    DESK, SHOTS = today_desks.WestonDesk, os.path.join(SHOTS, "weston")
    NO_LOCK = "the lock screen of Weston's desktop shell is set off here, as it locks only after its idle time"


class OnGnomeScaled(unittest.TestCase):
    """mutter at 200 % in its default layout (the desktop in device pixels) and in the logical one
    (scale-monitor-framebuffer, as Debian's GNOME session sets it), at 150 % and 125 % in the
    logical one too: the clock fills each output, its letters as tall as the scale says."""

    @classmethod
    def setUpClass(cls):
        PROGRAM.check()

    def clock_on(self, scale, logical):
        """The faded-in clock's outputs on mutter at the scale, grabbed, and mutter's log."""
        name = f"{'logical' if logical else 'physical'}-{scale}"
        with today_desks.MutterDesk(os.path.join(SHOTS, f"gnome-{name}"), scale, logical) as desk:
            desk.move(*clock_cases.PARK)
            proc = PROGRAM.start(desk)
            self.addCleanup(desk.end, proc)
            desk.wait_for(lambda: proc.poll() is not None or all(
                screen.teal_level(f) >= screen.FADED and screen.foreign_pixels(f) == 0 for f in desk.grab_all()),
                20, "the clock faded in over each whole output")
            time.sleep(1.3)  # the clock, past the brand text
            frames = desk.grab_all()
            for i, frame in enumerate(frames):
                frame.save(os.path.join(desk.shots_dir, f"clock-{i}.png"))
            desk.click()
            self.assertEqual(proc.wait(5), 0)
            with open(desk.log, errors="replace") as f:
                self.assertNotIn("CRITICAL", f.read(), f"mutter warns of nothing: {desk.log}")
            return frames

    def test_the_letters_are_as_tall_as_the_scale_says(self):
        plain = self.clock_on(1, False)
        # Laid out in device pixels, the host shows them: twice as tall, and drawn at that resolution.
        for one, two in zip(plain, self.clock_on(2, False)):
            self.assertEqual((two.width, two.height), (2048, 1536))
            clock_cases.assert_drawn_at_scale(self, one, two, 2)
        # Laid out in logical pixels, the host shows the outputs scaled down to them: as tall as
        # at 100 %, when drawn at the scale exactly, to a row at either edge: scaled down from a
        # place between two rows (the texts' places are random), an edge row can come out too
        # faint to count.
        heights = [max(screen.ink_bands(f)) for f in plain]
        for scale in (2, 1.5, 1.25):
            for i, frame in enumerate(self.clock_on(scale, True)):
                self.assertEqual((frame.width, frame.height), (1024, 768))
                self.assertLessEqual(abs(max(screen.ink_bands(frame)) - heights[i]), 2,
                                     f"output {i} at {scale}: letters {scale} times as tall as at 100 %")


if __name__ == "__main__":
    unittest.main()
