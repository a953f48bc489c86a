"""The native build on Wayland, used as a user would: on a headless sway of two outputs, with
other windows, a screen locker and a compositor that dies; and on a headless Weston, where it
is a full-screen toplevel of the one output."""

import collections
import os
import re
import time
import unittest

import clock_cases
import screen
from wayland_desk import SwayDesk, WestonDesk

PROGRAM = clock_cases.Native(os.environ.get("VELUMO_BIN", os.path.join(clock_cases.ROOT, "build", "linux", "velumo")))
WL_INPUT = os.environ.get("VELUMO_WL_INPUT", os.path.join(os.path.dirname(PROGRAM.path), "tools", "wl-input",
                                                           "wl-input"))
SHOTS = os.environ.get("VELUMO_SHOTS", os.path.join(clock_cases.ROOT, "build", "e2e", "wayland"))
PARK = clock_cases.PARK
OVERLAY = 3  # the layer-shell layer above everything, full-screen windows included


def light_area(frame, ignore=None, least=150):
    """The smallest rectangle (x, y, w, h) holding every pixel whose channels are all least or
    more, outside the rectangle ignore (where the pointer is), or None: where a light window
    such as a message box shows over the dark clock."""
    light = bytes(1 if v >= least else 0 for v in range(256))
    mask = -1
    for channel in range(3):
        mask &= int.from_bytes(frame.rgb[channel::3].translate(light), "big")
    pixels = bytearray(mask.to_bytes(frame.width * frame.height, "big"))
    if ignore:
        x, y, w, h = ignore
        for row in range(max(0, y), min(frame.height, y + h)):
            start, stop = row * frame.width + max(0, x), row * frame.width + min(frame.width, x + w)
            pixels[start:stop] = bytes(max(0, stop - start))
    found = []
    for row in range(frame.height):
        first = pixels.find(1, row * frame.width, (row + 1) * frame.width)
        if first >= 0:
            found.append((row, first - row * frame.width, pixels.rfind(1, row * frame.width, (row + 1) * frame.width)
                          - row * frame.width))
    if not found:
        return None
    left, right = min(first for _, first, _ in found), max(last for _, _, last in found)
    return (left, found[0][0], right - left + 1, found[-1][0] - found[0][0] + 1)


def within(inner, outer, slack):
    """True when rectangle inner lies within outer, give or take slack pixels."""
    (x, y, w, h), (ox, oy, ow, oh) = inner, outer
    return x >= ox - slack and y >= oy - slack and x + w <= ox + ow + slack and y + h <= oy + oh + slack


def layer_surfaces_made(log):
    """The layer-shell surfaces a client made, from libwayland's record of its messages
    (WAYLAND_DEBUG=client): [(namespace, layer, its output's current mode (w, h), the size the
    compositor configured it to)]."""
    with open(log, errors="replace") as f:
        record = f.read()
    modes = {out: (int(w), int(h)) for out, flags, w, h in re.findall(r"wl_output@(\d+)\.mode\((\d+), (\d+), (\d+),", record)
             if int(flags) & 1}  # the current mode
    sizes = {surface: (int(w), int(h))
             for surface, w, h in re.findall(r"zwlr_layer_surface_v1@(\d+)\.configure\(\d+, (\d+), (\d+)\)", record)}
    made = re.findall(r"get_layer_surface\(new id zwlr_layer_surface_v1@(\d+), wl_surface@\d+, (?:wl_output@(\d+)|nil), "
                      r"(\d+), \"([^\"]*)\"\)", record)
    return [(namespace, int(layer), modes.get(out), sizes.get(surface)) for surface, out, layer, namespace in made]


def keys_received(log):
    with open(log) as f:
        return re.findall(r"KeyPress event,.*?\(keysym \w+, (\w+)\)", f.read(), re.S)


class OnSway(clock_cases.ClockOnDesk, unittest.TestCase):
    """One sway desk for the class; each case leaves it as it found it."""

    PROGRAM, SHOTS = PROGRAM, os.path.join(SHOTS, "sway")

    @classmethod
    def open_desk(cls):
        return SwayDesk(cls.MONITORS, cls.SHOTS, WL_INPUT).__enter__()

    def start(self, park=PARK, env=None):
        """Starts the clock with the pointer resting at park, and waits until sway has its
        overlay surfaces, one for each output; returns its process and the log mark before it."""
        self.desk.move(*park)
        mark = self.desk.log_mark()
        proc = self.desk.start([self.PROGRAM.path], env, log=self.PROGRAM.log(self.desk))
        self.addCleanup(self.desk.end, proc)
        outputs = len(self.desk.outputs)

        def through_x():
            return [w for w in self.desk.x_windows() if (w[1] or "").startswith("Velumo")]

        self.desk.wait_for(lambda: proc.poll() is not None or len(self.desk.layer_surfaces(mark)) >= outputs
                           or through_x(), 20, f"{outputs} layer-shell surfaces in sway's log")
        self.assertIsNone(proc.poll(), f"Velumo ended before showing itself: {clock_cases.exit_text(proc.returncode)}"
                                       f"; output: {self.PROGRAM.log(self.desk)}")
        if through_x():
            self.fail(f"Velumo shows itself through Xwayland, not on Wayland: {through_x()}; screenshots: "
                      f"{self.desk.screenshot('through-xwayland')}")
        return proc, mark

    def fade(self, timeout=10):
        """Grabs every output again and again until each shows the clock's full teal, and a
        little longer: [[frame, …] for each output], the frames of the fade-in in order and the
        faded-in picture last."""
        frames = [[] for _ in self.desk.outputs]
        deadline = time.monotonic() + timeout
        faded_at = None
        while time.monotonic() < deadline:
            for i, grabbed in enumerate(self.desk.grab_all()):
                frames[i].append(grabbed)
            if faded_at is None and all(screen.teal_level(f[-1]) >= screen.FADED for f in frames):
                faded_at = time.monotonic()
            if faded_at and time.monotonic() > faded_at + 0.3:  # past the swap from the brand text to the clock
                return frames
        levels = [[screen.teal_level(f) for f in output] for output in frames]
        self.fail(f"the outputs did not reach the full teal within {timeout} s; teal levels: {levels}; "
                  f"screenshots: {self.desk.screenshot('fade-timeout')}")

    def close_when_done(self, proc):
        """A click ends the clock after a case that did not."""
        self.desk.click()
        self.wait_exit(proc, 10, "Velumo to end on a click")

    def open_windows(self, events=("keyboard",)):
        """A white xev window tiled over each output, logging the events it gets: [log]."""
        logs = []
        for i, output in enumerate(self.desk.outputs):
            log = os.path.join(self.desk.shots_dir, f"xev-{output}.log")
            if os.path.exists(log):
                os.remove(log)
            proc = self.desk.open_xev(f"before-{output}", i, log, events)
            self.addCleanup(self.desk.end, proc)
            logs.append(log)
        return logs

    def test_wl_input_is_the_users_pointer_and_keyboard(self):
        # Without it the cases where nothing should happen would pass on a desk that takes no input.
        logs = self.open_windows(("keyboard", "mouse", "button"))
        moves = [(300, 200), (1280 + 700, 500)]  # over either output's window
        for (x, y), log in zip(moves, logs):
            # In two steps, as a hand moves: Xwayland loses a click that comes right after the
            # pointer entered a window, before any motion inside it.
            self.desk.move(x - 1, y)
            self.desk.move(x, y)
            self.desk.click()
            for name in ("a", "A", "Shift_L", "Return"):
                self.desk.key(name)
            time.sleep(0.3)
            with open(log) as f:
                seen = f.read()
            self.assertIn(f"root:({x},{y})", seen, f"the pointer moves to ({x}, {y}): {log}")
            self.assertRegex(seen, r"ButtonPress event.*\n.*\n.*state 0x0, button 1,", f"a left click: {log}")
            self.assertEqual(keys_received(log), ["a", "A", "Shift_L", "Return"], f"the keys, in order: {log}")
            self.assertRegex(seen, r"state 0x1, keycode \d+ \(keysym 0x41, A\)", f"A with Shift held: {log}")

    def test_covers_both_outputs_above_earlier_windows_and_fades_in_over_them(self):
        logs = self.open_windows()
        if not all(screen.foreign_pixels(f) > f.width * f.height // 2 for f in self.desk.grab_all()):
            self.fail(f"each output shows its white window first: {self.desk.screenshot('before')}")
        record = self.PROGRAM.log(self.desk)
        if os.path.exists(record):
            os.remove(record)
        proc, mark = self.start(env={"WAYLAND_DEBUG": "client"})
        frames = self.fade()
        surfaces = self.desk.layer_surfaces(mark)
        self.assertEqual([(s.layer, s.anchor) for s in surfaces], [(OVERLAY, 15)] * len(self.desk.outputs),
                         f"sway made overlay surfaces anchored to all four edges, one for each output: {surfaces}")
        # Which output each surface is on is in the client's record alone; the outputs differ
        # in size, so each one's mode names it.
        made = layer_surfaces_made(record)
        self.assertEqual(sorted((mode, size) for _, _, mode, size in made),
                         sorted((m, m) for m in self.desk.monitors),
                         f"each output has a surface of its own, as large as the output; made: {made}, in {record}")
        for i, output in enumerate(self.desk.outputs):
            after = frames[i][-1]
            after_shot = self.shot(after, f"after-fade-in-{output}")
            self.assertGreaterEqual(after.count_near(clock_cases.TEAL, 20), 500, f"{output} shows the clock: {after_shot}")
            self.assertEqual(screen.foreign_pixels(after), 0,
                             f"{output} shows only the clock, above its window: {after_shot}")
            # Grabs before the surface is first drawn show the window alone; they say nothing.
            fading = [f for f in frames[i] if 10 <= screen.teal_level(f) <= screen.FADED - 20]
            levels = [screen.teal_level(f) for f in frames[i]]
            self.assertTrue(fading, f"{output} shows the letters fainter while fading in; teal levels {levels}")
            during = max(fading, key=lambda f: f.mean())
            during_shot = self.shot(during, f"during-fade-in-{output}")
            self.assertGreater(during.mean(), after.mean() + 20,
                               f"{output}'s window shows through while the clock fades in: {during_shot} vs {after_shot}")
            self.assertTrue(all(b >= a - 2 for a, b in zip(levels, levels[1:])),
                            f"{output}: the letters only grow stronger; teal levels {levels}")
        # A window that opens while the clock shows, and that sway focuses, stays below it too.
        later = os.path.join(self.desk.shots_dir, "xev-later.log")
        if os.path.exists(later):
            os.remove(later)
        self.addCleanup(self.desk.end, self.desk.open_xev("later", 0, later))
        time.sleep(0.5)
        for i, frame in enumerate(self.desk.grab_all()):
            shot = self.shot(frame, f"later-window-{self.desk.outputs[i]}")
            self.assertEqual(screen.foreign_pixels(frame), 0, f"the clock stays above a window opened later: {shot}")
        self.desk.key("Shift_L")
        self.wait_exit(proc, 4, "Velumo to end after Shift")
        for log in logs + [later]:
            self.assertEqual(keys_received(log), [], f"no window under the clock gets a key: {log}")

    def test_shows_the_brand_text_then_the_time_on_both_outputs(self):
        # sway draws the pointer into the picture, so screenshots show whether it is hidden.
        near_pointer = (PARK[0] - 10, PARK[1] - 10, 48, 48)
        self.desk.move(*PARK)
        seen = self.desk.grab(0, near_pointer)
        if not light_area(seen):
            self.fail(f"the pointer shows on the empty desk: {self.shot(seen, 'pointer-before')}")
        proc, _ = self.start()
        frames = self.fade()
        for i, output in enumerate(self.desk.outputs):
            # The last grab with the brand text: the fade's last, before the swap to the clock.
            fading = [f for f in frames[i] if 10 <= screen.teal_level(f) < screen.FADED]
            self.assertTrue(fading, f"{output} was grabbed while fading in")
            shot = self.shot(fading[-1], f"fade-in-{output}")
            text = screen.read_text(shot, shot.replace(".png", "-ocr.png"))
            self.assertIn(clock_cases.BRAND, text.replace(" ", ""),
                          f"{output} shows the brand text while fading in; read {text!r} from {shot}")
        # Read twice, 3 s apart, so a clock that stopped after its first tick shows a wrong time.
        for name, pause in (("clock", 0.0), ("clock-later", 3)):
            time.sleep(pause)
            self.assert_shows_now(self.desk.grab_all, name)
        self.desk.move(PARK[0] + 1, PARK[1])
        seen = self.desk.grab(0, near_pointer)
        if light_area(seen):
            self.fail(f"the pointer is hidden over the clock, also after a move: {self.shot(seen, 'pointer-over-clock')}")
        self.desk.key("Shift_L")
        self.wait_exit(proc, 4, "Velumo to end after Shift")

    def test_wake_input(self):
        over_second = (1700, 400)
        cases = [
            # what the user does, where the pointer rests, whether it ends the clock; the first
            # motion event, at the pointer's entry or at the first move, is the reference
            ("a move of 20 px", PARK, lambda: self.desk.move(PARK[0] + 20, PARK[1]), False),
            ("a move of 20 px on both axes", PARK, lambda: self.desk.move(PARK[0] + 20, PARK[1] + 20), False),
            ("a move of 22 px", PARK, lambda: self.desk.move(PARK[0] + 22, PARK[1]), True),
            ("a move of 22 px up", PARK, lambda: self.desk.move(PARK[0] + 1, PARK[1] - 22), True),
            ("a move of 22 px over the second output", over_second,
             lambda: self.desk.move(over_second[0], over_second[1] + 22), True),
            ("a click", PARK, self.desk.click, True),
            ("a click over the second output", over_second, self.desk.click, True),
            ("Shift", PARK, lambda: self.desk.key("Shift_L"), True),
            ("Shift with the pointer over the second output", over_second, lambda: self.desk.key("Shift_L"), True),
            ("Alt", PARK, lambda: self.desk.key("Alt_L"), True),
            ("F10", PARK, lambda: self.desk.key("F10"), True),
            ("Tab", PARK, lambda: self.desk.key("Tab"), False),
            ("a letter", PARK, lambda: self.desk.key("a"), True),
        ]
        for what, park, act, ends in cases:
            with self.subTest(what):
                proc, _ = self.start(park)
                self.assert_wakes(proc, what, act, ends)

    def test_a_letter_shows_the_message_box_above_the_clock(self):
        # The box shows only while the clock fades out, about 80 ms, and a grab takes some 20 ms:
        # a showing may fall between grabs, so each case has three tries to catch one.
        _, _, width, height = self.desk.monitor_rects()[0]
        region = (width // 2 - 320, height // 2 - 240, 640, 480)  # the middle of the first output
        for where, park in (("pointer over the first output", PARK), ("pointer over the second output", (1700, 400))):
            with self.subTest(where):
                for _ in range(3):
                    areas, shot = self.show_message_box(park, region)
                    if any(areas):
                        break
                else:
                    self.fail(f"a box shows above the clock in none of the grabs of three tries; the last: {shot}")
                # The box is what shows most often; a grab as it comes or goes may show part of it.
                box = collections.Counter(filter(None, areas)).most_common(1)[0][0]
                x, y, w, h = box
                self.assertTrue(100 <= w <= 400 and 40 <= h <= 300 and abs(2 * x + w - 640) <= 2
                                and abs(2 * y + h - 480) <= 2,
                                f"a box is centred on the first output: {box} in {region} of it; seen {areas}; "
                                f"the first grab: {shot}")
                self.assertTrue(all(within(area, box, 0) for area in filter(None, areas)),
                                f"nothing else light shows: {areas}; the first grab: {shot}")

    def show_message_box(self, park, rect):
        """Shows the clock, types a letter and grabs rect of the first output until the clock
        has ended: ([the light area of each grab, or None], a screenshot of the first grab)."""
        proc, _ = self.start(park)
        self.fade()
        self.settle_reference()
        self.desk.key("a")
        frames = []
        while proc.poll() is None and len(frames) < 100:
            frames.append(self.desk.grab(0, rect))
        self.wait_exit(proc, 4, "Velumo to end after a letter")
        shot = self.shot(frames[0], f"message-box-{park[0]}-{park[1]}") if frames else None
        x, y = self.desk.pointer
        pointer = (x - rect[0] - 4, y - rect[1] - 4, 32, 40)  # the arrow shows while the clock fades out
        return [light_area(f, pointer) for f in frames], shot

    def test_a_second_copy_ends_at_once_and_the_first_runs_on(self):
        first, _ = self.start()
        mark = self.desk.log_mark()
        second = self.PROGRAM.start(self.desk)
        self.addCleanup(self.desk.end, second)
        self.wait_exit(second, 5, "the second copy to end")
        self.assertEqual(self.desk.layer_surfaces(mark), [], "the second copy makes no surface, not even for a moment")
        time.sleep(1)
        self.assertIsNone(first.poll(), "the first copy runs on")
        self.close_when_done(first)
        again, _ = self.start()
        self.close_when_done(again)

    def test_a_screen_locker_started_over_the_clock_takes_its_place(self):
        proc, _ = self.start()
        self.fade()
        log = os.path.join(self.desk.shots_dir, "swaylock.log")
        mark = self.desk.log_mark()
        # An orange lock screen that needs no password prompt to be seen.
        locker = self.desk.start(["swaylock", "--color", "ff8000"], log=log)
        self.addCleanup(self.desk.end, locker)
        self.desk.wait_for(lambda: locker.poll() is not None or len(self.desk.layer_surfaces(mark)) >= 2, 10,
                           "swaylock's surfaces in sway's log")
        surfaces = self.desk.layer_surfaces(mark)
        self.assertEqual([s.layer for s in surfaces], [OVERLAY] * len(self.desk.outputs),
                         f"swaylock covers each output in the overlay layer: {surfaces}")
        # sway 1.7 leaves the keyboard with the earliest exclusive overlay surface, the clock's,
        # and draws the locker below it; but the locker's input inhibitor takes the pointer from
        # where it rests over the clock, and the clock gives way to it.
        self.wait_exit(proc, 2, "Velumo to give way to the locker")
        self.assertIsNone(locker.poll(), f"swaylock locks: {log}")
        middle = [(w // 2 - 80, h // 2 - 80, 160, 160) for _, _, w, h in self.desk.monitor_rects()]
        orange = (255, 128, 0)
        time.sleep(0.5)
        for i, output in enumerate(self.desk.outputs):
            frame = self.desk.grab(i)
            shot = self.shot(frame, f"locked-{output}")
            self.assertGreater(frame.count_near(orange, 8), frame.width * frame.height * 0.95,
                               f"the lock screen shows on {output} once the clock is gone: {shot}")
        # Keys go to the locker: a letter typed shows its indicator.
        self.desk.key("a")
        self.desk.wait_for(lambda: self.desk.grab(0, middle[0]).count_near(orange, 8) < 160 * 160 - 500, 3,
                           "swaylock's indicator after a letter")
        time.sleep(0.5)
        self.assertIsNone(locker.poll(), f"the session stays locked: swaylock runs on: {log}")

    def test_swayidle_starts_it_whenever_the_desk_is_idle(self):
        ended = os.path.join(self.desk.shots_dir, "swayidle-exits.log")
        if os.path.exists(ended):
            os.remove(ended)

        def exits():
            if not os.path.exists(ended):
                return []
            with open(ended) as f:
                return f.read().split()

        idle = self.desk.start(["swayidle", "-w", "timeout", "2", f'"{self.PROGRAM.path}"; echo $? >> "{ended}"'],
                               log=os.path.join(self.desk.shots_dir, "swayidle.log"))
        self.addCleanup(self.desk.end, idle)
        for cycle in range(3):
            mark = self.desk.log_mark()
            self.desk.wait_for(lambda: len(self.desk.layer_surfaces(mark)) >= len(self.desk.outputs), 15,
                               f"the clock to show after 2 s of idleness, time {cycle + 1}")
            time.sleep(0.5)
            self.desk.key("Shift_L")
            self.desk.wait_for(lambda: len(exits()) > cycle, 5, f"the clock to end on a key, time {cycle + 1}")
        self.assertEqual(exits(), ["0", "0", "0"], "each clock ended with 0")

    def test_a_compositor_with_no_output_is_said_and_ends_it_with_1(self):
        with SwayDesk([], os.path.join(self.SHOTS, "no-output"), None) as desk:
            log = os.path.join(desk.shots_dir, "velumo.log")
            proc = desk.start([self.PROGRAM.path], {"DISPLAY": ":399"}, log=log)
            desk.wait_for(lambda: proc.poll() is not None, 10, "Velumo to end")
        self.assertEqual(proc.returncode, 1, clock_cases.exit_text(proc.returncode))
        with open(log) as f:
            said = f.read()
        self.assertIn("has no output to show on; trying X11", said)
        self.assertIn('cannot open the X display ":399"', said)

    def test_ends_when_sway_goes(self):
        cases = [
            # whether the clock has finished fading in when sway dies
            ("killed while fading in", False),
            ("killed while showing the time", True),
        ]
        for what, faded in cases:
            with self.subTest(what), SwayDesk(self.MONITORS, os.path.join(self.SHOTS, "sway-gone"), WL_INPUT) as desk:
                mark = desk.log_mark()
                proc = self.PROGRAM.start(desk)
                desk.wait_for(lambda: proc.poll() is not None or desk.layer_surfaces(mark), 20,
                              "a layer-shell surface in sway's log")
                if faded:
                    desk.wait_for(lambda: screen.teal_level(desk.grab(0)) >= screen.FADED, 10, "the fade-in to end")
                    time.sleep(1.2)  # a clock tick or two
                desk.kill()
                gone = time.monotonic()
                self.assert_ends_soon_after(proc, desk, gone, "compositor")


class OnScaledSway(unittest.TestCase):
    """sway with its first output at 200 % or 150 % and its second at 100 %, a desk for each: the
    letters on the first as many times as tall in its device pixels, and drawn at its resolution;
    the message box likewise; a move counted in the pixels drawn."""

    PROGRAM, SHOTS = PROGRAM, os.path.join(SHOTS, "sway-scaled")

    @classmethod
    def setUpClass(cls):
        cls.PROGRAM.check()

    def test_each_output_draws_the_letters_at_its_own_resolution(self):
        for scale, mode in ((2, (2560, 1600)), (1.5, (1920, 1080))):
            with self.subTest(scale=scale), SwayDesk([mode, (1024, 768)], os.path.join(self.SHOTS, f"at-{scale}"),
                                                    WL_INPUT, [scale, 1]) as desk:
                desk.move(*PARK)
                proc = desk.start([self.PROGRAM.path], log=self.PROGRAM.log(desk))
                self.addCleanup(desk.end, proc)
                desk.wait_for(lambda: proc.poll() is not None or all(screen.teal_level(f) >= screen.FADED
                                                                     for f in desk.grab_all()), 15, "the fade-in")
                time.sleep(1.3)  # the clock, past the brand text
                frames = desk.grab_all()
                for i, frame in enumerate(frames):
                    frame.save(os.path.join(desk.shots_dir, f"clock-{desk.outputs[i]}.png"))
                self.assertEqual((frames[0].width, frames[0].height), mode, "the first output at its own resolution")
                clock_cases.assert_drawn_at_scale(self, frames[1], frames[0], scale)
                if scale == 2:
                    self.assert_box_drawn_at(desk, proc, scale)
                else:
                    # 12 logical pixels are 24 of the pixels it draws in, which sway scales down
                    # to the output's 18: more than the 20 that end it.
                    desk.move_by(12, 0)
                self.assertEqual(proc.wait(5), 0)

    def assert_box_drawn_at(self, desk, proc, scale):
        """The message box on the first output is as many times its 100 % size in device pixels:
        its light inside, within a grey frame a pixel wide at 100 %, at least 238 by 101 there."""
        _, _, w, h = desk.monitor_rects()[0]
        middle = (w // 2 - 200, h // 2 - 100, 400, 200)  # logical; the box is centred there
        desk.key("a")
        sizes = []
        while proc.poll() is None and len(sizes) < 60:
            if area := light_area(desk.grab(0, middle)):
                sizes.append(area[2:])
        self.assertTrue(sizes, "the box shows")
        width, height = max(sizes)
        self.assertTrue(width >= 238 * scale and height >= 101 * scale, f"the box at {scale}: {width}x{height}")


class OnScaledWeston(unittest.TestCase):
    """Weston's output of 1280x1024 logical pixels at 200 %, against the same at 100 %: the
    full-screen window's letters twice as tall in the output's pixels, drawn at its resolution."""

    @classmethod
    def setUpClass(cls):
        PROGRAM.check()

    def clock_on(self, scale):
        with WestonDesk((1280, 1024), os.path.join(SHOTS, "weston-scaled", f"at-{scale}"), scale) as desk:
            proc = PROGRAM.start(desk)
            self.addCleanup(desk.end, proc)
            deadline = time.monotonic() + 15
            while time.monotonic() < deadline and screen.teal_level(frame := desk.grab()) < screen.FADED:
                self.assertIsNone(proc.poll(), f"Velumo runs: {clock_cases.exit_text(proc.returncode)}")
            time.sleep(1.3)  # the clock, past the brand text
            frame = desk.grab()
            frame.save(os.path.join(desk.shots_dir, "clock.png"))
            return frame

    def test_the_letters_are_drawn_at_the_outputs_resolution(self):
        plain, scaled = self.clock_on(1), self.clock_on(2)
        self.assertEqual((scaled.width, scaled.height), (2560, 2048))
        clock_cases.assert_drawn_at_scale(self, plain, scaled, 2)


class OnWeston(clock_cases.ClockOnDesk, unittest.TestCase):
    """Weston's desktop shell offers no layer shell: the clock is a full-screen toplevel of its
    one output. The desk has no seat, so the clock is ended by the test."""

    PROGRAM, SHOTS = PROGRAM, os.path.join(SHOTS, "weston")
    MONITORS = [(1280, 1024)]

    @classmethod
    def open_desk(cls):
        return WestonDesk(cls.MONITORS[0], cls.SHOTS).__enter__()

    def test_covers_the_output_fades_in_and_shows_the_time(self):
        proc = self.PROGRAM.start(self.desk)
        self.addCleanup(self.desk.end, proc)
        frames, deadline = [], time.monotonic() + 15
        while time.monotonic() < deadline and not (frames and screen.teal_level(frames[-1]) >= screen.FADED):
            frames.append(self.desk.grab())
            self.assertIsNone(proc.poll(), f"Velumo runs: {clock_cases.exit_text(proc.returncode)}; "
                                           f"output: {self.PROGRAM.log(self.desk)}")
        levels = [screen.teal_level(f) for f in frames]
        self.assertGreaterEqual(levels[-1], screen.FADED, f"the clock fades in to the full teal; teal levels {levels}")
        self.assertTrue([f for f in frames if 10 <= screen.teal_level(f) <= screen.FADED - 20],
                        f"the letters show fainter while fading in; teal levels {levels}")
        self.assertTrue(all(b >= a - 2 for a, b in zip(levels, levels[1:])),
                        f"the letters only grow stronger; teal levels {levels}")
        # The desktop shell puts an opaque black surface of its own behind a full-screen window,
        # so nothing shows through the fade here; what shows is the clock's own window, above
        # that black and not opaque itself.
        views = self.desk.views()
        mine = [v for v in views if v["what"].startswith("top-level window") and v["window"] == "Velumo1"]
        self.assertEqual([(v["role"], v["rect"], v["opaque"]) for v in mine],
                         [("xdg_toplevel", (0, 0, *self.MONITORS[0]), False)],
                         f"one translucent toplevel covers the output; views: {views}")
        time.sleep(0.3)  # the swap to the clock follows the last step
        after = self.desk.grab()
        self.assertEqual(screen.foreign_pixels(after), 0,
                         f"the clock covers the white desktop: {self.shot(after, 'after-fade-in')}")
        self.assert_shows_now(lambda: [self.desk.grab()], "clock")
        self.assertIsNone(proc.poll(), "the clock runs on")


if __name__ == "__main__":
    unittest.main()
