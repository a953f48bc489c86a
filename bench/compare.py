#!/usr/bin/env python3
"""Two builds of velumo side by side on Wayland: each on a headless sway of its own (two outputs,
as bench/run's), both measured over the same seconds, the sways swapped every round.

  bench/compare.py BUILD_A/velumo BUILD_B/velumo [--rounds 8] [--seconds 15]

Whatever else the machine does in those seconds falls on both alike, so the ratio of one round
moves far less than two clocks measured in turn: a change of a few percent shows in 8 rounds.
Each velumo needs its build's velumo-wayland.so beside it. Prints each round's client CPU
(ms/s), and the median of A / B.
"""

import argparse
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from clocks import WAYLAND_OUTPUTS, cpu_ns  # noqa: E402
from wayland_desk import SwayDesk  # noqa: E402

WARMUP_S = 5.0  # the fade-in, and the first tiles made


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--rounds", type=int, default=8)
    parser.add_argument("--seconds", type=float, default=15)
    parser.add_argument("--wl-input", default="build/linux/tools/wl-input/wl-input",
                        help="the test tool that gives headless sway a pointer and keyboard")
    args = parser.parse_args()
    builds = [os.path.abspath(args.a), os.path.abspath(args.b)]
    workdir = tempfile.mkdtemp(prefix="velumo-compare.")
    ratios = []
    with SwayDesk(WAYLAND_OUTPUTS, os.path.join(workdir, "one"), os.path.abspath(args.wl_input)) as one, \
            SwayDesk(WAYLAND_OUTPUTS, os.path.join(workdir, "two"), os.path.abspath(args.wl_input)) as two:
        for round_ in range(args.rounds):
            desks = (one, two) if round_ % 2 == 0 else (two, one)
            clients = [desk.start([exe], log=os.path.join(workdir, f"{name}.log"))
                       for desk, exe, name in zip(desks, builds, "ab")]
            time.sleep(WARMUP_S)
            before, t0 = [cpu_ns(c.pid) for c in clients], time.monotonic()
            time.sleep(args.seconds)
            after, t1 = [cpu_ns(c.pid) for c in clients], time.monotonic()
            a, b = [(y - x) / 1e6 / (t1 - t0) for x, y in zip(before, after)]
            ratios.append(a / b)
            print(f"round {round_ + 1}: A {a:.3f} ms/s, B {b:.3f} ms/s, A / B {a / b:.3f}", flush=True)
            for desk, client in zip(desks, clients):
                desk.end(client)
            time.sleep(0.5)
    print(f"median of A / B over {args.rounds} rounds: {statistics.median(ratios):.3f} (logs in {workdir})")


if __name__ == "__main__":
    main()
