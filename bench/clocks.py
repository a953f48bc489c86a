#!/usr/bin/env python3
"""Velumo and the X11 clocks people already run, side by side on 1920x1080 Xvfb servers.

First some starts of each clock, in turn, on one server, to time exec -> first window mapped;
then runs of each whose steady state (after a warm-up) is measured for the same number of
seconds: Velumo, the floor probe and the peers together, each on a server of its own, in a few
rounds (their medians reported: on a shared machine one run moves by a tenth), then xdaliclock
alone, then on one headless sway of two outputs as many starts of Velumo, timed from exec to
sway's reading its first frame (by sway's log), and Velumo and the Wayland floor probe
(bench/wlfloor.c), in turn, in as many rounds; then Velumo's memory on that sway over a hundred
relocations, its clock sped up by libfaketime. Figures per clock:

  CPU of the client and of the X server, in ms per second of display, from the kernel's
  per-process CPU clocks (nanoseconds of run time summed over all threads, dead ones too:
  the sum /proc/PID/task/*/schedstat gives for the living ones), context switches per
  second (voluntary + nonvoluntary over all threads), peak and final RSS (VmHWM, VmRSS),
  and the time from exec to the first MapNotify on the root window, timestamped by a
  reader of `xev -root` started before the exec.

Then callgrind counts velumo-sim's instructions per simulated minute of the clock display,
and velumo-sim runs 30 simulated days against the wall clock.

Every process it starts is ended by its id; every wait is bounded.
"""

import argparse
import datetime
import glob
import os
import platform
import queue
import re
import select
import shlex
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from wayland_desk import SwayDesk  # noqa: E402  (the e2e tests' headless sway)

WIDTH, HEIGHT = 1920, 1080
CLOCK_FACE = "DejaVu Sans:bold:pixelsize=133"  # Velumo's letters: bold, 133 pixels high

# What each clock is run as. The peers are set up as close to Velumo's display as they
# allow (24-hour time with seconds, letters about as big) and with their animations off
# where that is an option, so that each costs its least.
CLOCKS = [
    ("velumo", None),  # argv filled in from --velumo
    ("xclock", ["xclock", "-digital", "-update", "1", "-face", CLOCK_FACE, "-strftime", "%H:%M:%S"]),
    ("dclock", ["dclock", "-seconds", "-miltime", "-noscroll", "-nofade", "-noblink",
                "-geometry", "640x170+0+0"]),
    # GTK 3 and OpenGL on the CPU: its settings live in GSettings, given below as a key file.
    ("xdaliclock", ["xdaliclock"]),
    ("floor", None),  # bench/floor.c, built into the work folder
]
PEERS = ("xclock", "dclock")  # the ones Velumo is held against; xdaliclock is a reference
FLOOR_FACTOR = 1.1  # how far above the floor probe Velumo may cost
WAYLAND_OUTPUTS = [(WIDTH, HEIGHT), (1280, 1024)]  # the headless sway's, left to right
WAYLAND_RSS_ALLOWANCE_MB = 1  # what the Wayland build may hold beyond the X11 build's peak RSS
WAYLAND_FLOOR_FACTORS = (1.15, 1.25)  # how far above the Wayland probe sway's CPU, and Velumo's own, may be
# The slowest a start may be, exec to first window (X11) and to sway's first frame (Wayland): as
# fast as the builds of 2026-12 started.
START_MS = {"velumo": 23, "velumo on Wayland": 27}
WAYLAND_WARMUP = 5.0  # seconds on Wayland before measuring: the fade-in, and the first tiles made
# The relocation run: the clock 1000 times as fast moves the texts every 0.3 s, and the run lasts
# long enough for RELOCATIONS of them after the first; memory may grow by RELOCATION_ALLOWANCE_MB.
FAST_CLOCK = 1000
RELOCATION_PERIOD_S = 300
FAST_AFTER_S = 1  # real seconds before the fast clock starts
RELOCATIONS = 100
RELOCATION_ALLOWANCE_MB = 1
XDALICLOCK_SETTINGS = f"""[org/jwz/xdaliclock]
timemode='HHMMSS'
hourmode='24'
geometry='{WIDTH}x{HEIGHT}+0+0'
"""

# velumo-sim: a desk like the Xvfb one, and the runs callgrind compares. The fade-in is
# over after about 0.8 s and the first relocation after the fade comes 300 s later, so the
# minutes from 5 s on show nothing but the clock.
SIM_DESK = ["--monitors", f"{WIDTH}x{HEIGHT}+0+0"]
SIM_LEAD_MS = 5_000
MINUTE_MS = 60_000
THIRTY_DAYS_MS = 30 * 24 * 3600 * 1000

# Velumo's 100 ms clock timer fires on 15.625 ms ticks, as Windows spaces WM_TIMER: every 7.
TIMER_PERIOD_US = 7 * 15_625


def log(message):
    print(message, file=sys.stderr, flush=True)


class Processes:
    """Everything the benchmark started, so that each can be ended by its id."""

    def __init__(self):
        self.running = []

    def start(self, argv, **kwargs):
        process = subprocess.Popen(argv, **kwargs)
        self.running.append(process)
        return process

    def end(self, process, sig=signal.SIGTERM, grace=5.0):
        """Sends sig to the process (by its pid), then SIGKILL if it is still there after grace seconds."""
        if process.poll() is None:
            try:
                os.kill(process.pid, sig)
            except ProcessLookupError:
                pass
            try:
                process.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                log(f"  {process.args[0]} (pid {process.pid}) outlived {sig.name}: SIGKILL")
                os.kill(process.pid, signal.SIGKILL)
                process.wait(timeout=grace)
        if process in self.running:
            self.running.remove(process)
        return process.returncode

    def end_all(self):
        for process in reversed(list(self.running)):
            self.end(process, grace=3.0)


# ---- /proc readings ---------------------------------------------------------------------

def cpu_clock(pid):
    """The process's CPU clock, as clock_getcpuclockid(3) makes it."""
    return ((~pid) << 3) | 2  # CPUCLOCK_SCHED, whole process


def cpu_ns(pid):
    """Nanoseconds the process has run, all its threads, exited ones included."""
    try:
        return time.clock_gettime_ns(cpu_clock(pid))
    except OSError:
        # No CPU clock for another process here: the living threads' schedstat.
        total = 0
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        return total


def context_switches(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        total += int(line.split()[1])
        except FileNotFoundError:  # a thread that ended while we looked
            pass
    return total


def memory_kb(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmHWM", "VmRSS"):
                values[key] = int(rest.split()[0])
    return values["VmHWM"], values["VmRSS"]


# ---- the X server -----------------------------------------------------------------------

def start_xvfb(processes, workdir):
    """One Xvfb on a display number it picks itself; returns (process, ':N')."""
    read_end, write_end = os.pipe()
    xvfb = processes.start(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{WIDTH}x{HEIGHT}x24",
         "-nolisten", "tcp", "-noreset", "-s", "0"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL,
        stderr=open(os.path.join(workdir, "xvfb.log"), "a"))
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 15
    while not number.endswith(b"\n"):
        left = deadline - time.monotonic()
        ready, _, _ = select.select([read_end], [], [], max(left, 0))
        if not ready:
            raise RuntimeError("Xvfb did not report its display within 15 s")
        chunk = os.read(read_end, 64)
        if not chunk:
            raise RuntimeError("Xvfb ended before it reported a display (see xvfb.log)")
        number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


class MapWatch:
    """`xev -root -event substructure` with every line timestamped as it arrives."""

    def __init__(self, processes, display, env):
        self.processes = processes
        self.lines = queue.Queue()
        # Property events too, so that a property we set tells when xev is listening.
        self.xev = processes.start(
            ["stdbuf", "-oL", "xev", "-display", display, "-root",
             "-event", "substructure", "-event", "property"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, bufsize=0)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        # xev has selected its events once a property change on the root shows up.
        deadline = time.monotonic() + 10
        while True:
            subprocess.run(["xprop", "-display", display, "-root", "-f", "VELUMO_BENCH_READY", "8s",
                            "-set", "VELUMO_BENCH_READY", "1"], env=env, check=True, timeout=10)
            try:
                self.wait_for("PropertyNotify", 0, timeout=0.1)
                break
            except RuntimeError:
                if time.monotonic() > deadline or self.xev.poll() is not None:
                    raise RuntimeError("xev did not start listening on the root window within 10 s")
        # Whatever the probe left behind is not the client's.
        while not self.lines.empty():
            self.lines.get_nowait()

    def _read(self):
        for line in iter(self.xev.stdout.readline, b""):
            self.lines.put((time.monotonic_ns(), line.decode(errors="replace")))

    def wait_for(self, event, after_ns, timeout):
        """Timestamp of the first `event` line that arrived after after_ns."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise RuntimeError(f"no {event} from xev within {timeout} s")
            try:
                stamp, line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line.startswith(event) and stamp > after_ns:
                return stamp

    def close(self):
        self.processes.end(self.xev)
        self.reader.join(timeout=5)
        self.xev.stdout.close()


# ---- one clock --------------------------------------------------------------------------

def launch(processes, name, argv, display, env, workdir):
    """Starts a clock with xev watching; returns (process, ms from exec to first map)."""
    watch = MapWatch(processes, display, env)
    try:
        with open(os.path.join(workdir, f"{name}.log"), "a") as stderr:
            before = time.monotonic_ns()
            # Popen returns once the exec has happened (it waits for the close-on-exec pipe).
            client = processes.start(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=stderr, cwd=workdir)
            execed = time.monotonic_ns()
        try:
            mapped = watch.wait_for("MapNotify", execed, timeout=30)
        except RuntimeError:
            processes.end(client)
            raise RuntimeError(f"{name} mapped no window within 30 s (see {name}.log)")
        if execed - before > 5_000_000:
            log(f"  {name}: the exec itself took {(execed - before) / 1e6:.1f} ms")
        return client, (mapped - execed) / 1e6, mapped
    finally:
        watch.close()


# sway's log stamps each line with the time since it started, to the millisecond.
SWAY_STAMP = re.compile(r"^(\d+):(\d\d):(\d\d)\.(\d{3}) (.*)$", re.M)


def sway_lines(text):
    """(ms since sway started, the rest) for each stamped line of its log."""
    return [((int(h) * 3600 + int(m) * 60 + int(sec)) * 1000 + int(ms), rest)
            for h, m, sec, ms, rest in SWAY_STAMP.findall(text)]


def sway_zero(desk):
    """The monotonic instant, in ns, of sway's log time zero, to a millisecond or so: the line
    it logs when a client connects to its IPC socket, for a connection made at a known time."""
    mark = desk.log_mark()
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as ipc:
        before = time.monotonic_ns()
        ipc.connect(desk.env()["SWAYSOCK"])
        after = time.monotonic_ns()
        deadline = time.monotonic() + 5
        while not (accepted := [ms for ms, rest in sway_lines(desk.log_since(mark)) if "IPC listening socket" in rest]):
            if time.monotonic() > deadline:
                raise RuntimeError("sway logged no IPC connection: its clock cannot be read")
            time.sleep(0.01)
    return (before + after) // 2 - accepted[0] * 1_000_000


def wayland_starts(desk, argv, workdir, rounds):
    """ms from exec to sway's reading the first frame, `rounds` starts after an untimed one: the
    first surface made after the clock's layer surfaces, one an output, is a tile of that frame,
    whose requests come in one batch."""
    starts = []
    for round_ in range(rounds + 1):
        zero = sway_zero(desk)
        mark = desk.log_mark()
        client = desk.start(argv, log=os.path.join(workdir, "velumo-start.log"))
        execed = time.monotonic_ns()

        def first_frame():
            layers = 0
            for ms, rest in sway_lines(desk.log_since(mark)):
                layers += "new layer surface: namespace velumo" in rest
                if layers == len(WAYLAND_OUTPUTS) and "New wlr_surface" in rest:
                    return zero + ms * 1_000_000
            return None

        deadline = time.monotonic() + 30
        while (frame := first_frame()) is None:
            if time.monotonic() > deadline or client.poll() is not None:
                desk.end(client)
                raise RuntimeError(f"velumo showed no frame on sway within 30 s (see {workdir}/velumo-start.log)")
            time.sleep(0.02)
        if round_ > 0:
            starts.append((frame - execed) / 1e6)
        time.sleep(0.3)
        desk.end(client)
        time.sleep(0.2)
    return starts


def sleep_until(deadline_ns):
    while True:
        left = deadline_ns - time.monotonic_ns()
        if left <= 0:
            return
        time.sleep(left / 1e9)


def next_half_second(after_ns):
    """The first monotonic instant after after_ns at which the wall clock reads x.500 s.

    Clocks that tick on the second then tick exactly SECONDS times in the measured interval."""
    wall = time.time_ns()
    mono = time.monotonic_ns()
    target_wall = after_ns - mono + wall
    phase = (target_wall - 500_000_000) % 1_000_000_000
    return after_ns + (1_000_000_000 - phase) % 1_000_000_000


def snapshot(client, xvfb):
    return {
        "t": time.monotonic_ns(),
        "cpu": cpu_ns(client),
        "switches": context_switches(client),
        "xcpu": cpu_ns(xvfb),
    }


def time_starts(processes, argv_of, display, env, workdir, rounds):
    """ms from exec to first map, `rounds` starts of each clock taken in turn, so that a
    passing load on the machine falls on all of them alike. A first, untimed round warms
    the caches for each."""
    maps = {name: [] for name in argv_of}
    for round_ in range(rounds + 1):
        for name, argv in argv_of.items():
            client, map_ms, _ = launch(processes, name, argv, display, env, workdir)
            if round_ > 0:
                maps[name].append(map_ms)
            time.sleep(0.3)
            processes.end(client)
            time.sleep(0.2)
    return maps


def measure(processes, runs, env, workdir, seconds, warmup, wayland=None):
    """Runs the clocks of `runs` ((name, argv, display, xvfb) each) at the same time, each on
    its own X server, and a client on a Wayland desk if `wayland` ((desk, name, argv)) is
    given, and measures them over the same seconds."""
    started = []
    if wayland:
        desk, name, argv = wayland
        client = desk.start(argv, log=os.path.join(workdir, f"{name.replace(' ', '-')}.log"))
        # No map to watch for on Wayland: the fade-in's second is counted in the warm-up.
        started.append((name, client, desk.compositor, time.monotonic_ns() + 1_000_000_000))
    for name, argv, display, xvfb in runs:
        client, _, mapped = launch(processes, name, argv, display, dict(env, DISPLAY=display), workdir)
        started.append((name, client, xvfb, mapped))
    begin_at = next_half_second(max(mapped for *_, mapped in started) + int(warmup * 1e9))
    sleep_until(begin_at)
    ended = [name for name, client, *_ in started if client.poll() is not None]
    if ended:
        raise RuntimeError(f"{ended[0]} ended by itself during the warm-up (see the logs in {workdir})")
    before = [snapshot(client.pid, xvfb.pid) for _, client, xvfb, _ in started]
    sleep_until(before[0]["t"] + seconds * 1_000_000_000)
    after = [snapshot(client.pid, xvfb.pid) for _, client, xvfb, _ in started]
    results = []
    for (name, client, _, _), a, b in zip(started, before, after):
        if client.poll() is not None:
            raise RuntimeError(f"{name} ended by itself during the measurement (see the logs in {workdir})")
        peak_kb, final_kb = memory_kb(client.pid)
        processes.end(client)  # SIGTERM; Velumo ends on it as on a key
        elapsed = (b["t"] - a["t"]) / 1e9
        results.append({
            "name": name,
            "cpu": (b["cpu"] - a["cpu"]) / 1e6 / elapsed,
            "xcpu": (b["xcpu"] - a["xcpu"]) / 1e6 / elapsed,
            "switches": (b["switches"] - a["switches"]) / elapsed,
            "peak_mb": peak_kb / 1024,
            "final_mb": final_kb / 1024,
        })
    return results


def median_of(results):
    """One clock's runs as one: the median of each rate, the highest peak RSS."""
    combined = dict(results[0])
    for key in ("cpu", "xcpu", "switches", "final_mb"):
        combined[key] = statistics.median(r[key] for r in results)
    combined["peak_mb"] = max(r["peak_mb"] for r in results)
    combined["rounds"] = len(results)
    return combined


def build_probe(workdir, source, *libraries):
    probe = os.path.join(workdir, os.path.splitext(source)[0])
    subprocess.run(["cc", "-O2", "-o", probe, os.path.join(os.path.dirname(os.path.abspath(__file__)), source),
                    *libraries], check=True, timeout=120)
    return probe


def build_wayland_probe(workdir):
    """bench/wlfloor.c, with the glue wayland-scanner makes for the protocols it speaks."""
    here = os.path.dirname(os.path.abspath(__file__))
    shared = subprocess.run(["pkg-config", "--variable=pkgdatadir", "wayland-protocols"], capture_output=True,
                            text=True, timeout=30).stdout.strip() or "/usr/share/wayland-protocols"
    protocols = [os.path.join(here, "..", "forms", "platform", "wayland", "protocols", "wlr-layer-shell-unstable-v1.xml"),
                 os.path.join(shared, "stable", "viewporter", "viewporter.xml"),
                 os.path.join(shared, "stable", "xdg-shell", "xdg-shell.xml")]  # the layer shell's popups
    glue = []
    for xml in protocols:
        name = os.path.splitext(os.path.basename(xml))[0]
        for kind, out in (("client-header", f"{name}-client.h"), ("private-code", f"{name}.c")):
            subprocess.run(["wayland-scanner", kind, xml, os.path.join(workdir, out)], check=True, timeout=60)
        glue.append(os.path.join(workdir, f"{name}.c"))
    probe = os.path.join(workdir, "wlfloor")
    subprocess.run(["cc", "-O2", "-I", workdir, "-o", probe, os.path.join(here, "wlfloor.c"), *glue,
                    "-lwayland-client"], check=True, timeout=120)
    return probe


def relocation_memory(desk, argv, workdir):
    """VmRSS of Velumo and of sway once the clock has moved its texts for the first time, and
    again RELOCATIONS moves later, under a clock FAST_CLOCK times as fast; None without
    libfaketime."""
    library = next(iter(sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))), None)
    if not library:
        return None
    # File times as they are: faked, they would make fontconfig take its caches as stale and
    # read every font again. The clock runs fast only after a second of real time, once the
    # program is connected: its bounded waits for the compositor would be over in 2 ms.
    fast = {"LD_PRELOAD": library, "FAKETIME": f"+0 x{FAST_CLOCK}", "NO_FAKE_STAT": "1",
            "FAKETIME_START_AFTER_SECONDS": str(FAST_AFTER_S)}
    client = desk.start(argv, env_extra=fast, log=os.path.join(workdir, "velumo-fast.log"))
    period = RELOCATION_PERIOD_S / FAST_CLOCK

    def reading():
        if client.poll() is not None:
            raise RuntimeError(f"velumo ended by itself under the sped-up clock (see {workdir}/velumo-fast.log)")
        return memory_kb(client.pid)[1] / 1024, memory_kb(desk.compositor.pid)[1] / 1024

    # The fade-in and the first move are over within a second and two periods of the fast clock.
    time.sleep(FAST_AFTER_S + 1 + 2 * period)
    if "trying X11" in open(os.path.join(workdir, "velumo-fast.log")).read():
        raise RuntimeError(f"velumo did not reach sway under the sped-up clock (see {workdir}/velumo-fast.log)")
    first = reading()
    begun = time.monotonic()
    # A sped-up clock that keeps a processor busy may fall behind: half as long again.
    time.sleep(1.5 * RELOCATIONS * period)
    last = reading()
    elapsed = time.monotonic() - begun
    desk.end(client)
    return {"first": first, "last": last, "moves": elapsed / period}


def wake_floors(processes, workdir, seconds, xvfb):
    """CPU and switches per second of bench/wakes.c at Velumo's timer period and at once a
    second, and the idle X server's CPU over the same interval."""
    probe = build_probe(workdir, "wakes.c")
    floors = {period: processes.start([probe, str(period)]) for period in (TIMER_PERIOD_US, 1_000_000)}
    time.sleep(2)
    before = time.monotonic_ns(), {p: (cpu_ns(w.pid), context_switches(w.pid)) for p, w in floors.items()}, cpu_ns(xvfb.pid)
    time.sleep(seconds)
    after = time.monotonic_ns(), {p: (cpu_ns(w.pid), context_switches(w.pid)) for p, w in floors.items()}, cpu_ns(xvfb.pid)
    for process in floors.values():
        processes.end(process)
    elapsed = (after[0] - before[0]) / 1e9
    result = {period: ((after[1][period][0] - before[1][period][0]) / 1e6 / elapsed,
                       (after[1][period][1] - before[1][period][1]) / elapsed) for period in floors}
    return result, (after[2] - before[2]) / 1e6 / elapsed


# ---- velumo-sim -------------------------------------------------------------------------

def idle_watcher(processes, velumo_idle, env, workdir, seconds):
    """velumo-idle watching a session that stays busy for longer than it waits (--after 24h):
    its wakes a second (context switches) over SECONDS, and its peak RSS."""
    watcher = processes.start([velumo_idle, "--after", "24h"], env=env, stdout=subprocess.DEVNULL,
                              stderr=open(os.path.join(workdir, "velumo-idle.log"), "a"))
    time.sleep(2)  # connected, its watch set
    if watcher.poll() is not None:
        raise RuntimeError(f"velumo-idle ended at once (see {workdir}/velumo-idle.log)")
    before = context_switches(watcher.pid)
    time.sleep(seconds)
    wakes = (context_switches(watcher.pid) - before) / seconds
    peak, _ = memory_kb(watcher.pid)
    processes.end(watcher)
    return {"wakes": wakes, "peak_mib": peak / 1024}


def callgrind_instructions(sim, run_ms, workdir, tag):
    # The count moves by a few thousand with the size of the environment and of argv (they
    # shift the stack, and with it how strings line up for memcpy): run it with none, and
    # by a name that does not depend on where the clone is.
    out = os.path.join(workdir, f"callgrind.{tag}.out")
    subprocess.run([shutil.which("valgrind"), "--tool=callgrind", f"--callgrind-out-file={out}",
                    "./" + os.path.basename(sim), *SIM_DESK, "--run", str(run_ms)],
                   cwd=os.path.dirname(sim), env={}, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True, timeout=600)
    with open(out) as f:
        for line in f:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    raise RuntimeError(f"no instruction total in {out}")


def sim_figures(sim, workdir, repeats=2):
    per_minute = []
    for r in range(repeats):
        one = callgrind_instructions(sim, SIM_LEAD_MS + MINUTE_MS, workdir, f"{r}.1min")
        two = callgrind_instructions(sim, SIM_LEAD_MS + 2 * MINUTE_MS, workdir, f"{r}.2min")
        per_minute.append(two - one)
    lead = callgrind_instructions(sim, SIM_LEAD_MS, workdir, "lead")

    with open(os.devnull, "w") as null:
        usage_before = os.times()
        start = time.monotonic_ns()
        subprocess.run([sim, *SIM_DESK, "--run", str(THIRTY_DAYS_MS)], stdout=null,
                       stderr=subprocess.DEVNULL, check=True, timeout=1800)
        wall = (time.monotonic_ns() - start) / 1e9
        usage_after = os.times()
    cpu = (usage_after.children_user - usage_before.children_user) + \
          (usage_after.children_system - usage_before.children_system)
    return {"per_minute": per_minute, "lead": lead, "thirty_days_wall": wall, "thirty_days_cpu": cpu}


# ---- the report -------------------------------------------------------------------------

COLUMNS = [
    # key, heading, format
    ("cpu", "client CPU ms/s", "{:.3f}"),
    ("xcpu", "X server ms/s", "{:.3f}"),
    ("total", "client + X ms/s", "{:.3f}"),
    ("switches", "ctx switches/s", "{:.2f}"),
    ("peak_mb", "peak RSS MiB", "{:.1f}"),
    ("final_mb", "final RSS MiB", "{:.1f}"),
    ("map_ms", "exec → map (Wayland: first frame) ms", "{:.1f}"),
]


def machine():
    model = "?"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return f"{os.cpu_count()} × {model}, Linux {platform.release()}"


def report(results, seconds, warmup, starts, idle_x, floors, argv_of, sim, exe, relocations):
    by_name = {r["name"]: r for r in results}
    wayland = by_name["velumo on Wayland"]
    for r in results:
        r["total"] = r["cpu"] + r["xcpu"]
    velumo = by_name["velumo"]
    peers = [by_name[p] for p in PEERS]

    print()
    print(f"{datetime.date.today().isoformat()}, {machine()}")
    print(f"Xvfb {WIDTH}x{HEIGHT}x24; each clock: {starts} timed starts (taken in turn), then runs of a warm-up "
          f"of {warmup:g} s after its first window mapped and {seconds} s measured (from a wall-clock x.5 s): "
          f"all but xdaliclock at the same time, each on an Xvfb of its own, {velumo['rounds']} rounds (the "
          "medians shown); then xdaliclock alone, then velumo and wlfloor in turn on one headless sway, "
          f"{wayland['rounds']} rounds of {WAYLAND_WARMUP:g} s warm-up and {seconds} s measured (the medians).")
    print()
    print("| clock | " + " | ".join(h for _, h, _ in COLUMNS) + " |")
    print("|---|" + "---:|" * len(COLUMNS))
    for r in results:
        name = r["name"] + (" (reference)" if r["name"] not in PEERS and not r["name"].startswith("velumo") else "")
        cells = [fmt.format(r[k]) for k, _, fmt in COLUMNS[:-1]]
        if r["map_range"]:
            lo, hi = r["map_range"]
            cells.append(f"{r['map_ms']:.1f} ({lo:.1f}–{hi:.1f})")
        else:
            cells.append("–")
        print(f"| {name} | " + " | ".join(cells) + " |")
    cells = []
    for key, _, _ in COLUMNS:
        best = min(peers, key=lambda p: p[key])
        ratio = velumo[key] / best[key] if best[key] > 0 else float("inf")
        cells.append(f"{ratio:.2f} × {best['name']}")
    print("| velumo ÷ best peer | " + " | ".join(cells) + " |")
    print()
    print("exec → map: median of the starts (fastest–slowest). Peers: " + ", ".join(PEERS) + ".")
    outputs = " + ".join(f"{w}x{h}" for w, h in WAYLAND_OUTPUTS)
    print(f"velumo on Wayland: the same binary on a headless sway of two outputs ({outputs}); its X server "
          "column is sway's CPU. wlfloor: bench/wlfloor.c on that sway, the Wayland floor probe.")
    for name, argv in argv_of.items():
        print(f"  {name}: {shlex.join(argv)}")
    timer_cpu, timer_switches = floors[TIMER_PERIOD_US]
    second_cpu, second_switches = floors[1_000_000]
    print(f"Waking alone (bench/wakes.c): every {TIMER_PERIOD_US / 1000:g} ms, as Velumo's clock timer, "
          f"{timer_cpu:.3f} ms/s and {timer_switches:.2f} switches/s; once a second {second_cpu:.3f} ms/s and "
          f"{second_switches:.2f}/s. Xvfb idle meanwhile: {idle_x:.3f} ms/s.")

    cheapest = min(peers, key=lambda p: p["total"])
    xclock = by_name["xclock"]
    dclock = by_name["dclock"]
    floor = by_name["floor"]
    wlfloor = by_name["wlfloor"]
    sway_factor, client_factor = WAYLAND_FLOOR_FACTORS
    checks = [
        (f"client + X CPU at most {FLOOR_FACTOR:g} × the floor probe's ({floor['total']:.3f} ms/s)",
         velumo["total"], FLOOR_FACTOR * floor["total"], "ms/s"),
        (f"X server CPU no more than xclock's", velumo["xcpu"], xclock["xcpu"], "ms/s"),
        ("client + X CPU at most half the cheapest peer's "
         f"({cheapest['name']}: {cheapest['total']:.3f} ms/s)",
         velumo["total"], cheapest["total"] / 2, "ms/s"),
        ("at most 12 context switches per second", velumo["switches"], 12, "/s"),
        (f"peak RSS no more than xclock's", velumo["peak_mb"], xclock["peak_mb"], "MiB"),
        (f"peak RSS below dclock's (not a budget: what is left to get there)", velumo["peak_mb"],
         dclock["peak_mb"], "MiB"),
        ("exec → map no slower than xclock's", velumo["map_ms"], xclock["map_ms"], "ms"),
        (f"exec → map at most {START_MS['velumo']} ms", velumo["map_ms"], START_MS["velumo"], "ms"),
        (f"on Wayland, exec → sway's first frame at most {START_MS['velumo on Wayland']} ms", wayland["map_ms"],
         START_MS["velumo on Wayland"], "ms"),
        (f"on Wayland, two outputs: peak RSS at most the X11 build's + {WAYLAND_RSS_ALLOWANCE_MB} MiB",
         wayland["peak_mb"], velumo["peak_mb"] + WAYLAND_RSS_ALLOWANCE_MB, "MiB"),
        (f"on Wayland, sway's CPU at most {sway_factor:g} × its CPU with wlfloor ({wlfloor['xcpu']:.3f} ms/s)",
         wayland["xcpu"], sway_factor * wlfloor["xcpu"], "ms/s"),
        (f"on Wayland, the client's CPU at most {client_factor:g} × wlfloor's ({wlfloor['cpu']:.3f} ms/s)",
         wayland["cpu"], client_factor * wlfloor["cpu"], "ms/s"),
    ]
    if relocations:
        (client_first, sway_first), (client_last, sway_last) = relocations["first"], relocations["last"]
        checks += [
            (f"after {relocations['moves']:.0f} relocations (clock {FAST_CLOCK} × as fast), velumo's RSS at most "
             f"{RELOCATION_ALLOWANCE_MB} MiB above its {client_first:.2f} MiB after the first",
             client_last, client_first + RELOCATION_ALLOWANCE_MB, "MiB"),
            (f"and sway's at most {RELOCATION_ALLOWANCE_MB} MiB above its {sway_first:.2f} MiB",
             sway_last, sway_first + RELOCATION_ALLOWANCE_MB, "MiB"),
        ]
    print()
    print("Velumo's budgets:")
    for text, value, limit, unit in checks:
        verdict = "holds" if value <= limit else "misses"
        print(f"  {verdict:6} {text}: {value:.3f} {unit} against {limit:.3f} {unit} ({value / limit:.2f} ×)")

    if exe and os.path.exists(exe):
        size = os.path.getsize(exe)
        dlls = []
        for objdump in ("x86_64-w64-mingw32-objdump", "objdump"):
            if shutil.which(objdump):
                listing = subprocess.run([objdump, "-p", exe], capture_output=True, text=True, timeout=60).stdout
                dlls = re.findall(r"DLL Name: (\S+)", listing)
                if dlls:
                    break
        verdict = "holds" if size < 512 * 1024 else "misses"
        print(f"  {verdict:6} {os.path.relpath(exe)} (as last built) under 512 KiB: {size / 1024:.0f} KiB, "
              f"imports {', '.join(dlls) or '?'}")

    print()
    per_minute = sim["per_minute"]
    stable = "the same in every run" if len(set(per_minute)) == 1 else "runs: " + ", ".join(f"{n:,}" for n in per_minute)
    lead = f"{SIM_LEAD_MS / 1000:g} s"
    print(f"velumo-sim under callgrind ({' '.join(SIM_DESK)}): {per_minute[0]:,} instructions per simulated "
          f"minute of the clock display ({stable}: --run {lead} + 2 min less --run {lead} + 1 min, its JSON "
          f"trace included); start-up and fade-in, --run {lead}: {sim['lead']:,}.")
    print(f"velumo-sim --run {THIRTY_DAYS_MS} (30 days) > /dev/null: {sim['thirty_days_wall']:.2f} s wall, "
          f"{sim['thirty_days_cpu']:.2f} s CPU.")


def report_watchers(watchers, seconds):
    print()
    print(f"velumo-idle waiting for an idle spell, {seconds} s measured (budgets: no wake, peak RSS under 4 MiB):")
    print()
    print("| desk | wakes/s | peak RSS MiB |")
    print("|---|---:|---:|")
    for desk, w in watchers.items():
        print(f"| {desk} | {w['wakes']:.2f} | {w['peak_mib']:.2f} |")
    for desk, w in watchers.items():
        if w["wakes"] > 0 or w["peak_mib"] >= 4:
            print(f"budget missed on {desk}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--seconds", type=int, default=20, help="steady state measured per clock")
    parser.add_argument("--rounds", type=int, default=5, help="runs of the clocks measured together")
    # Xft clients upload each glyph to the server the first time they draw it: after 11 s
    # every digit has been shown once, and what follows is the steady state.
    parser.add_argument("--warmup", type=float, default=11.0, help="seconds after the first map before measuring")
    parser.add_argument("--starts", type=int, default=10, help="starts of each clock timed for exec -> map")
    parser.add_argument("--velumo", required=True)
    parser.add_argument("--wl-input", required=True, help="the test tool that gives headless sway a pointer and keyboard")
    parser.add_argument("--sim", required=True)
    parser.add_argument("--exe", help="Velumo.exe, whose size is reported when it has been built")
    parser.add_argument("--keep", action="store_true", help="keep the logs and callgrind files")
    args = parser.parse_args()

    velumo = os.path.abspath(args.velumo)
    velumo_idle = os.path.join(os.path.dirname(velumo), "velumo-idle")
    sim = os.path.abspath(args.sim)
    for tool in ("Xvfb", "xev", "xprop", "stdbuf", "valgrind", "xclock", "dclock", "xdaliclock"):
        if not shutil.which(tool):
            sys.exit(f"bench: {tool} is missing (bench/run installs it)")

    workdir = tempfile.mkdtemp(prefix="velumo-bench.")
    processes = Processes()

    def stop(signum, _frame):
        raise KeyboardInterrupt(signal.Signals(signum).name)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGHUP, stop)
    try:
        home = os.path.join(workdir, "home")
        settings = os.path.join(home, ".config", "glib-2.0", "settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "keyfile"), "w") as f:
            f.write(XDALICLOCK_SETTINGS)

        xvfb, display = start_xvfb(processes, workdir)
        log(f"Xvfb on {display} (pid {xvfb.pid}); logs in {workdir}")
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "DISPLAY": display,
            "LANG": os.environ.get("LANG", "C.UTF-8"),
            "GSETTINGS_BACKEND": "keyfile",  # xdaliclock's settings from the file above
            "NO_AT_BRIDGE": "1",  # no accessibility bus to look for on this bare server
        }
        if "TZ" in os.environ:
            env["TZ"] = os.environ["TZ"]

        log(f"the cost of waking alone, {args.seconds} s")
        floors, idle_x = wake_floors(processes, workdir, args.seconds, xvfb)

        built = {"velumo": [velumo], "floor": [build_probe(workdir, "floor.c", "-lX11")]}
        argv_of = {name: (argv or built[name]) for name, argv in CLOCKS}
        log(f"{args.starts} timed starts of each clock")
        maps = time_starts(processes, argv_of, display, env, workdir, args.starts)
        # Velumo, the floor probe and the peers are measured together, each on an X server of
        # its own, so that what the machine's other work costs in those seconds falls on all
        # alike: the budgets are ratios between them. xdaliclock, which keeps a processor
        # busy, follows alone; then Velumo on Wayland beside the Wayland probe, with nothing
        # else on the machine's mind: headless sway wakes 60 times a second even with nothing
        # to show.
        together = [name for name in argv_of if name != "xdaliclock"]
        servers = [(xvfb, display)] + [start_xvfb(processes, workdir) for _ in together[1:]]
        rounds = [[(name, argv_of[name], shown, server) for name, (server, shown) in zip(together, servers)],
                  [("xdaliclock", argv_of["xdaliclock"], display, xvfb)]]
        results = []

        def run_round(runs, repeats=1):
            names = [name for name, *_ in runs]
            measured = {name: [] for name in names}
            for repeat in range(repeats):
                log(f"{', '.join(names)}: {args.warmup:g} s warm-up, {args.seconds} s measured"
                    + (f", round {repeat + 1} of {repeats}" if repeats > 1 else ""))
                # Each round starts the clocks in another order.
                turn = repeat % len(runs)
                for result in measure(processes, runs[turn:] + runs[:turn], env, workdir, args.seconds,
                                      args.warmup):
                    measured[result["name"]].append(result)
                time.sleep(0.5)
            for name, each in measured.items():
                result = median_of(each)
                result["map_ms"] = statistics.median(maps[name]) if name in maps else None
                result["map_range"] = (min(maps[name]), max(maps[name])) if name in maps else None
                results.append(result)

        run_round(rounds[0], repeats=args.rounds)
        run_round(rounds[1])
        log(f"velumo-idle watching the X server, {args.seconds} s")
        watchers = {"X11 (IDLETIME)": idle_watcher(processes, velumo_idle, env, workdir, args.seconds)}
        for server, _ in servers:
            processes.end(server)
        # Velumo and the Wayland probe take turns on one sway (its CPU is the server column),
        # each round in the other order.
        wlfloor = build_wayland_probe(workdir)
        with SwayDesk(WAYLAND_OUTPUTS, os.path.join(workdir, "sway"), os.path.abspath(args.wl_input)) as sway:
            log(f"{args.starts} timed starts of velumo on sway")
            wayland_maps = wayland_starts(sway, argv_of["velumo"], workdir, args.starts)
            turns = [("velumo on Wayland", argv_of["velumo"]), ("wlfloor", [wlfloor])]
            measured = {name: [] for name, _ in turns}
            for repeat in range(args.rounds):
                for name, argv in (turns if repeat % 2 == 0 else turns[::-1]):
                    log(f"{name} on sway: {WAYLAND_WARMUP:g} s warm-up, {args.seconds} s measured, "
                        f"round {repeat + 1} of {args.rounds}")
                    measured[name] += measure(processes, [], env, workdir, args.seconds, WAYLAND_WARMUP,
                                              (sway, name, argv))
                    time.sleep(0.5)
            for name, each in measured.items():
                shown = wayland_maps if name == "velumo on Wayland" else None
                results.append(dict(median_of(each), map_ms=shown and statistics.median(shown),
                                    map_range=shown and (min(shown), max(shown))))
            log(f"velumo-idle watching sway, {args.seconds} s")
            watchers["sway 1.7 (org_kde_kwin_idle)"] = idle_watcher(processes, velumo_idle, sway.env(), workdir,
                                                                    args.seconds)
            log(f"velumo on sway, its clock {FAST_CLOCK} × as fast: {RELOCATIONS} relocations")
            relocations = relocation_memory(sway, argv_of["velumo"], workdir)
        order = ["velumo", "velumo on Wayland", *list(argv_of)[1:], "wlfloor"]
        results.sort(key=lambda r: order.index(r["name"]))

        log("velumo-sim: callgrind runs and the 30-day run")
        figures = sim_figures(sim, workdir)
        report(results, args.seconds, args.warmup, args.starts, idle_x, floors,
               {n: [os.path.relpath(a[0]) if n == "velumo" else a[0], *a[1:]] for n, a in argv_of.items()},
               figures, args.exe and os.path.abspath(args.exe), relocations)
        report_watchers(watchers, args.seconds)
    finally:
        processes.end_all()
        if args.keep:
            log(f"logs kept in {workdir}")
        else:
            shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt as stopped:
        sys.exit(f"bench: stopped ({stopped or 'SIGINT'}); everything it started has been ended")
    except RuntimeError as error:
        sys.exit(f"bench: {error}")
