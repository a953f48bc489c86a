"""Shows the native clock on a virtual two-monitor desk, for a machine with no display:
starts it, saves a screenshot of each monitor once the fade-in is over, ends it with a key
as a user would, and prints where the screenshots are.

    python3 tests/e2e/show.py BINARY SCREENSHOT_DIR
"""

import os
import sys
import time

from desk import Desk, DeskError

MONITORS = [(1280, 1024), (1024, 768)]


def show(binary, shots):
    with Desk(MONITORS, shots) as desk:
        desk.move(500, 700)
        log = os.path.join(shots, "velumo.log")
        proc = desk.start([os.path.abspath(binary)], log=log)
        for name in ("Velumo1", "Velumo2"):
            window = desk.wait_for(lambda n=name: desk.window(n) or proc.poll() is not None, 20,
                                   f"window {name} to appear")
            if proc.poll() is not None:
                raise DeskError(f"the clock ended before showing {name} (exit code {proc.returncode}); output: {log}")
            desk.wait_for(lambda w=window[0]: desk.opacity(w) == 240, 10, f"{name} to fade in")
        time.sleep(0.3)  # the time replaces the brand text right after the last fade-in step
        frame = desk.grab()
        paths = [frame.crop(rect).save(os.path.join(shots, f"monitor{i}.png"))
                 for i, rect in enumerate(desk.monitor_rects())]
        desk.key("space")
        desk.wait_for(lambda: proc.poll() is not None, 5, "the clock to end after a key")
        if proc.returncode != 0:
            raise DeskError(f"the clock ended with exit code {proc.returncode}; output: {log}")
    return paths


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    try:
        for path in show(sys.argv[1], os.path.abspath(sys.argv[2])):
            print(path)
    except DeskError as e:
        sys.exit(f"velumo on a virtual desk: {e}")
