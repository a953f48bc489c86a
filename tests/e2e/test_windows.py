"""Velumo.exe under Wine on a virtual desk, used as a user would use it."""

import os
import unittest

import clock_cases

PROGRAM = clock_cases.UnderWine(os.environ.get("VELUMO_EXE",
                                               os.path.join(clock_cases.ROOT, "build", "windows", "Velumo.exe")))
SHOTS = os.environ.get("VELUMO_SHOTS", os.path.join(clock_cases.ROOT, "build", "e2e", "windows"))


class TwoMonitors(clock_cases.TwoMonitors, unittest.TestCase):
    PROGRAM, SHOTS = PROGRAM, SHOTS


class OneMonitor(clock_cases.OneMonitor, unittest.TestCase):
    PROGRAM, SHOTS = PROGRAM, SHOTS


if __name__ == "__main__":
    unittest.main()
