# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
"""The built program in real display servers, used as a person would use it."""

import glob
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from harness.sessions import AccessibilityBus, Program, Weston, XServer, environment_on
from harness.waiting import waited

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

    def test_without_a_runtime_folder_of_its_own(self):
        """With XDG_RUNTIME_DIR unset and Qt's stand-in for it open to others, there is no
        folder to keep the lock in where no one else could: each start says so once, and
        runs."""
        server = XServer()
        self.addCleanup(server.close)
        temporary = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, temporary)
        stand_in = os.path.join(temporary, f"runtime-{pwd.getpwuid(os.geteuid()).pw_name}")
        os.mkdir(stand_in)
        os.chmod(stand_in, 0o755)
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        programs = []
        for _ in range(2):
            log = tempfile.TemporaryFile()
            self.addCleanup(log.close)
            program = Program(EXECUTABLE, server, folder=folder, stderr=log,
                              env={"XDG_RUNTIME_DIR": "", "TMPDIR": temporary})
            self.addCleanup(program.close)
            programs.append((program, log))
            waited(lambda: len(server.windows_titled("Ostrevi")) >= len(programs), 20,
                   "no window of its own")
        self.assertEqual(glob.glob("/ostrevi-*.lock") + glob.glob(f"{stand_in}/*"), [])
        for window in server.windows_titled("Ostrevi"):
            server.close_window(window)
        said = ("ostrevi: cannot tell whether another Ostrevi keeps "
                f"{os.path.realpath(folder)}/config.txt: there is no runtime folder of your own "
                "to keep the lock in (XDG_RUNTIME_DIR).")
        for program, log in programs:
            self.assertEqual(program.wait(), 0)
            log.seek(0)
            lines = log.read().decode().splitlines()
            self.assertEqual(lines.count(said), 1, lines)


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
        frame = self.bus.wait_for(app, self.bus.role.frame, "Ostrevi")
        fields = {field.get_name(): field for field in self.bus.find(frame, self.bus.role.text)}
        self.assertIn("提醒时间（分钟）: ", fields)
        self.assertEqual(self.bus.text(fields["提醒时间（分钟）: "]), "60")
        display = fields["工作时间"]
        self.assertEqual(self.bus.text(display), "00:00:00")
        buttons = [b.get_name() for b in self.bus.find(frame, self.bus.role.button)]
        self.assertEqual(sorted(buttons), sorted(["开始工作", "起来走走", "开启提醒"]))
        labels = [label.get_name() for label in self.bus.find(frame, self.bus.role.label)]
        self.assertIn("工作时间: ", labels)

        (start,) = self.bus.find(frame, self.bus.role.button, "开始工作")
        action = self.bus.atspi.Action
        names = [action.get_action_name(start, i) for i in range(action.get_n_actions(start))]
        action.do_action(start, names.index("Press"))
        waited(lambda: self.bus.text(display) != "00:00:00", 10, "the display did not start")
        self.assertIn("工作中", [label.get_name() for label in self.bus.find(frame, self.bus.role.label)])


class AScreenReadersPressWhileAReminderIsUp(OnADesktop):
    """A break and an applied interval pressed through the accessibility bus, as Orca presses a
    button, while a reminder is up. The main window holds back the mouse and the keys then, but
    not these; the reminder's raise must not undo them either. The program's clock runs twenty
    times as fast (libfaketime), so that its minutes pass in three seconds."""

    def launch(self):
        (faketime,) = glob.glob("/usr/lib/*/faketime/libfaketimeMT.so.1")
        # AddressSanitizer wants to be the first library loaded, and it is not once this is.
        sanitizer = os.environ.get("ASAN_OPTIONS", "")
        return Program(EXECUTABLE, self.server, self.bus, config=b"1",
                       env={"LD_PRELOAD": faketime, "FAKETIME": "+0 x20",
                            "ASAN_OPTIONS": f"{sanitizer}:verify_asan_link_order=0"})

    def do(self, button):
        self.bus.atspi.Action.do_action(self.bus.wait_for(self.frame, self.bus.role.button, button), 0)

    def type(self, text):
        (field,) = [f for f in self.bus.find(self.frame, self.bus.role.text) if f.get_name() != "工作时间"]
        self.bus.atspi.EditableText.set_text_contents(field, text)

    def reminder(self, minutes, timeout):
        """The reminder, which must come within timeout seconds and name these minutes."""
        alert = self.bus.wait_for(self.bus.application(self.program), self.bus.role.notification,
                                  timeout=timeout)
        texts = [self.bus.text(label) for label in self.bus.find(alert, self.bus.role.label)]
        self.assertIn(f"你已经工作了{minutes}分钟啦，快起来走走吧~~", texts)
        return alert

    def dismiss(self, alert):
        (ok,) = self.bus.find(alert, self.bus.role.button)
        self.bus.atspi.Action.do_action(ok, 0)
        waited(lambda: not self.server.windows_titled("休息提醒"), 10, "the reminder did not go")

    def test_neither_is_undone_by_the_raise(self):
        self.frame = self.bus.wait_for(self.bus.application(self.program), self.bus.role.frame, "Ostrevi")
        self.type("0")
        self.do("开启提醒")
        self.do("开始工作")
        alert = self.reminder(0, timeout=10)

        # A break while it is up: the start-up interval, 1, is the threshold from now on, and
        # no raise of the reminder's own makes it 11.
        self.do("起来走走")
        labels = lambda: [label.get_name() for label in self.bus.find(self.frame, self.bus.role.label)]
        waited(lambda: "休息中" in labels(), 10, "the break did not take effect")
        self.dismiss(alert)
        self.do("开始工作")
        alert = self.reminder(1, timeout=15)  # 3 s, at twenty times

        # An interval applied while it is up: 3, not 13.
        self.type("3")
        self.do("开启提醒")
        self.dismiss(alert)
        self.dismiss(self.reminder(3, timeout=20))  # 6 s more
        self.assertEqual(self.program.config(), b"3")


class FieldMenu(OnADesktop):
    def menu_entries(self):
        """The interval field's context menu, each entry as a screen reader reads it: its
        text and, after a tab, its shortcut where it has one."""
        self.press("field")
        menu = self.bus.shown_by(lambda: self.server.xdotool("click", 3), self.bus.role.popup_menu)
        return [item.get_name() for item in self.bus.find(menu, self.bus.role.menu_item)]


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
        alert = self.bus.wait_for(self.bus.application(self.program), self.bus.role.notification)
        texts = [self.bus.text(label) for label in self.bus.find(alert, self.bus.role.label)]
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
        self.assertIn("0", [self.bus.text(field) for field in self.bus.find(app, self.bus.role.text)])

        # Qt's own button text, in the program's language like everything else.
        ok = self.bus.wait_for(alert, self.bus.role.button, "确定")
        self.server.click(*self.bus.centre(ok))
        waited(lambda: not any(self.server.title(w) == "休息提醒" for w in self.server.windows()
                               if w.get_attributes().map_state), 10, "the reminder did not go away")

        # Break, switch on again with 0, start: the second reminder.
        self.press("break")
        self.press("enable")
        self.press("start")
        self.wait_for_reminder()

        # Closing the main window with a reminder up ends the program, and cleanly.
        self.server.close_window(self.window)
        self.assertEqual(self.program.wait(), 0)


BREEZE_DARK = """[Colors:Window]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
[Colors:View]
BackgroundNormal=35,38,41
ForegroundNormal=239,240,241
[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
"""


def contrast(one, other):
    """WCAG 2's contrast of two (red, green, blue) colours."""
    def luminance(colour):
        linear = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
                  for c in (channel / 255 for channel in colour)]
        return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]
    a, b = luminance(one), luminance(other)
    return (max(a, b) + 0.05) / (min(a, b) + 0.05)


class OnAKdeDesktop(unittest.TestCase):
    """As a KDE Plasma user sees it: Qt takes the font and the colours from kdeglobals."""

    def start(self, points, colours="", env=None, interval=b"0"):
        home = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, home)
        os.makedirs(os.path.join(home, ".config"))
        with open(os.path.join(home, ".config", "kdeglobals"), "w") as file:
            file.write(f"[General]\nfont=Sans Serif,{points},-1,5,50,0,0,0,0,0\n{colours}")
        server = XServer(1024, 768)
        self.addCleanup(server.close)
        program = Program(EXECUTABLE, server, BUS, config=interval, env={
            "HOME": home, "XDG_CURRENT_DESKTOP": "KDE", "KDE_FULL_SESSION": "true",
            "KDE_SESSION_VERSION": "5", **(env or {})})
        self.addCleanup(program.close)
        window = server.wait_for_window("Ostrevi")
        app = BUS.application(program)
        frame = BUS.wait_for(app, BUS.role.frame, "Ostrevi")
        # Both indicators showing, and with an interval of 0 a reminder in the desktop's font.
        for name in ("开启提醒", "开始工作"):
            BUS.atspi.Action.do_action(BUS.wait_for(frame, BUS.role.button, name), 0)
        BUS.wait_for(frame, BUS.role.label, "工作中")
        BUS.wait_for(frame, BUS.role.label, "已开启")
        return server, window, app, frame

    def extents(self, accessible):
        box = accessible.get_extents(BUS.atspi.CoordType.SCREEN)
        return box.x, box.y, box.width, box.height

    def test_nothing_overlaps_at_the_desktops_font_sizes(self):
        widths = []
        for points, scale in ((9, 1), (10, 1), (11, 1), (12, 1), (11, 2)):
            with self.subTest(points=points, scale=scale):
                server, window, app, frame = self.start(points,
                                                        env={"QT_SCALE_FACTOR": str(scale)})
                # Scaled on the screen; in the units the bus and the layout count in, the same.
                self.assertEqual(server.geometry(window)[2:], (400 * scale, 250 * scale))
                fx, fy, fw, fh = self.extents(frame)
                self.assertEqual((fw, fh), (400, 250))
                parts = [(role, part.get_name(), self.extents(part))
                         for role in (BUS.role.label, BUS.role.text, BUS.role.button)
                         for part in BUS.find(frame, role)]
                self.assertEqual(len(parts), 9, parts)
                for role, name, (x, y, w, h) in parts:
                    self.assertTrue(fx <= x and x + w <= fx + fw and fy <= y and y + h <= fy + fh,
                                    f"{role.value_nick} {name!r} reaches past the window")
                for i, (role, one, (x, y, w, h)) in enumerate(parts):
                    for other_role, other, (u, v, s, t) in parts[i + 1:]:
                        self.assertFalse(x < u + s and u < x + w and y < v + t and v < y + h,
                                         f"{role.value_nick} {one!r} overlaps {other_role.value_nick} {other!r}")
                if scale == 1:
                    reminder = BUS.wait_for(app, BUS.role.notification, "休息提醒")
                    widths.append(self.extents(BUS.find(reminder, BUS.role.label)[-1])[2])
        # The desktop's font is in force: the reminder, which has no fixed places, grows with it.
        self.assertEqual(widths, sorted(widths))
        self.assertLess(widths[0], widths[-1])

    def indicator_colours(self, colours):
        """The colour each indicator's text is drawn in, and the window's around it: 休息中 in
        red after a break, 已开启 in blue."""
        server, window, _, frame = self.start(10, colours, interval=b"60")
        BUS.atspi.Action.do_action(BUS.wait_for(frame, BUS.role.button, "起来走走"), 0)
        BUS.wait_for(frame, BUS.role.label, "休息中")
        time.sleep(0.5)  # drawn
        width, height, data = server.root_image()

        def pixel(x, y):
            at = (y * width + x) * 4
            return data[at + 2], data[at + 1], data[at]
        found = {}
        for name in ("休息中", "已开启"):
            x, y, w, h = self.extents(BUS.wait_for(frame, BUS.role.label, name))
            background = pixel(x, y)
            inside = [pixel(i, j) for i in range(x, x + w) for j in range(y, y + h)]
            # The pixel that stands out most from the window: where its strokes cover the most
            # of a pixel.
            strongest = max(inside, key=lambda p: sum(abs(a - b) for a, b in zip(p, background)))
            found[name] = strongest, background
        return found

    def test_indicator_colours_on_a_light_and_a_dark_scheme(self):
        exact = {"休息中": (255, 0, 0), "已开启": (0, 0, 255)}
        for name, (colour, _) in self.indicator_colours("").items():
            self.assertTrue(all(abs(a - b) <= 8 for a, b in zip(colour, exact[name])),
                            f"{name}: {colour}")
        for name, (pixel, background) in self.indicator_colours(BREEZE_DARK).items():
            self.assertEqual(background, (49, 54, 59))
            own = exact[name].index(255)
            # Text drawn unhinted, as the font configuration may have it, can cover no pixel
            # whole: the colour is worked back from the strongest pixel's blend with the window,
            # by the colour's own channel, which lightening keeps at 255.
            cover = (pixel[own] - background[own]) / (255 - background[own])
            self.assertGreater(cover, 0.5, f"{name}: no stroke found in {pixel}")
            colour = tuple(round((p - (1 - cover) * b) / cover) for p, b in zip(pixel, background))
            others = [c for i, c in enumerate(colour) if i != own]
            self.assertTrue(all(colour[own] > c + 40 for c in others),
                            f"{name}: {colour} is not {('red', 'green', 'blue')[own]}")
            self.assertGreaterEqual(contrast(colour, background), 4.5, f"{name}: {colour}")


class OnWayland(unittest.TestCase):
    """A Wayland session, the default of today's desktops, with Qt's Wayland platform installed:
    Qt would choose it, and there a window can neither place itself nor stay in front."""

    def start(self, xwayland, **how):
        compositor = Weston(xwayland)
        self.addCleanup(compositor.close)
        program = Program(EXECUTABLE, compositor, BUS, **how)
        self.addCleanup(program.close)
        # Up and showing its window, whichever platform it runs on.
        BUS.wait_for(BUS.application(program), BUS.role.frame, "Ostrevi")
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
