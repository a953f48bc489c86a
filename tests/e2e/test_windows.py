"""Velumo.exe under Wine on a virtual desk, used as a user would use it."""

import os
import subprocess
import unittest

import clock_cases
from desk import Wine

PROGRAM = clock_cases.UnderWine(os.environ.get("VELUMO_EXE",
                                               os.path.join(clock_cases.ROOT, "build", "windows", "Velumo.exe")))
SHOTS = os.environ.get("VELUMO_SHOTS", os.path.join(clock_cases.ROOT, "build", "e2e", "windows"))


class TwoMonitors(clock_cases.TwoMonitors, unittest.TestCase):
    PROGRAM, SHOTS = PROGRAM, SHOTS

    def test_gdi_objects_stay_flat(self):
        # A test build of the backend counts the GDI objects it holds, since Wine cannot: through
        # thousands of painted caption changes and moves the count must not grow.
        churn = os.path.join(os.path.dirname(PROGRAM.exe), "gdi-churn.exe")
        self.assertTrue(os.path.exists(churn), f"{churn} is not built")
        run = subprocess.run([Wine.WINE, churn], env=self.desk.env(PROGRAM.wine.env()), capture_output=True,
                             text=True, timeout=300)
        self.assertEqual(run.returncode, 0, f"GDI objects leak: {run.stdout.strip()}")
        self.assertIn("live GDI objects", run.stdout)


class UnderWineAt(clock_cases.UnderWine):
    """Velumo.exe in a prefix whose system DPI is dpi (Wine has one for every monitor)."""

    def __init__(self, exe, dpi):
        super().__init__(exe)
        self.dpi = dpi

    def open(self, desk):
        super().open(desk)
        self.wine.run_tool("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                           str(self.dpi), "/f")


class At144Dpi(clock_cases.Scaled, unittest.TestCase):
    PROGRAM, SHOTS, SCALE = UnderWineAt(PROGRAM.exe, 144), os.path.join(SHOTS, "144dpi"), 1.5


class OneMonitor(clock_cases.OneMonitor, unittest.TestCase):
    PROGRAM, SHOTS = PROGRAM, SHOTS


if __name__ == "__main__":
    unittest.main()
