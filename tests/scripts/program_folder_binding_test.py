#!/usr/bin/env python3
"""Every program and library of the program folder starts with immediate binding.

A symbol that no loaded library defines (say, one that only Qt's private
build has) goes unnoticed with lazy binding until it is called; with
LD_BIND_NOW=1, as a hardened build links (-z now), the program stops at
start with "symbol lookup error". So each library is checked with `ldd -r`
and loaded with immediate binding, and each program is started that way:
`update`, `faultmailer` and `webviewer` with arguments that end them at
once, `mirolan` up to its login window, then stopped.

Usage: program_folder_binding_test.py <program folder>
"""

import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

BIN = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""

# Programs that end at once with these arguments, and the exit code they give.
QUICK_PROGRAMS = {
    "update": ([], 0),                    # without -update it does nothing
    "faultmailer": (["-json", "{"], 0),   # an unreadable report: nothing to send
    "webviewer": ([], 0),                 # no page given
}
# The client runs until it is closed: it must still run after this long.
CLIENT_SECONDS = 4.0

LOADER = "import ctypes, os, sys; ctypes.CDLL(sys.argv[1], mode=os.RTLD_NOW | os.RTLD_GLOBAL)"


def bound_now_env(home):
    env = dict(os.environ)
    env.update({
        "LD_BIND_NOW": "1",
        "QT_QPA_PLATFORM": "offscreen",
        "APPDATA": home,
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_RUNTIME_DIR": home,
        "LANG": "C.UTF-8",
    })
    return env


def unresolved(path):
    """The lines of `ldd -r` that name a missing library or symbol."""
    result = subprocess.run(["ldd", "-r", path], capture_output=True, text=True, timeout=60)
    lines = (result.stdout + result.stderr).splitlines()
    return [line.strip() for line in lines if "undefined symbol" in line or "not found" in line]


def libraries():
    found = sorted(p for p in glob.glob(os.path.join(BIN, "*.so*")) if not os.path.islink(p))
    return found


class ProgramFolderBinding(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.path.isdir(BIN), "no program folder: %r" % BIN)
        self.home = tempfile.mkdtemp(prefix="binding_test_")

    def tearDown(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def test_every_library_resolves_and_loads_bound_now(self):
        libs = libraries()
        self.assertTrue(any(os.path.basename(p) == "libbedrock.so" for p in libs), libs)
        for lib in libs:
            with self.subTest(library=os.path.basename(lib)):
                self.assertEqual(unresolved(lib), [])
                load = subprocess.run([sys.executable, "-c", LOADER, lib], env=bound_now_env(self.home),
                                      capture_output=True, text=True, timeout=60)
                self.assertEqual(load.returncode, 0, load.stderr)

    def test_every_program_resolves_and_starts_bound_now(self):
        for name in list(QUICK_PROGRAMS) + ["mirolan"]:
            with self.subTest(program=name):
                self.assertEqual(unresolved(os.path.join(BIN, name)), [])
        for name, (arguments, code) in QUICK_PROGRAMS.items():
            with self.subTest(program=name):
                run = subprocess.run([os.path.join(BIN, name)] + arguments, env=bound_now_env(self.home),
                                     capture_output=True, text=True, timeout=60, cwd=self.home)
                self.assertNotIn("symbol lookup error", run.stderr)
                self.assertEqual(run.returncode, code, run.stderr)

    def test_client_starts_bound_now(self):
        with open(os.path.join(self.home, "mirolan.stderr"), "w+") as log:
            client = subprocess.Popen([os.path.join(BIN, "mirolan")], env=bound_now_env(self.home),
                                      cwd=self.home, stdout=subprocess.DEVNULL, stderr=log,
                                      start_new_session=True)
            try:
                deadline = time.monotonic() + CLIENT_SECONDS
                while time.monotonic() < deadline and client.poll() is None:
                    time.sleep(0.1)
                exited = client.poll()
            finally:
                # The client and whatever it started.
                if client.poll() is None:
                    os.killpg(client.pid, signal.SIGKILL)
                client.wait()
            log.seek(0)
            errors = log.read()
        self.assertNotIn("symbol lookup error", errors)
        self.assertIsNone(exited, "the client ended at start (%s): %s" % (exited, errors[-2000:]))


if __name__ == "__main__":
    unittest.main()
