# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
"""Ostrevi installed from source and from its Debian package, then started as a user would."""

import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

from harness.sessions import Program, XServer, environment_on
from harness.waiting import waited

BUILD = sys.argv.pop(1)
SOURCES = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
APP_ID = "org.ostrevi.Ostrevi"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def png_size(path):
    with open(path, "rb") as file:
        header = file.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    return struct.unpack(">II", header[16:24])


class Installed(unittest.TestCase):
    def check_tree(self, prefix):
        expected = [
            "bin/ostrevi",
            f"share/applications/{APP_ID}.desktop",
            f"share/metainfo/{APP_ID}.metainfo.xml",
            f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
            "share/man/man1/ostrevi.1.gz",
            "share/doc/ostrevi/copyright",
        ] + [f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES]
        for path in expected:
            self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)
        self.assertTrue(os.access(os.path.join(prefix, "bin/ostrevi"), os.X_OK))
        for n in ICON_SIZES:
            self.assertEqual(
                png_size(os.path.join(prefix, f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png")),
                (n, n))

    def check_runs(self, executable):
        server = XServer()
        self.addCleanup(server.close)
        program = Program(executable, server)
        self.addCleanup(program.close)
        window = server.wait_for_window("Ostrevi")
        self.check_icon(window, server)
        server.close_window(window)
        self.assertEqual(program.wait(), 0)

    def check_icon(self, window, server):
        """The window's icon at every size built in, with the colours of the drawing: the
        tile's teal beside the clock, the clock's white face, and nothing in the corner."""
        atom = server.display.intern_atom("_NET_WM_ICON")
        prop = window.get_full_property(atom, 0)
        self.assertIsNotNone(prop, "the window has no icon")
        words, sizes = list(prop.value), []
        while words:
            side, height = words[0], words[1]
            self.assertEqual(side, height)
            pixels, words = words[2:2 + side * side], words[2 + side * side:]
            self.assertEqual(len(pixels), side * side)
            sizes.append(side)

            def at(x, y):  # the drawing is 128 units square
                return pixels[int(y * side / 128) * side + int(x * side / 128)] & 0xFFFFFFFF

            with self.subTest(side=side):
                self.assertEqual(at(0, 0) >> 24, 0, "the corner is not transparent")
                self.assertEqual(at(12, 64), 0xFF2A7F8F)
                self.assertEqual(at(38, 70), 0xFFFDFAF2)
        self.assertEqual(sorted(sizes), [16, 24, 32, 48, 64])

    def test_from_source(self):
        prefix = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, prefix)
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        self.check_tree(prefix)
        self.check_runs(os.path.join(prefix, "bin/ostrevi"))

    def check_hardened(self, binary):
        """Built as Debian builds its packages: a position-independent executable, bound at
        start-up and read-only after relocation, with the stack protector and fortified calls,
        and no run path to load libraries from."""
        def readelf(*args):
            return subprocess.run(["readelf", "-W", *args, binary], check=True, text=True,
                                  capture_output=True).stdout
        self.assertIn("DYN (Position-Independent Executable file)", readelf("-h"))
        dynamic = readelf("-d")
        self.assertRegex(dynamic, r"\(FLAGS\)\s+BIND_NOW")
        self.assertNotRegex(dynamic, r"\((RUNPATH|RPATH)\)")
        self.assertIn("GNU_RELRO", readelf("-l"))
        symbols = readelf("--dyn-syms")
        self.assertIn("__stack_chk_fail", symbols)
        self.assertRegex(symbols, r"__\w+_chk@")

    def test_debian_package(self):
        out = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, out)
        subprocess.run([os.path.join(SOURCES, "scripts", "package")], check=True,
                       env={**os.environ, "OSTREVI_BUILD_DIR": out}, stdout=subprocess.DEVNULL)
        (deb,) = glob.glob(os.path.join(out, "*.deb"))

        def field(name):
            return subprocess.run(["dpkg-deb", "-f", deb, name], check=True, text=True,
                                  capture_output=True).stdout.strip()
        self.assertEqual(field("Package"), "ostrevi")
        depends = [alternatives.strip() for alternatives in field("Depends").split(",")]
        self.assertIn("fonts-wqy-microhei | fonts-noto-cjk", depends)
        self.assertIn("qt6-qpa-plugins", depends)
        self.assertTrue(any(d.startswith("libqt6widgets6") for d in depends), depends)
        # The program runs without Qt's own texts in Chinese, in English there, and without
        # the sound library it opens at run time, silent there: neither is linked.
        recommended = ["qt6-translations-l10n", "libcanberra0", "libcanberra-pulse",
                       "sound-theme-freedesktop"]
        for package in recommended:
            self.assertFalse(any(d.startswith(package) for d in depends), depends)
        self.assertEqual(field("Recommends").split(", "), recommended)

        root = os.path.join(out, "root")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        self.check_tree(os.path.join(root, "usr"))
        self.check_hardened(os.path.join(root, "usr/bin/ostrevi"))
        self.check_runs(os.path.join(root, "usr/bin/ostrevi"))

        if shutil.which("lintian"):
            report = subprocess.run(["lintian", "--tag-display-limit", "0", deb], text=True,
                                    capture_output=True)
            flagged = [line for line in report.stdout.splitlines() if line[:2] in ("E:", "W:")]
            self.assertEqual(flagged, [], report.stdout)
        else:
            print("lintian is not installed: the package was not linted", file=sys.stderr)


class StartedFromTheMenu(unittest.TestCase):
    """The installed desktop entry launched as a desktop launches it: in the home folder, which
    holds a config.txt of some other program's."""

    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp()
        subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], check=True,
                       stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix)

    def launch(self, home, env):
        server = XServer()
        self.addCleanup(server.close)
        environment = environment_on(server)
        environment.pop("XDG_CONFIG_HOME", None)
        environment.update(HOME=home, PATH=f"{self.prefix}/bin:{os.environ['PATH']}", **env)
        entry = os.path.join(self.prefix, f"share/applications/{APP_ID}.desktop")
        subprocess.run(["gio", "launch", entry], cwd=home, env=environment, check=True)
        window = server.wait_for_window("Ostrevi")
        (pid,) = server.property(window, "_NET_WM_PID")
        self.addCleanup(_kill, pid)
        self.assertEqual(os.readlink(f"/proc/{pid}/exe"),
                         os.path.realpath(os.path.join(self.prefix, "bin/ostrevi")))
        return server, window, pid

    def test_keeps_the_interval_in_a_folder_of_its_own(self):
        for name, xdg_config_home, saved, kept in (
                ("default folder, made when missing", None, None, b"60"),
                ("XDG_CONFIG_HOME", "settings", None, b"60"),
                ("an interval saved before", None, b"45", b"45")):
            with self.subTest(name):
                home = tempfile.mkdtemp()
                self.addCleanup(shutil.rmtree, home)
                foreign = b"[window]\nwidth = 640\n"
                with open(os.path.join(home, "config.txt"), "wb") as file:
                    file.write(foreign)
                env = {}
                config_home = os.path.join(home, ".config")
                if xdg_config_home:
                    config_home = env["XDG_CONFIG_HOME"] = os.path.join(home, xdg_config_home)
                own = os.path.join(config_home, "ostrevi", "config.txt")
                if saved is not None:
                    os.makedirs(os.path.dirname(own))
                    with open(own, "wb") as file:
                        file.write(saved)

                server, window, pid = self.launch(home, env)
                with open(own, "rb") as file:
                    self.assertEqual(file.read(), kept)
                with open(os.path.join(home, "config.txt"), "rb") as file:
                    self.assertEqual(file.read(), foreign)
                if xdg_config_home:
                    self.assertFalse(os.path.exists(os.path.join(home, ".config")))

                server.close_window(window)
                waited(lambda: not _running(pid), 10, "the program did not end")


def _kill(pid):
    try:
        os.kill(pid, 9)
    except ProcessLookupError:
        pass


def _running(pid):
    """Whether the process is there and not a zombie waiting for its parent to reap it."""
    try:
        with open(f"/proc/{pid}/stat") as file:
            return file.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


if __name__ == "__main__":
    unittest.main(verbosity=2)
