# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
"""The reminder over a fullscreen window the user works in, on every desktop it has to reach:
in front of it as the desktop itself stacks them and on its screen, the keyboard left in the
user's window, and still there when the main window, or the window the user works in, is
minimised or closed."""

import sys
import unittest

from desktops import DESKTOPS, until
from xsession import AccessibilityBus, Program

EXECUTABLE = sys.argv.pop(1)
BUS = None
WORK = "#204080"


def setUpModule():
    global BUS
    BUS = AccessibilityBus()


def tearDownModule():
    BUS.close()


def is_work(pixel):
    return all(abs(a - b) <= 8 for a, b in zip(pixel, (0x20, 0x40, 0x80)))


class OverAFullscreenWindow(unittest.TestCase):
    def press(self, program, name):
        """A press of one of the program's buttons made through the accessibility bus, as a
        screen reader makes it: the user's keyboard and pointer stay where they are."""
        BUS.atspi.Action.do_action(BUS.wait_for(BUS.application(program), "push button", name), 0)

    def dismiss(self, program):
        """A press of the reminder's one button, whose text is Qt's: 确定, with a key to it
        under GNOME."""
        reminder = BUS.wait_for(BUS.application(program), "notification", "休息提醒")
        (button,) = BUS.find(reminder, "push button")
        BUS.atspi.Action.do_action(button, 0)

    def assert_in_front(self, desktop, reminder, work):
        self.assertTrue(until(lambda: desktop.on_top("休息提醒", work), 5),
                        f"not in front of {work!r} on {desktop.name}")
        self.assertTrue(desktop.shown(reminder))
        picture = desktop.screenshot()
        if picture is None:
            return
        x, y = desktop.x11.origin(reminder)
        _, _, width, height = desktop.x11.geometry(reminder)
        inside = [picture.pixel(x + width * i // 6, y + height * j // 6)
                  for i in range(1, 6) for j in range(1, 6)]
        self.assertLessEqual(sum(map(is_work, inside)), 2,
                             f"the screen of {desktop.name} shows {work!r} where it is")
        self.assertTrue(is_work(picture.pixel(max(x - 40, 0), y + height // 2)),
                        f"{work!r} is not on the screen of {desktop.name} beside it")

    def check(self, desktop_name):
        desktop = DESKTOPS[desktop_name]()
        self.addCleanup(desktop.close)
        _, work = desktop.terminal("work", WORK)
        program = Program(EXECUTABLE, desktop, BUS, config=b"0")
        self.addCleanup(program.close)
        main = desktop.x11.wait_for_window("Ostrevi")
        BUS.wait_for(BUS.application(program), "frame", "Ostrevi")
        desktop.focus(work)

        # Switched on with the interval of 0 and started: the reminder comes at once, while
        # the user types into the fullscreen window.
        self.press(program, "开启提醒")
        self.press(program, "开始工作")
        reminder = desktop.x11.wait_for_window("休息提醒")
        self.assert_in_front(desktop, reminder, "work")
        self.assertEqual(desktop.keyboard(), "work")

        desktop.minimise(main)
        self.assertFalse(until(lambda: not desktop.shown(reminder), 1),
                         "minimising the main window took the reminder along")
        self.assert_in_front(desktop, reminder, "work")

        # The window it is stacked with minimised: some desktops take the reminder along for a
        # moment, but it comes back and stays.
        desktop.minimise(work)
        if desktop.can_minimise:
            self.assertTrue(until(lambda: not desktop.shown(work), 5))
        self.assertTrue(until(lambda: desktop.shown(reminder), 5),
                        "minimising the window it was over took the reminder along")
        self.assertFalse(until(lambda: not desktop.shown(reminder), 1),
                         "the reminder did not stay after the window it was over went")

        # Dismissed; at work in another fullscreen window, a break re-arms with the interval
        # of 0 and shows 00:00:00, which brings the next one at once. Then that window closes.
        self.dismiss(program)
        self.assertTrue(until(lambda: not desktop.shown(reminder), 5))
        closing, other = desktop.terminal("other", WORK)
        self.press(program, "起来走走")
        reminder = desktop.x11.wait_for_window("休息提醒")
        self.assert_in_front(desktop, reminder, "other")
        closing.terminate()
        closing.wait(10)
        self.assertFalse(until(lambda: not desktop.shown(reminder), 2),
                         "closing the window it was over took the reminder along")

        # Closing the main window with the reminder up ends the program, and cleanly.
        desktop.x11.close_window(main)
        self.assertEqual(program.wait(20), 0)

    def test_openbox(self):
        self.check("openbox")

    def test_xfwm4(self):
        self.check("xfwm4")

    def test_metacity(self):
        self.check("metacity")

    def test_mutter_on_x11(self):
        self.check("mutter on X11")

    def test_mutter_on_wayland(self):
        self.check("mutter on Wayland")

    def test_kwin(self):
        self.check("kwin")

    def test_sway(self):
        self.check("sway")


if __name__ == "__main__":
    unittest.main(verbosity=2)
