# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
"""The built program in real display servers, used as a person would use it."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from xsession import AccessibilityBus, Program, Weston, XServer, environment_on

EXECUTABLE = sys.argv.pop(1)
BUS = None


def setUpModule():
    global BUS
    BUS = AccessibilityBus()


def tearDownModule():
    BUS.close()


class StartAndClose(unittest.TestCase):
    def run_on_screen(self, width, height, origin):
        server = XServer(width, height)
        self.addCleanup(server.close)
        program = Program(EXECUTABLE, server)
        self.addCleanup(program.close)

        window = server.wait_for_window("Ostrevi")
        self.assertEqual(server.geometry(window), (*origin, 400, 250))
        self.assertEqual(program.config(), b"60")

        server.close_window(window)
        self.assertEqual(program.wait(), 0)

    def test_common_screen(self):
        self.run_on_screen(800, 600, (200, 116))

    def test_screen_narrower_than_the_window(self):
        self.run_on_screen(360, 600, (-20, 116))


class WithoutADisplay(unittest.TestCase):
    """From a terminal with no display to be had (over ssh, in a build chroot, for help2man):
    the command line works, and a start says why it cannot, writing nothing."""

    def run_here(self, *args, display=None):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        runtime = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, runtime)
        os.chmod(runtime, 0o700)

        class Nowhere:
            environment = {"XDG_RUNTIME_DIR": runtime, **({"DISPLAY": display} if display else {})}
        run = subprocess.run([os.path.abspath(EXECUTABLE), *args], cwd=folder,
                             env=environment_on(Nowhere), capture_output=True, text=True,
                             timeout=20)
        return run, os.listdir(folder)

    def test_help_and_version(self):
        for args in (["--help"], ["-h"]):
            run, _ = self.run_here(*args)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertIn("--xdg-config", run.stdout)
        run, _ = self.run_here("--version")
        self.assertEqual((run.returncode, run.stdout), (0, "ostrevi 0.1.0\n"))

    def test_a_mistyped_option(self):
        run, _ = self.run_here("--xdg-confg")
        self.assertEqual(run.returncode, 1)
        self.assertIn("Unknown option 'xdg-confg'", run.stderr)

    def test_a_start(self):
        with XServer() as unused:
            free = unused.name  # a display number no server answers at once this one is gone
        for display, why in ((None, "DISPLAY is not set"),
                             (free, f"no X server lets this program in at {free}")):
            with self.subTest(display=display):
                run, files = self.run_here(display=display)
                self.assertEqual(run.returncode, 1, run.stderr)
                lines = run.stderr.splitlines()
                self.assertTrue(lines[0].startswith("ostrevi: cannot open a display ("), lines)
                self.assertIn(why, lines[0])
                self.assertLessEqual(len(lines), 2, lines)
                self.assertEqual(files, [])


class OnADesktop(unittest.TestCase):
    """The program in an X server with an accessibility bus, as on a user's desktop."""

    def setUp(self):
        self.bus = BUS
        self.server = XServer(800, 600)
        self.addCleanup(self.server.close)
        self.program = self.launch()
        self.addCleanup(self.program.close)
        self.window = self.server.wait_for_window("Ostrevi")

    def launch(self):
        return Program(EXECUTABLE, self.server, self.bus)

    def press(self, control):
        self.server.press(self.window, control)


class ScreenReader(OnADesktop):
    """What a screen reader finds in the window, and a press made through it."""

    def test_tree_and_press(self):
        app = self.bus.application(self.program)
        frame = self.bus.wait_for(app, "frame", "Ostrevi")
        fields = {field.get_name(): field for field in self.bus.find(frame, "text")}
        self.assertIn("提醒时间（分钟）: ", fields)
        self.assertEqual(self.bus.text(fields["提醒时间（分钟）: "]), "60")
        display = fields["工作时间"]
        self.assertEqual(self.bus.text(display), "00:00:00")
        buttons = [b.get_name() for b in self.bus.find(frame, "push button")]
        self.assertEqual(sorted(buttons), sorted(["开始工作", "起来走走", "开启提醒"]))
        labels = [label.get_name() for label in self.bus.find(frame, "label")]
        self.assertIn("工作时间: ", labels)

        (start,) = self.bus.find(frame, "push button", "开始工作")
        action = self.bus.atspi.Action
        names = [action.get_action_name(start, i) for i in range(action.get_n_actions(start))]
        action.do_action(start, names.index("Press"))
        deadline = time.monotonic() + 10
        while self.bus.text(display) == "00:00:00":
            self.assertLess(time.monotonic(), deadline, "the display did not start")
            time.sleep(0.1)
        self.assertIn("工作中", [label.get_name() for label in self.bus.find(frame, "label")])


class FieldMenu(OnADesktop):
    def menu_entries(self):
        """The interval field's context menu, each entry as a screen reader reads it: its
        text and, after a tab, its shortcut where it has one."""
        self.press("field")
        menu = self.bus.shown_by(lambda: self.server.xdotool("click", 3), "popup menu")
        return [item.get_name() for item in self.bus.find(menu, "menu item")]


class ContextMenu(FieldMenu):
    def test_the_fields_menu_is_in_chinese(self):
        entries = self.menu_entries()
        # Each with its key in brackets.
        for chinese in ("撤消", "重做", "剪切", "复制", "粘贴", "删除", "全选"):
            self.assertTrue(any(entry.startswith(chinese) for entry in entries), entries)
        for english in ("Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"):
            self.assertFalse(any(english in entry for entry in entries), entries)


class WithoutQtsTranslation(FieldMenu):
    """Where Qt's translation is not installed, the program runs all the same, with Qt's own
    texts in English: a copy of it beside a qt.conf that sends Qt to an empty folder for it."""

    def launch(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        executable = shutil.copy(EXECUTABLE, folder.name)
        os.mkdir(os.path.join(folder.name, "translations"))
        with open(os.path.join(folder.name, "qt.conf"), "w") as file:
            file.write(f"[Paths]\nTranslations={folder.name}/translations\n")
        # A qt.conf moves every other path too: the platform plugins are named again.
        (plugins,) = glob.glob("/usr/lib/*/qt6/plugins")
        return Program(executable, self.server, self.bus, env={"QT_PLUGIN_PATH": plugins})

    def test_it_runs_with_qts_texts_in_english(self):
        entries = self.menu_entries()
        self.assertEqual([entry.split("\t")[0] for entry in entries],
                         ["Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"])

class Reminder(OnADesktop):
    """Interval 0, switched on, work started: the reminder comes at once."""

    def wait_for_reminder(self):
        dialog = self.server.wait_for_window("休息提醒")
        alert = self.bus.wait_for(self.bus.application(self.program), "notification")
        texts = [self.bus.text(label) for label in self.bus.find(alert, "label")]
        self.assertIn("你已经工作了0分钟啦，快起来走走吧~~", texts)
        return dialog, alert

    def test_reminder_comes_stays_in_front_and_lets_the_program_close(self):
        self.press("field")
        self.server.xdotool("key", "ctrl+a", "type", "0")
        self.press("enable")
        self.press("start")

        dialog, alert = self.wait_for_reminder()
        self.assertEqual(self.program.config(), b"0")
        # In front of other windows, on its own rather than tied to the main window (which
        # would hide it with a minimised main window), and without taking the keyboard.
        self.assertIn(self.server.atom("_NET_WM_STATE_ABOVE"),
                      self.server.property(dialog, "_NET_WM_STATE") or [])
        self.assertIsNone(self.server.property(dialog, "WM_TRANSIENT_FOR"))
        self.assertNotEqual(self.server.input_focus(), dialog)
        # Keys typed into another program do not dismiss it, and neither do keys typed into
        # the main window, which it keeps from input (the field keeps its 0).
        self.server.other_program_window()
        self.server.xdotool("key", "Return", "space", "Escape")
        self.server.focus(self.window)
        self.server.xdotool("key", "Return", "space", "Escape", "5")
        time.sleep(0.5)
        self.server.wait_for_window("休息提醒", timeout=1)
        app = self.bus.application(self.program)
        self.assertIn("0", [self.bus.text(field) for field in self.bus.find(app, "text")])

        # Qt's own button text, in the program's language like everything else.
        ok = self.bus.wait_for(alert, "push button", "确定")
        self.server.click(*self.bus.centre(ok))
        deadline = time.monotonic() + 10
        while any(self.server.title(w) == "休息提醒" for w in self.server.windows()
                  if w.get_attributes().map_state):
            self.assertLess(time.monotonic(), deadline, "the reminder did not go away")
            time.sleep(0.05)

        # Break, switch on again with 0, start: the second reminder.
        self.press("break")
        self.press("enable")
        self.press("start")
        self.wait_for_reminder()

        # Closing the main window with a reminder up ends the program, and cleanly.
        self.server.close_window(self.window)
        self.assertEqual(self.program.wait(), 0)


class OnWayland(unittest.TestCase):
    """A Wayland session, the default of today's desktops, with Qt's Wayland platform installed:
    Qt would choose it, and there a window can neither place itself nor stay in front."""

    def start(self, xwayland, **how):
        compositor = Weston(xwayland)
        self.addCleanup(compositor.close)
        program = Program(EXECUTABLE, compositor, BUS, **how)
        self.addCleanup(program.close)
        # Up and showing its window, whichever platform it runs on.
        BUS.wait_for(BUS.application(program), "frame", "Ostrevi")
        return compositor, program

    def test_with_xwayland_it_runs_on_x11(self):
        compositor, program = self.start(xwayland=True)
        window = compositor.x11.wait_for_window("Ostrevi")
        self.assertEqual(program.platform(), "xcb")
        self.assertEqual(program.config(), b"60")
        compositor.x11.close_window(window)
        self.assertEqual(program.wait(), 0)

    def test_without_an_x_server_it_runs_on_wayland(self):
        _, program = self.start(xwayland=False)
        self.assertEqual(program.platform(), "wayland")
        self.assertEqual(program.config(), b"60")

    def test_the_platform_the_user_chose_wins(self):
        for chosen in ({"env": {"QT_QPA_PLATFORM": "wayland"}}, {"args": ["-platform", "wayland"]}):
            with self.subTest(**chosen):
                compositor, program = self.start(xwayland=True, **chosen)
                self.assertEqual(program.platform(), "wayland")
                titles = [compositor.x11.title(w) for w in compositor.x11.windows()]
                self.assertNotIn("Ostrevi", titles)


if __name__ == "__main__":
    unittest.main(verbosity=2)
