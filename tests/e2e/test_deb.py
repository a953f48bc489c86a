"""The Debian package of the native build: made with CPack from this tree's build, checked as
Debian checks a package, installed with apt-get as a user would (as root), the clock started from
it on a virtual desk, and removed again. Whatever happens, the package is purged at the end.
"""

import fcntl
import os
import shutil
import stat
import struct
import subprocess
import tempfile
import time
import unittest

import clock_cases
import packages

CONFIG = os.environ.get("VELUMO_CPACK_CONFIG", os.path.join(clock_cases.ROOT, "build", "linux", "CPackConfig.cmake"))
SHOTS = os.environ.get("VELUMO_SHOTS", os.path.join(clock_cases.ROOT, "build", "e2e", "deb"))
AS_ROOT = os.path.join(clock_cases.ROOT, "scripts", "as-root")
VERSION = packages.project_version()
ARCH = packages.run(["dpkg", "--print-architecture"]).stdout.strip()
LIBDIR = f"/usr/lib/{packages.run(['dpkg-architecture', '-qDEB_HOST_MULTIARCH']).stdout.strip()}"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
# Another user of dpkg at the same time (another tree's run of these tests, an upgrade) is
# waited for.
APT = [AS_ROOT, "env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "-y", "--no-install-recommends",
       "-o", "DPkg::Lock::Timeout=100"]
# The package is the machine's, so one run of these tests at a time: another would install and
# purge it under this one. The lock is in the temporary folder, which the desks share too.
MACHINE_LOCK = os.path.join(tempfile.gettempdir(), "velumo-deb-test.lock")

deb = None  # the package this run made


def installed():
    """Whether dpkg has anything of velumo, if only its configuration or a half-done install."""
    status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "velumo"], capture_output=True, text=True)
    return status.stdout.split()[-1:] not in ([], ["not-installed"])


def install():
    # apt-get reads a local file given with a path.
    packages.run([*APT, "install", deb])


def purge():
    if installed():
        packages.run([*APT, "purge", "velumo"])


def hold_machine_lock(timeout=600):
    """Waits until no other run of these tests holds the machine's lock, then holds it until the
    returned descriptor is closed."""
    try:
        lock = os.open(MACHINE_LOCK, os.O_RDONLY)
    except FileNotFoundError:
        lock = os.open(MACHINE_LOCK, os.O_RDONLY | os.O_CREAT, 0o644)
    deadline = time.monotonic() + timeout
    while True:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return lock
        except BlockingIOError:
            if time.monotonic() > deadline:
                os.close(lock)
                raise AssertionError(f"another run of these tests held {MACHINE_LOCK} for {timeout} s")
            time.sleep(0.5)


def setUpModule():
    global deb
    unittest.addModuleCleanup(os.close, hold_machine_lock())
    if installed():
        raise AssertionError("velumo is installed on this machine; this test would replace and purge it")
    out = tempfile.mkdtemp(prefix="velumo-deb-")
    unittest.addModuleCleanup(shutil.rmtree, out, True)
    unittest.addModuleCleanup(purge)
    # Readable by apt's own unprivileged user, which fetches local packages too.
    os.chmod(out, 0o755)
    packages.make(CONFIG, out)
    deb = os.path.join(out, f"velumo_{VERSION}_{ARCH}.deb")
    if not os.path.exists(deb):
        raise AssertionError(f"no {os.path.basename(deb)} (the Debian file name) in {out}: {os.listdir(out)}")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


class PackageFile(unittest.TestCase):
    def test_control_fields(self):
        fields = {
            "Package": "velumo",
            "Version": VERSION,
            "Architecture": ARCH,
            "Section": "x11",
            "Priority": "optional",
            "Maintainer": "Velumo maintainers <maintainers@velumo.test>",
        }
        for field, value in fields.items():
            with self.subTest(field):
                self.assertEqual(packages.run(["dpkg-deb", "-f", deb, field]).stdout.strip(), value)
        depends = packages.run(["dpkg-deb", "-f", deb, "Depends"]).stdout
        names = {d.split()[0] for d in depends.split(",")}
        # The libraries of each of the three ELF files: dpkg-shlibdeps read them all.
        for library in ("libc6", "libx11-6", "libwayland-client0"):
            with self.subTest(depends=library):
                self.assertIn(library, names)

    def test_lintian_reports_no_error(self):
        run = subprocess.run(["lintian", "--fail-on", "error", deb], capture_output=True, text=True, timeout=120)
        tags = run.stdout.strip()
        self.assertEqual(run.returncode, 0, f"lintian: {tags or run.stderr}")
        self.assertNotIn("E: ", tags)

    def test_holds_exactly_its_files_with_debian_modes(self):
        # dpkg-deb -c: mode, owner, size, date, time, path.
        listing = [line.split(None, 5) for line in packages.run(["dpkg-deb", "-c", deb]).stdout.splitlines()]
        files = {path[1:]: (mode, owner) for mode, owner, _, _, _, path in listing if not mode.startswith("d")}
        expected = {
            "/usr/bin/velumo": "-rwxr-xr-x",
            "/usr/bin/velumo-idle": "-rwxr-xr-x",
            "/usr/lib/systemd/user/velumo-idle.service": "-rw-r--r--",
            f"{LIBDIR}/velumo/velumo-x11.so": "-rw-r--r--",
            f"{LIBDIR}/velumo/velumo-wayland.so": "-rw-r--r--",
            "/usr/share/applications/velumo.desktop": "-rw-r--r--",
            "/usr/share/icons/hicolor/scalable/apps/velumo.svg": "-rw-r--r--",
            "/usr/share/man/man1/velumo.1.gz": "-rw-r--r--",
            "/usr/share/man/man1/velumo-idle.1.gz": "-rw-r--r--",
            "/usr/share/doc/velumo/README.md": "-rw-r--r--",
            "/usr/share/doc/velumo/LICENSE": "-rw-r--r--",
            "/usr/share/doc/velumo/copyright": "-rw-r--r--",
            "/usr/share/doc/velumo/changelog.gz": "-rw-r--r--",
        }
        expected.update({f"/usr/share/icons/hicolor/{s}x{s}/apps/velumo.png": "-rw-r--r--" for s in ICON_SIZES})
        self.assertEqual(sorted(files), sorted(expected))
        for path, (mode, owner) in files.items():
            with self.subTest(path):
                self.assertEqual((mode, owner), (expected[path], "root/root"))
        folders = [(path, mode) for mode, _, _, _, _, path in listing if mode.startswith("d")]
        self.assertEqual([f for f in folders if f[1] != "drwxr-xr-x"], [], "every folder 0755")


class Installed(clock_cases.ClockOnDesk, unittest.TestCase):
    """The package installed as a user installs it; the program started as the launcher starts it."""

    PROGRAM = clock_cases.Native("/usr/bin/velumo")
    SHOTS = SHOTS

    @classmethod
    def setUpClass(cls):
        cls.addClassCleanup(purge)
        install()
        super().setUpClass()

    # Starts the clock, sees both monitors covered and the time read back, and ends it with a key.
    test_covers_both_monitors_and_shows_the_time = clock_cases.TwoMonitors.test_covers_both_monitors_and_shows_the_time

    def test_launcher_validates_and_finds_its_program_and_icon(self):
        launcher = "/usr/share/applications/velumo.desktop"
        check = subprocess.run(["desktop-file-validate", launcher], capture_output=True, text=True)
        self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
        with open(launcher) as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.assertEqual(shutil.which(entry["Exec"], path="/usr/bin"), self.PROGRAM.path)
        for size in ICON_SIZES:
            with self.subTest(icon=size):
                icon = f"/usr/share/icons/hicolor/{size}x{size}/apps/{entry['Icon']}.png"
                self.assertEqual(png_size(icon), (size, size), f"{icon} is a PNG of {size}×{size}")

    def test_manual_pages_render_without_warnings(self):
        pages = [("velumo", ("velumo - full-screen desk clock", f"Velumo {VERSION}", f"{LIBDIR}/velumo/")),
                 ("velumo-idle", ("velumo-idle - start the velumo clock", f"Velumo {VERSION}",
                                  "systemctl --user enable --now velumo-idle"))]
        for name, shown in pages:
            with self.subTest(name):
                page = packages.run(["man", "-w", name]).stdout.strip()
                self.assertEqual(page, f"/usr/share/man/man1/{name}.1.gz", "man finds the page")
                env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
                # As lintian reads a page: troff's own warnings, with nothing after it.
                troff = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page],
                                       capture_output=True, text=True, env=env)
                self.assertEqual((troff.returncode, troff.stderr), (0, ""))
                text = packages.run(["man", "-l", page], env=env).stdout
                for words in shown:
                    self.assertIn(words, text)

    def test_the_session_service_runs_velumo_idle_with_the_graphical_session(self):
        with open("/usr/lib/systemd/user/velumo-idle.service") as f:
            unit = f.read()
        for line in ("ExecStart=/usr/bin/velumo-idle", "PartOf=graphical-session.target",
                     "WantedBy=graphical-session.target"):
            self.assertIn(line, unit.splitlines())

    def test_both_programs_answer_help_and_version_without_a_display(self):
        env = {"PATH": "/usr/bin:/bin"}
        for program in ("/usr/bin/velumo", "/usr/bin/velumo-idle"):
            with self.subTest(program):
                usage = subprocess.run([program, "--help"], capture_output=True, text=True, env=env, timeout=10)
                self.assertEqual((usage.returncode, usage.stderr), (0, ""))
                self.assertTrue(usage.stdout.startswith(f"Usage: {os.path.basename(program)} "), usage.stdout)
                version = subprocess.run([program, "--version"], capture_output=True, text=True, env=env, timeout=10)
                self.assertEqual((version.returncode, version.stdout), (0, f"{os.path.basename(program)} {VERSION}\n"))
                wrong = subprocess.run([program, "--bogus"], capture_output=True, text=True, env=env, timeout=10)
                self.assertEqual((wrong.returncode, wrong.stdout), (2, ""))
                self.assertIn("unknown argument '--bogus'", wrong.stderr)
                self.assertIn("Usage:", wrong.stderr)


class Removal(unittest.TestCase):
    def test_purge_leaves_nothing_of_it_behind(self):
        self.addCleanup(purge)
        install()
        paths = packages.run(["dpkg", "-L", "velumo"]).stdout.split()
        self.assertIn("/usr/bin/velumo", paths)
        purge()
        self.assertFalse(installed(), "velumo is purged")
        # A folder may stay where other packages' files are, and only there.
        left = [p for p in paths if os.path.lexists(p) and (not stat.S_ISDIR(os.lstat(p).st_mode) or not os.listdir(p))]
        self.assertEqual(left, [])


if __name__ == "__main__":
    unittest.main()
