"""velumo-idle as a user's session runs it, with an idle time of 2 s: on a headless sway (Debian
12's, told by org_kde_kwin_idle), on an X server (its IDLETIME), and on Debian 13's sway
(ext-idle-notify-v1), KWin (ext-idle-notify-v1, its lock screen) and mutter (GNOME's idle
monitor on the session bus), the last three from the package in the Debian 13 root. Idle brings
the clock; a key ends it and the next idle spell brings it again; an inhibitor keeps it away
until released; a second velumo-idle ends at once; the display going ends it."""

import os
import subprocess
import time
import unittest

import clock_cases
import test_debian13
import today_desks
import wayland_desk
from desk import DeskError, XTestUser, end, read_line, spawn, start_x_server, wait_until

BUILD = os.path.dirname(os.environ.get("VELUMO_BIN", os.path.join(clock_cases.ROOT, "build", "linux", "velumo")))
SHOTS = os.environ.get("VELUMO_SHOTS", os.path.join(clock_cases.ROOT, "build", "e2e", "idle"))
IDLE = 2  # seconds
WL_INPUT = os.environ.get("VELUMO_WL_INPUT", os.path.join(BUILD, "tools", "wl-input", "wl-input"))
INHIBIT = os.path.join(BUILD, "tools", "idle-inhibit", "idle-inhibit")


def setUpModule():
    """velumo-idle and the clock from the package, in the Debian 13 root too."""
    test_debian13.setUpModule()


def tearDownModule():
    test_debian13.tearDownModule()


def children(proc):
    """The processes proc started that still run (velumo-idle's: the clock)."""
    try:
        with open(f"/proc/{proc.pid}/task/{proc.pid}/children") as f:
            return f.read().split()
    except OSError:
        return []


class Inhibitor:
    """An idle-inhibit holding an inhibitor (what: wayland or screensaver) until released."""

    def __init__(self, start, what, log):
        self.proc = start([INHIBIT, what], stdin=subprocess.PIPE, stdout=subprocess.PIPE, log=log)
        said = read_line(self.proc.stdout, 10, f"idle-inhibit {what} to hold its inhibitor").decode().strip()
        if said != "ready":
            raise DeskError(f"idle-inhibit {what}: {said!r}; log: {log}")

    def release(self):
        self.proc.stdin.write(b"release\n")
        self.proc.stdin.flush()
        read_line(self.proc.stdout, 10, "idle-inhibit to release its inhibitor")


class IdleCases:
    """The cases, on self.desk; a subclass says how programs start there (start) and how the
    user touches the desk (touch)."""

    IDLE_PROGRAM = os.path.join(BUILD, "velumo-idle")
    INHIBITORS = ("screensaver",)  # what idle-inhibit can hold there

    def run_idle(self, *arguments):
        log = os.path.join(self.shots, f"velumo-idle-{self.id().rsplit('.', 1)[1]}.log")
        if os.path.exists(log):
            os.remove(log)
        proc = self.start([self.IDLE_PROGRAM, "--after", f"{IDLE}s", *arguments], log=log)
        self.addCleanup(self.end, proc)
        self.wait(lambda: proc.poll() is not None or os.path.exists(log) and "the clock after" in open(log).read(), 10,
                  "velumo-idle to say what it watches")
        self.assertIsNone(proc.poll(), f"velumo-idle runs: {open(log).read()}")
        return proc, log

    def wait_clock(self, idle, shows, timeout):
        self.wait(lambda: bool(children(idle)) == shows, timeout, "the clock to show" if shows else "the clock to end")
        if shows:
            time.sleep(1.5)  # for its windows to show, and to fade in

    def stays_away(self, idle, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.assertEqual(children(idle), [], "the clock stays away")
            time.sleep(0.1)

    def test_idle_brings_the_clock_and_a_key_ends_it_each_time(self):
        idle, log = self.run_idle()
        for spell in range(2):
            with self.subTest(spell=spell):
                self.wait_clock(idle, True, IDLE + 4)
                self.touch()
                self.wait_clock(idle, False, 5)
        self.assertNotIn("the clock ended with", open(log).read(), "the clock ended with 0 each time")
        self.assertNotIn("killed", open(log).read())

    def test_an_inhibitor_keeps_it_away_until_released(self):
        for what in self.INHIBITORS:
            with self.subTest(what):
                # velumo-idle first: where no one else serves the screen saver's inhibitors, it does.
                idle, _ = self.run_idle()
                inhibitor = Inhibitor(self.start_holder, what, os.path.join(self.shots, f"inhibit-{what}.log"))
                self.addCleanup(self.end, inhibitor.proc)
                self.stays_away(idle, IDLE + 2)
                inhibitor.release()
                self.wait_clock(idle, True, IDLE + 4)
                self.touch()
                self.wait_clock(idle, False, 5)
                self.end(idle)
                self.end(inhibitor.proc)

    def test_a_clock_that_cannot_start_is_said_once_a_spell(self):
        # velumo-idle alone in a folder: the clock it runs from its own folder is not there.
        alone = os.path.join(self.shots, "alone")
        os.makedirs(alone, exist_ok=True)
        subprocess.run(["cp", self.IDLE_PROGRAM, alone], check=True)
        self.IDLE_PROGRAM = os.path.join(alone, "velumo-idle")
        idle, log = self.run_idle()
        for spell in range(1, 3):
            self.wait(lambda n=spell: open(log).read().count("the clock could not be run") == n, IDLE + 4,
                      f"velumo-idle to say so, spell {spell}")
            time.sleep(IDLE + 1)
            self.assertEqual(open(log).read().count("could not be run"), spell, "tried once a spell")
            self.touch()
        self.assertIsNone(idle.poll(), "velumo-idle runs on")

    def test_a_second_velumo_idle_ends_at_once(self):
        self.run_idle()
        second = self.start([self.IDLE_PROGRAM], log=os.path.join(self.shots, "second.log"))
        self.addCleanup(self.end, second)
        self.wait(lambda: second.poll() is not None, 5, "the second velumo-idle to end")
        self.assertEqual(second.returncode, 1)
        with open(os.path.join(self.shots, "second.log")) as f:
            self.assertIn("another velumo-idle watches this session already", f.read())


class OnCompositor(IdleCases):
    """A desk of a compositor, self.desk: the user at it, and the waits, are the desk's."""

    @classmethod
    def tearDownClass(cls):
        cls.desk.__exit__(None, None, None)

    def end(self, proc):
        self.desk.end(proc)

    def wait(self, predicate, timeout, what):
        self.desk.wait_for(predicate, timeout, what)

    def touch(self):
        self.desk.key("Shift_L")


class OnSway(OnCompositor, unittest.TestCase):
    """Debian 12's headless sway 1.7, with a session bus of its own."""

    INHIBITORS = ("wayland", "screensaver")

    @classmethod
    def setUpClass(cls):
        cls.shots = os.path.join(SHOTS, "sway")
        cls.desk = wayland_desk.SwayDesk([(1024, 768), (1024, 768)], cls.shots, WL_INPUT).__enter__()
        cls.bus = f"unix:path={cls.desk.runtime}/bus"
        cls.desk.start(["dbus-daemon", "--session", "--nofork", f"--address={cls.bus}"])
        cls.desk.wait_for(lambda: os.path.exists(f"{cls.desk.runtime}/bus"), 10, "the session bus")
        cls.desk.move(500, 700)

    def start(self, argv, log=None, **popen):
        return spawn(argv, self.desk.env({"DBUS_SESSION_BUS_ADDRESS": self.bus}), log, **popen)

    start_holder = start

    def test_the_compositor_going_ends_it(self):
        idle, _ = self.run_idle()
        self.desk.kill()
        self.wait(lambda: idle.poll() is not None, 3, "velumo-idle to end with its compositor")
        self.assertEqual(idle.returncode, 0)


class OnWeston(unittest.TestCase):
    """Weston has no idle notifications for its clients: velumo-idle says what it tried."""

    def test_a_desk_with_no_idle_source_is_named_with_what_was_tried(self):
        with wayland_desk.WestonDesk((640, 480), os.path.join(SHOTS, "weston")) as desk:
            env = {k: v for k, v in desk.env().items() if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
            done = subprocess.run([IdleCases.IDLE_PROGRAM], env=env, capture_output=True, text=True, timeout=20)
        self.assertEqual(done.returncode, 1)
        for tried in ("neither ext-idle-notify-v1 nor org_kde_kwin_idle", "org.gnome.Mutter.IdleMonitor",
                      "DISPLAY is not set"):
            self.assertIn(tried, done.stderr)


class OnX11(IdleCases, XTestUser, unittest.TestCase):
    """An X server alone (Xvfb), with a session bus of its own."""

    @classmethod
    def setUpClass(cls):
        cls.shots = os.path.join(SHOTS, "x11")
        os.makedirs(cls.shots, exist_ok=True)
        cls.procs = []
        cls.server, n = start_x_server(["Xvfb", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"], 260,
                                       lambda argv, fds: spawn(argv, {"PATH": "/usr/bin:/bin"}, pass_fds=fds))
        cls.display = f":{n}"
        cls.runtime = os.path.join(cls.shots, "runtime")
        os.makedirs(cls.runtime, mode=0o700, exist_ok=True)
        cls.bus = f"unix:path={cls.runtime}/bus"
        if os.path.exists(f"{cls.runtime}/bus"):
            os.remove(f"{cls.runtime}/bus")
        cls.procs.append(spawn(["dbus-daemon", "--session", "--nofork", f"--address={cls.bus}"], dict(os.environ)))
        wait_until(lambda: os.path.exists(f"{cls.runtime}/bus"), 10, "the session bus", 0.05, lambda: "")

    @classmethod
    def tearDownClass(cls):
        for proc in cls.procs + [cls.server]:
            end(proc)

    def env(self):
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        return dict(env, DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime, DBUS_SESSION_BUS_ADDRESS=self.bus)

    def start(self, argv, log=None, **popen):
        return spawn(argv, self.env(), log, **popen)

    start_holder = start

    def end(self, proc):
        end(proc)

    def wait(self, predicate, timeout, what):
        wait_until(predicate, timeout, what, 0.05, lambda: "")

    def x(self, *argv):
        return subprocess.run(list(argv), env=self.env(), capture_output=True, text=True, timeout=20).stdout

    def touch(self):
        self.key("Shift_L")

    def test_a_players_screen_saver_resets_keep_it_away(self):
        idle, _ = self.run_idle()
        for _ in range(IDLE * 3):
            self.x("xset", "s", "reset")  # XResetScreenSaver, as an X video player sends while it plays
            self.stays_away(idle, 1)
        self.wait_clock(idle, True, IDLE + 4)
        self.touch()
        self.wait_clock(idle, False, 5)

    def test_the_x_screen_saver_turned_off_keeps_it_away(self):
        # What xdg-screensaver suspend does on an X desk of no known kind while a video plays.
        self.x("xset", "s", "600")
        idle, _ = self.run_idle()
        self.x("xset", "s", "off")
        self.stays_away(idle, IDLE + 2)
        self.x("xset", "s", "600")
        self.wait_clock(idle, True, IDLE + 4)
        self.touch()
        self.wait_clock(idle, False, 5)

    def test_the_display_going_ends_it(self):
        idle, _ = self.run_idle()
        end(self.server)
        gone = time.monotonic()
        self.wait(lambda: idle.poll() is not None, 3, "velumo-idle to end with its display")
        self.assertEqual(idle.returncode, 0)
        self.assertLess(time.monotonic() - gone, 3)
        self.__class__.server, n = start_x_server(
            ["Xvfb", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"], 260,
            lambda argv, fds: spawn(argv, {"PATH": "/usr/bin:/bin"}, pass_fds=fds))
        self.__class__.display = f":{n}"


class OnTodaysDesk(OnCompositor):
    """A desk of the Debian 13 root, velumo-idle from its package, on the desk's session bus."""

    DESK = None
    IDLE_PROGRAM = "/usr/bin/velumo-idle"
    # velumo-idle's own, whatever the desk: tested on this machine's.
    test_a_clock_that_cannot_start_is_said_once_a_spell = None

    @classmethod
    def setUpClass(cls):
        cls.shots = os.path.join(SHOTS, cls.DESK.NAME)
        cls.desk = cls.DESK(cls.shots).__enter__()
        cls.desk.move(500, 700)

    def start(self, argv, log=None, **popen):
        return spawn(today_desks.in_root(argv), self.desk.env(), log, **popen)

    def start_holder(self, argv, log=None, **popen):
        # The holder runs here, a client of the desk's compositor and bus.
        return spawn(argv, self.desk.env(), log, **popen)


class OnSway110(OnTodaysDesk, unittest.TestCase):
    DESK = today_desks.SwayDesk
    INHIBITORS = ("wayland", "screensaver")


class OnKde(OnTodaysDesk, unittest.TestCase):
    DESK = today_desks.KWinDesk
    # KWin serves the screen saver's inhibitors itself, and tells velumo-idle of them only
    # through Plasma's power manager (HasInhibit), which this desk of KWin alone lacks.
    INHIBITORS = ("wayland",)

    def test_a_locked_session_keeps_it_away(self):
        password = today_desks.new_password(self.desk.LOCK_USER)
        self.desk.lock(os.path.join(self.shots, "lock.log"))
        self.wait(lambda: self.desk.locked(None), 10, "KWin's lock screen")
        idle, _ = self.run_idle()
        self.stays_away(idle, IDLE + 2)
        self.desk.x("xdotool", "type", "--delay", "60", password)
        self.desk.key("Return")
        self.wait(lambda: not self.desk.locked(None), 10, "the session to unlock")


class OnGnome(OnTodaysDesk, unittest.TestCase):
    DESK = today_desks.MutterDesk
    INHIBITORS = ("screensaver",)


if __name__ == "__main__":
    unittest.main()
