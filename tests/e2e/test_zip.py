"""The Windows zip: made with CPack from this tree's build, holding the programs of the build, how
to install the screen saver and the licence, and nothing else."""

import os
import re
import shutil
import tempfile
import unittest
import zipfile

import clock_cases
import packages

BUILD = os.path.join(clock_cases.ROOT, "build", "windows")
CONFIG = os.environ.get("VELUMO_CPACK_CONFIG", os.path.join(BUILD, "CPackConfig.cmake"))
WINDRES = os.environ.get("VELUMO_WINDRES", "x86_64-w64-mingw32-windres")
VERSION = packages.project_version()
# Each program the zip holds and where the build has it.
PROGRAMS = {
    "Velumo.exe": os.environ.get("VELUMO_EXE", os.path.join(BUILD, "Velumo.exe")),
    "Velumo.scr": os.environ.get("VELUMO_SCR", os.path.join(BUILD, "Velumo.scr")),
}
TEXTS = {"INSTALL.txt": os.path.join("packaging", "windows", "INSTALL.txt"), "LICENSE.txt": "LICENSE"}


class Zip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        out = tempfile.mkdtemp(prefix="velumo-zip-")
        cls.addClassCleanup(shutil.rmtree, out, True)
        packages.make(CONFIG, out)
        cls.top = f"Velumo-{VERSION}-win64"
        path = os.path.join(out, f"{cls.top}.zip")
        if not os.path.exists(path):
            raise AssertionError(f"no {os.path.basename(path)} in {out}: {os.listdir(out)}")
        cls.zip = zipfile.ZipFile(path)
        cls.addClassCleanup(cls.zip.close)
        cls.unpacked = os.path.join(out, "unpacked")
        cls.zip.extractall(cls.unpacked)

    def test_holds_exactly_the_programs_and_texts(self):
        expected = {**PROGRAMS, **{name: os.path.join(clock_cases.ROOT, source) for name, source in TEXTS.items()}}
        self.assertEqual(sorted(self.zip.namelist()), sorted(f"{self.top}/{name}" for name in expected))
        for name, source in expected.items():
            with self.subTest(name), open(source, "rb") as f:
                self.assertEqual(self.zip.read(f"{self.top}/{name}"), f.read(), f"{name} is {source}")

    def test_programs_carry_the_version_and_copyright(self):
        numbers = ", ".join((VERSION.split(".") + ["0"])[:4])
        for name in PROGRAMS:
            with self.subTest(name):
                rc = packages.run([WINDRES, "-i", os.path.join(self.unpacked, self.top, name), "-O", "rc"]).stdout
                fields = dict(re.findall(r'VALUE "(\w+)", "([^"]*)"', rc))
                self.assertIn(f"FILEVERSION {numbers}", rc)
                self.assertIn(f"PRODUCTVERSION {numbers}", rc)
                self.assertEqual(fields.get("FileVersion"), VERSION)
                self.assertEqual(fields.get("ProductVersion"), VERSION)
                self.assertEqual(fields.get("OriginalFilename"), name)
                self.assertIn("2026 The Velumo developers", fields.get("LegalCopyright", ""))
                self.assertTrue(fields.get("CompanyName"), "a company named")
                self.assertIn(f'version=""{VERSION}.0""', rc, "the manifest's assembly version is the project's")


if __name__ == "__main__":
    unittest.main()
