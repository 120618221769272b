#!/usr/bin/env python3
"""The demo program started as a user starts it, offscreen, away from the
build tree: copied into a folder with the library beside it, installed with
cmake --install (program in bin, library in the library folder), and with the
library missing or lacking a function. A started program is seen by the
library it mapped (/proc/PID/maps); a refused one by its message on stderr
(its message box then waits for the user, and the test ends it).
"""
import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
WAIT_SECONDS = 30


def start(program, work):
    env = {key: value for key, value in os.environ.items() if key != "LD_LIBRARY_PATH"}
    runtime = work / "runtime"
    runtime.mkdir(mode=0o700, exist_ok=True)
    env.update(QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8", XDG_RUNTIME_DIR=str(runtime))
    err = open(work / "stderr.txt", "wb")
    return subprocess.Popen([str(program)], cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=err), work / "stderr.txt"


def wait_for(condition, process):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        if condition():
            return True
        if process.poll() is not None:
            return condition()
        time.sleep(0.1)
    return False


def mapped_library(process):
    """The paths of the corvella libraries the process has mapped."""
    try:
        maps = pathlib.Path("/proc/%d/maps" % process.pid).read_text()
    except OSError:
        return set()
    return {line.split()[-1] for line in maps.splitlines() if "libcorvella" in line}


def stop(process):
    if process.poll() is None:
        process.kill()
    process.wait()


class ProgramStart(unittest.TestCase):
    def setUp(self):
        self.work = pathlib.Path(tempfile.mkdtemp(prefix="demo-start-"))

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def place(self, folder, library=None):
        folder.mkdir(parents=True, exist_ok=True)
        shutil.copy(ARGS.program, folder / "demo")
        if library:
            shutil.copy(library, folder / ARGS.soname)
        return folder / "demo"

    def expect_started_with(self, program, library_path):
        process, stderr = start(program, self.work)
        try:
            expected = str(pathlib.Path(library_path).resolve())
            loaded = wait_for(lambda: expected in mapped_library(process), process)
            self.assertTrue(loaded, "mapped %s, stderr %r" % (mapped_library(process), stderr.read_bytes()))
            self.assertIsNone(process.poll(), "the program ended")
            self.assertNotIn(b"demo:", stderr.read_bytes())
        finally:
            stop(process)

    def expect_refused_naming(self, program, words):
        process, stderr = start(program, self.work)
        try:
            told = wait_for(lambda: all(word.encode() in stderr.read_bytes() for word in words), process)
            self.assertTrue(told, "stderr %r" % stderr.read_bytes())
            self.assertEqual(mapped_library(process) & {str(ARGS.library)}, set(), "the build tree's library")
        finally:
            stop(process)

    def test_library_beside_the_program(self):
        folder = self.work / "copy"
        self.expect_started_with(self.place(folder, ARGS.library), folder / ARGS.soname)

    def test_missing_library_is_named(self):
        self.expect_refused_naming(self.place(self.work / "alone"), [ARGS.soname, "não foi encontrada"])

    def test_library_lacking_a_function_names_it(self):
        folder = self.work / "standin"
        self.expect_refused_naming(self.place(folder, ARGS.standin), ["não tem a função vCOD_PAIS", str(folder)])

    def test_installed_tree_with_desktop_entry(self):
        prefix = self.work / "prefix"
        for component in ("corvella", "demo"):
            subprocess.run([ARGS.cmake, "--install", ARGS.build_dir, "--prefix", str(prefix), "--component",
                            component], check=True, stdout=subprocess.DEVNULL)
        program = prefix / "bin" / "corvella-demo"
        entry = prefix / "share" / "applications" / "corvella-demo.desktop"
        self.assertTrue(program.is_file())
        self.assertIn("Exec=corvella-demo", entry.read_text())
        installed = [path for path in prefix.rglob(ARGS.soname)]
        self.assertEqual(len(installed), 1, installed)
        self.expect_started_with(program, installed[0])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("program", "library", "standin", "soname", "cmake", "build-dir"):
        parser.add_argument("--" + option, required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.library = pathlib.Path(ARGS.library).resolve()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
