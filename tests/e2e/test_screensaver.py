"""Velumo.scr under Wine, as Windows' Screen Saver Settings dialog uses it: "/s" runs the clock
as Velumo.exe does, "/p HWND" draws a live preview inside the dialog's little screen, anything
else shows a settings box; and what the task bar lists of a running clock.

win-probe.exe (tests/win32) plays the dialog: it makes the preview's parent window, starts
the screensaver in it and reports the window tree. Wine does not show a child window of
another process on the screen, so what the preview draws is read from Velumo-capture.scr, the
same screensaver built with a backend that also writes each window's painting to a file.
"""

import os
import re
import signal
import struct
import subprocess
import time
import unittest

import clock_cases
from clock_cases import UnderWine
from desk import Wine, end, read_line, spawn
import screen
import xlib

BUILD = os.path.dirname(os.environ.get("VELUMO_EXE", os.path.join(clock_cases.ROOT, "build", "windows", "Velumo.exe")))
EXE = os.path.join(BUILD, "Velumo.exe")
SCR = os.path.join(BUILD, "Velumo.scr")
CAPTURE_SCR = os.path.join(BUILD, "Velumo-capture.scr")
PROBE = os.path.join(BUILD, "win-probe.exe")
SHOTS = os.environ.get("VELUMO_SHOTS", os.path.join(clock_cases.ROOT, "build", "e2e", "screensaver"))
PREVIEW_SIZE = (152, 112)  # the Screen Saver Settings dialog's preview


def windows_path(path):
    """A Linux path as Wine's programs see it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def fields(line):
    """The key=value fields of a win-probe line; the first word under "what"."""
    words = line.split(" ", 1)
    found = {"what": words[0]}
    rest = words[1] if len(words) > 1 else ""
    title = rest.split(" title=", 1)
    if len(title) == 2:
        found["title"] = title[1]
    for m in re.finditer(r"(\w+)=(\S+)", title[0]):
        found[m.group(1)] = m.group(2)
    if words[0] in ("parent", "child", "toplevel"):
        found["hwnd"] = rest.split(" ", 1)[0]
    return found


def previews_of(parent):
    """The processes running a preview in the given parent window (Wine writes a Windows
    process's command line over its own)."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                line = f.read().replace(b"\0", b" ")
        except OSError:
            continue
        if re.search(rb"\.scr /p %s\b" % parent.encode(), line):
            found.append(pid)
    return found


def numbers(text):
    return tuple(int(n) for n in text.split(","))


def frame_from_bmp(path):
    """An xlib.Frame from a 24-bit bottom-up BMP, as Velumo-capture.scr writes them."""
    with open(path, "rb") as f:
        data = f.read()
    offset, width, height = struct.unpack_from("<I", data, 10)[0], *struct.unpack_from("<ii", data, 18)
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = data[offset + y * stride:offset + y * stride + width * 3]
        rows.append(swap_bgr(row))
    return xlib.Frame(width, height, b"".join(rows))


def swap_bgr(row):
    rgb = bytearray(row)
    rgb[0::3], rgb[2::3] = row[2::3], row[0::3]
    return bytes(rgb)


def differs_outside(a, b, rect):
    """Whether two frames of the same desk differ anywhere outside rect (x, y, w, h)."""
    x, y, w, h = rect
    for row in range(a.height):
        start, end_ = row * a.width * 3, (row + 1) * a.width * 3
        if y <= row < y + h:
            left, right = start + max(x, 0) * 3, start + min(x + w, a.width) * 3
            if a.rgb[start:left] != b.rgb[start:left] or a.rgb[right:end_] != b.rgb[right:end_]:
                return True
        elif a.rgb[start:end_] != b.rgb[start:end_]:
            return True
    return False


class Run(clock_cases.TwoMonitors, unittest.TestCase):
    """Velumo.scr /s is Velumo.exe."""
    PROGRAM, SHOTS = UnderWine(SCR, ["/s"]), os.path.join(SHOTS, "run")


class RunOneMonitor(clock_cases.OneMonitor, unittest.TestCase):
    PROGRAM, SHOTS = UnderWine(SCR, ["/s"]), os.path.join(SHOTS, "run-one")


class ExeIgnoresScreensaverArguments(clock_cases.ClockOnDesk, unittest.TestCase):
    PROGRAM, SHOTS = UnderWine(EXE, ["/p", "1234"]), os.path.join(SHOTS, "exe")

    def test_velumo_exe_given_a_preview_window_still_covers_the_desk(self):
        proc = self.start()
        rects = self.desk.monitor_rects()
        for name, rect in (("Velumo1", rects[0]), ("Velumo2", rects[1])):
            self.assertEqual(self.desk.window(name)[2], rect, f"{name} covers its monitor exactly")
        self.settle_reference()
        self.desk.key("a")
        self.wait_exit(proc, 10, "Velumo.exe to end after a letter")


class Screensaver(clock_cases.ClockOnDesk, unittest.TestCase):
    """The preview and the settings box, on a desk of two monitors."""
    PROGRAM, SHOTS = UnderWine(SCR), SHOTS

    def probe(self, *arguments, env_extra=None):
        self.assertTrue(os.path.exists(PROBE), f"{PROBE} is not built")
        env = self.desk.env(dict(self.PROGRAM.wine.env(), **(env_extra or {})))
        proc = spawn([Wine.WINE, PROBE, *arguments], env, os.path.join(self.desk.shots_dir, "probe.log"),
                     stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(end, proc)
        return proc

    def preview(self, scr, env_extra=None):
        """Starts scr's preview in win-probe's parent window; returns the probe and what it
        reported up to "ready": {"parent": fields, "child": [fields], "toplevel": [fields]}."""
        proc = self.probe("preview", windows_path(scr), env_extra=env_extra)
        seen = {"child": [], "toplevel": []}
        while True:
            line = read_line(proc.stdout, 30, "win-probe to report the preview").decode().strip()
            self.assertFalse(line.startswith("fail"), line)
            if line == "ready":
                return proc, seen
            found = fields(line)
            if found["what"] == "parent":
                seen["parent"] = found
            elif found["what"] in seen:
                seen[found["what"]].append(found)

    def destroy_parent(self, proc):
        proc.stdin.write(b"destroy\n")
        proc.stdin.flush()
        line = read_line(proc.stdout, 15, "win-probe to report the preview's end").decode().strip()
        return fields(line)

    def test_preview_fills_its_parent_only_and_ends_with_it(self):
        desk_before = self.desk.grab()
        proc, seen = self.preview(SCR)
        parent = seen["parent"]
        client = numbers(parent["client"])
        self.assertEqual(client, (0, 0, *PREVIEW_SIZE))
        self.assertEqual(len(seen["child"]), 1, f"one child window in the parent: {seen['child']}")
        child = seen["child"][0]
        self.assertEqual((child["class"], child["process"], child["style_child"], child["visible"], child["topmost"]),
                         ("VelumoForm", "1", "1", "1", "0"), f"the screensaver's own child window: {child}")
        self.assertEqual(numbers(child["rect"]), client, "the child covers exactly the parent's client area")
        shown = [w for w in seen["toplevel"] if w["visible"] == "1"]
        self.assertEqual(shown, [], "the preview shows no window of its own on the desk")
        self.assertEqual([w for w in self.desk.windows() if w[1].startswith("Velumo")], [],
                         "no window of Velumo's on the desk")
        # Nothing changed on the desk but where the parent window is.
        left, top = numbers(parent["screen"])
        around = (left - 2, top - 2, PREVIEW_SIZE[0] + 4, PREVIEW_SIZE[1] + 4)
        self.assertFalse(differs_outside(self.desk.grab(), desk_before, around),
                         f"nothing drawn outside the parent; screenshot: {self.desk.screenshot('preview')}")
        ended = self.destroy_parent(proc)
        self.assertEqual(ended.get("code"), "0", f"the preview ends with 0 when its parent goes: {ended}")
        self.assertLessEqual(int(ended["ms"]), 1000, f"within a second of the parent's destruction: {ended}")

    def test_preview_ends_when_its_host_is_killed(self):
        # Wine destroys no child window of another process when the parent's process dies:
        # the preview must find out by itself.
        proc, seen = self.preview(SCR)
        parent = seen["parent"]["hwnd"]
        self.assertTrue(previews_of(parent), "the preview runs")
        os.kill(proc.pid, signal.SIGKILL)
        proc.wait(5)
        self.desk.wait_for(lambda: not previews_of(parent), 3, f"the preview in {parent} to end")

    def test_preview_draws_the_clock(self):
        capture = os.path.join(self.desk.shots_dir, "capture")
        os.makedirs(capture, exist_ok=True)
        for old in os.listdir(capture):
            os.remove(os.path.join(capture, old))
        proc, seen = self.preview(CAPTURE_SCR, {"VELUMO_CAPTURE_DIR": windows_path(capture)})
        child = seen["child"][0]["hwnd"]
        bmp = os.path.join(capture, f"VelumoForm-{child}.bmp")
        self.desk.wait_for(lambda: os.path.exists(bmp), 10, f"the preview's painting in {bmp}")
        first = frame_from_bmp(bmp)
        self.assertEqual((first.width, first.height), PREVIEW_SIZE, "the preview paints its whole window")
        png = first.save(os.path.join(self.desk.shots_dir, "preview-painted.png"))
        self.assertTrue(screen.is_teal_on_black(png, min_teal_pixels=60), f"teal letters on black: {png}")
        # Read by OCR, enlarged as a user leaning in would see it: the time and date of now. Letters
        # 16 pixels high are at the edge of what tesseract reads (an 8 may come out a 6), so the
        # painting is enlarged in a few ways, and read again a second later if none reads right.
        big = os.path.join(self.desk.shots_dir, "preview-painted-x6.png")
        readings = []
        for attempt in range(3):
            before = time.time()
            for resize in (["-filter", "point", "-resize", "600%"], ["-filter", "Lanczos", "-resize", "800%"],
                           ["-filter", "Mitchell", "-resize", "1000%"]):
                subprocess.run(["convert", bmp, *resize, big], check=True, timeout=60)
                times, dates = screen.shown_moments(before - 1, time.time())
                text = screen.read_text(big, big.replace(".png", "-ocr.png"))
                shown_time, shown_date = screen.clock_texts(text)
                readings.append(text)
                if shown_time in times and shown_date in dates:
                    break
            else:
                time.sleep(1)
                continue
            break
        self.assertIn(shown_time, times, f"the preview shows the time; read {readings!r} from {big}")
        self.assertIn(shown_date, dates, f"the preview shows the date; read {readings!r} from {big}")
        # A second later it shows another second.
        time.sleep(1.5)
        self.assertNotEqual(frame_from_bmp(bmp).rgb, first.rgb, "the preview ticks")
        self.composite_for_readme(seen["parent"], bmp)
        ended = self.destroy_parent(proc)
        self.assertEqual(ended.get("code"), "0", ended)

    def composite_for_readme(self, parent, bmp):
        """The parent window as the desk shows it, with the preview's painting where Windows
        shows it: docs/windows-preview.png is made from this."""
        left, top = numbers(parent["screen"])
        shot = self.desk.screenshot("preview-parent", (left - 20, top - 20, PREVIEW_SIZE[0] + 40, PREVIEW_SIZE[1] + 40))
        subprocess.run(["convert", shot, bmp, "-geometry", "+20+20", "-composite",
                        os.path.join(self.desk.shots_dir, "preview-in-parent.png")], check=True, timeout=60)

    def test_preview_of_a_bad_window_ends_at_once_showing_nothing(self):
        for arguments in (["/p", "999999"], ["/p"], ["/p", "12ab"]):
            with self.subTest(arguments=arguments):
                with xlib.MapWatch(self.desk.display) as watch:
                    proc = self.PROGRAM.wine.start(SCR, self.PROGRAM.log(self.desk), arguments)
                    self.addCleanup(self.desk.end, proc)
                    self.wait_exit(proc, 10, "the preview of no window to end")
                self.assertEqual([n for n in watch.names() if n != "Default IME"], [], "nothing shown")

    def test_settings_show_a_small_box_and_nothing_full_screen(self):
        for arguments in (["/c"], [], ["/c:1234"], ["-x"]):
            with self.subTest(arguments=arguments):
                proc = self.PROGRAM.wine.start(SCR, self.PROGRAM.log(self.desk), arguments)
                self.addCleanup(self.desk.end, proc)
                box = self.desk.wait_for(lambda: self.desk.window("Velumo"), 20, "the settings box")
                _, _, (_, _, width, height) = box
                self.assertLess((width, height), (640, 480), f"a small box, not a full-screen window: {box}")
                self.assertEqual([w[1] for w in self.desk.windows()], ["Velumo"], "the box alone")
                shot = self.desk.screenshot("settings")
                self.desk.key("Return")
                self.wait_exit(proc, 10, f"the settings box to close; screenshot: {shot}")

    def test_nothing_keeps_the_display_awake(self):
        # Windows keeps the display on for a program that says so; a screensaver must not.
        objdump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", SCR], capture_output=True, text=True, timeout=60)
        self.assertEqual(objdump.returncode, 0, objdump.stderr)
        self.assertIn("KERNEL32.dll", objdump.stdout)
        self.assertNotIn("SetThreadExecutionState", objdump.stdout)


class TaskBar(clock_cases.ClockOnDesk, unittest.TestCase):
    """The task bar lists a window that is visible, has no owner and is no tool window."""
    PROGRAM, SHOTS = UnderWine(EXE), os.path.join(SHOTS, "taskbar")

    def test_one_entry_named_velumo(self):
        for program in (UnderWine(EXE), UnderWine(SCR, ["/s"])):
            with self.subTest(program=os.path.basename(program.exe)):
                program.wine = self.PROGRAM.wine
                self.desk.move(*clock_cases.PARK)
                proc = program.start(self.desk)
                self.addCleanup(self.desk.end, proc)
                self.desk.wait_for(lambda: self.desk.window("Velumo2"), 20, "the clock's windows")
                probe = subprocess.run([Wine.WINE, PROBE, "taskbar"], env=self.desk.env(program.wine.env()),
                                       capture_output=True, text=True, timeout=60)
                windows = [fields(line) for line in probe.stdout.splitlines() if line.startswith("toplevel")]
                self.assertTrue(windows, f"win-probe found the clock: {probe.stdout} {probe.stderr}")
                listed = [w for w in windows if w["visible"] == "1" and w["owner"] == "0" and w["tool"] == "0"]
                self.assertEqual([w.get("title") for w in listed], ["Velumo"], f"one task bar entry: {windows}")
                forms = [w for w in windows if w["class"] == "VelumoForm"]
                self.assertEqual(sorted(w.get("title") for w in forms), ["Velumo1", "Velumo2"])
                self.assertTrue(all(w["owner"] == listed[0]["hwnd"] for w in forms),
                                f"both windows owned by the application window: {windows}")
                self.settle_reference()
                self.desk.key("a")
                self.wait_exit(proc, 10, "the clock to end after a letter")


if __name__ == "__main__":
    unittest.main()
