"""Reading a screenshot as a user would: the text on it, and its colours."""

import re
import subprocess
import time


def crop(png, rect, out):
    x, y, w, h = rect
    subprocess.run(["convert", png, "-crop", f"{w}x{h}+{x}+{y}", "+repage", out], check=True, capture_output=True,
                   timeout=60)
    return out


def read_text(png, scratch):
    """The text in a screenshot of light letters on black, by OCR."""
    subprocess.run(["convert", png, "-colorspace", "Gray", "-threshold", "25%", "-negate", "-resize", "50%", scratch],
                   check=True, capture_output=True, timeout=60)
    return subprocess.run(["tesseract", scratch, "-", "--psm", "6"], capture_output=True, text=True,
                          timeout=60).stdout


def colours(png):
    """{(r, g, b): pixel count} of a screenshot."""
    out = subprocess.run(["convert", png, "-format", "%c", "histogram:info:-"], capture_output=True, text=True,
                         check=True, timeout=60).stdout
    found = {}
    for line in out.splitlines():
        m = re.match(r"\s*(\d+):\s*\(\s*(\d+),\s*(\d+),\s*(\d+)", line)
        if m:
            found[tuple(int(m.group(i)) for i in (2, 3, 4))] = int(m.group(1))
    return found


def is_teal_on_black(png, teal=(0, 128, 128), min_teal_pixels=2000):
    """Every pixel lies between black and teal (letters and their smoothed edges), and there
    are letters."""
    r0, g0, b0 = teal
    full = 0
    for (r, g, b), count in colours(png).items():
        if r > 12 or abs(g - b) > 12 or g > g0 + 12:
            return False
        if abs(g - g0) <= 12 and abs(b - b0) <= 12:
            full += count
    return full >= min_teal_pixels


def clock_texts(text):
    """The time (HH:MM:SS) and date (DD.MM.YY) found in OCR output, or None for either."""
    t = re.search(r"(\d\d):(\d\d):(\d\d)", text)
    d = re.search(r"(\d\d)\.(\d\d)\.(\d\d)", text)
    return (t.group(0) if t else None), (d.group(0) if d else None)


def shown_moments(before, after):
    """The time and date texts a clock may show between two wall-clock instants."""
    times, dates = set(), set()
    t = int(before) - 1
    while t <= int(after) + 1:
        lt = time.localtime(t)
        times.add(time.strftime("%H:%M:%S", lt))
        dates.add(time.strftime("%d.%m.%y", lt))
        t += 1
    return times, dates


FADED = 115  # the teal level at 240 of 255: 128 × 240 / 255, less rounding


def teal_level(frame, step=5):
    """How strongly the brightest teal shows, whatever lies below it: the most by which a
    pixel's green and blue, about equal, exceed its red, from every step-th pixel. Teal letters
    over anything grey or white at alpha a of 255 give 128 × a / 255; grey and white themselves
    give nothing, and neither do sway's blue window decorations, whose green and blue differ."""
    rgb = frame.rgb
    return max(map(lambda r, g, b: min(g, b) - r if abs(g - b) <= 16 else 0,
                   rgb[0::3 * step], rgb[1::3 * step], rgb[2::3 * step]), default=0)


def foreign_pixels(frame):
    """Pixels that are not the clock's, as light as a window's own colours: every channel 65
    or more. Through the clock's 15 of 255 of transparency a white window gives 15."""
    return frame.count_near((160, 160, 160), 95)


def ink_bands(frame, colour=(0, 128, 128), tolerance=40):
    """The heights of the bands of rows that hold letters of colour, top to bottom: one for
    each line of text that shares no row with another."""
    bands, run = [], 0
    for y in range(frame.height):
        if frame.crop((0, y, frame.width, 1)).count_near(colour, tolerance) >= 2:
            run += 1
        elif run:
            bands.append(run)
            run = 0
    if run:
        bands.append(run)
    return bands
