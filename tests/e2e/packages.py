"""The release packages of a build, made with CPack as the README makes them, but each time anew
into a folder of the test's own, so that a test never looks at a package left from before."""

import os
import re
import subprocess

from clock_cases import ROOT

CPACK = os.environ.get("VELUMO_CPACK", "cpack")


def project_version():
    """The version in project(), the one place it is written."""
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        return re.search(r"project\(Velumo VERSION (\S+)", f.read()).group(1)


def make(config, out_dir):
    """Runs CPack on a build's CPackConfig.cmake, its package going to out_dir."""
    run([CPACK, "--config", config, "-B", out_dir])


def run(argv, **kwargs):
    """A command's result, its output as text; fails with its output unless it ends with 0."""
    result = subprocess.run(argv, capture_output=True, text=True, timeout=120, **kwargs)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(argv)} ended with {result.returncode}:\n{result.stdout}{result.stderr}")
    return result
