# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
"""The reminder over a fullscreen window the user works in, on every desktop it has to reach:
in front of it as the desktop itself stacks them and on its screen, the keyboard left in the
user's window, and still there when the main window, or the window the user works in, is
minimised or closed."""

import faulthandler
import os
import pathlib
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from Xlib import Xutil

from harness.desktops import (DESKTOPS, GIVING_THE_KEYBOARD_UNASKED, HEIGHT, TWO_MONITORS,
                              WAYLAND_DESKTOPS, WIDTH, UnpluggableSway, X11WindowManager, xterm)
from harness.services import (InputMethod, ScreenReader, SoundServer, XSettingsManager,
                              seconds_since_midnight)
from harness.sessions import AccessibilityBus, Program
from harness.waiting import settles, until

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


def is_light(pixel):
    """The reminder's own light grey, not black or a colour."""
    return min(pixel) >= 0xC0


def seen_over_work(desktop, reminder, beside=True):
    """Whether the screen shows the reminder where it is, drawn (its light background, not the
    window in use nor a black box), and (beside) that window beside it, to its left or, where
    the window manager put it at the screen's left edge (awesome's placement does), to its
    right; True where the desktop takes no screenshots. A compositor draws a window a moment
    after it has stacked it: this waits for it (GNOME Shell 48 was once seen not to show it
    within 5 s)."""
    if not desktop.takes_screenshots:
        return True
    x, y = desktop.x11.origin(reminder)
    _, _, width, height = desktop.x11.geometry(reminder)
    aside = x - 40 if x >= 40 else x + width + 40

    def on_screen():
        picture = desktop.screenshot()
        inside = [picture.pixel(x + width * i // 6, y + height * j // 6)
                  for i in range(1, 6) for j in range(1, 6)]
        return sum(map(is_light, inside)) >= len(inside) // 2 and (
            not beside or is_work(picture.pixel(aside, y + height // 2)))
    return until(on_screen, 10)


def press(program, name):
    """A press of one of the program's buttons made through the accessibility bus, as a
    screen reader makes it: the user's keyboard and pointer stay where they are."""
    BUS.atspi.Action.do_action(BUS.wait_for(BUS.application(program), BUS.role.button, name), 0)


def dismiss(program):
    """A press of the reminder's one button, whose text is Qt's: 确定, with a key to it under
    GNOME."""
    reminder = BUS.wait_for(BUS.application(program), BUS.role.notification, "休息提醒")
    (button,) = BUS.find(reminder, BUS.role.button)
    BUS.atspi.Action.do_action(button, 0)


def on_each(desktops):
    """A class's test_<name> for each desktop of the table, each its check on that desktop and
    each runnable by its name: test_mutter_on_x11 for "mutter on X11"."""
    def add(case):
        for name in desktops:
            def test(self, name=name):
                self.check(name)
            test.__name__ = "test_" + name.lower().replace(" ", "_")
            setattr(case, test.__name__, test)
        return case
    return add


@on_each(DESKTOPS)
class OverAFullscreenWindow(unittest.TestCase):
    def assert_in_front(self, desktop, reminder, work):
        self.assertTrue(until(lambda: desktop.on_top("休息提醒", work), 5),
                        f"not in front of {work!r} on {desktop.name}")
        self.assertTrue(desktop.shown(reminder))
        self.assertTrue(seen_over_work(desktop, reminder),
                        f"the screen of {desktop.name} does not show it over {work!r}")

    def assert_untied(self, desktop, reminder):
        """Once the window it was tied to has gone, the reminder is what one never tied is: no
        transient, a window of the normal type, and in the task list."""
        x11 = desktop.x11

        def untied():
            types = x11.property(reminder, "_NET_WM_WINDOW_TYPE") or []
            return (x11.property(reminder, "WM_TRANSIENT_FOR") in (None, [0])
                    and types[:1] == [x11.atom("_NET_WM_WINDOW_TYPE_NORMAL")]
                    and "_NET_WM_STATE_SKIP_TASKBAR" not in x11.states(reminder))
        settled = until(untied, 5)
        types = [x11.display.get_atom_name(t)
                 for t in x11.property(reminder, "_NET_WM_WINDOW_TYPE") or []]
        self.assertTrue(settled, (
            f"still tied on {desktop.name}: transient for "
            f"{x11.property(reminder, 'WM_TRANSIENT_FOR')}, types {types}, "
            f"states {x11.states(reminder)}"))

    def check(self, desktop_name):
        desktop = DESKTOPS[desktop_name]()
        self.addCleanup(desktop.close)
        _, work = desktop.terminal("work", WORK)
        program = Program(EXECUTABLE, desktop, BUS, config=b"0")
        self.addCleanup(program.close)
        main = desktop.x11.wait_for_window("Ostrevi")
        BUS.wait_for(BUS.application(program), BUS.role.frame, "Ostrevi")
        desktop.focus(work)

        # Switched on with the interval of 0 and started: the reminder comes at once, while
        # the user types into the fullscreen window.
        press(program, "开启提醒")
        press(program, "开始工作")
        reminder = desktop.x11.wait_for_window("休息提醒")
        self.assert_in_front(desktop, reminder, "work")
        self.assertEqual(desktop.keyboard(), "work")

        desktop.minimise(main)
        self.assertFalse(until(lambda: not desktop.shown(reminder), 1),
                         "minimising the main window took the reminder along")
        self.assert_in_front(desktop, reminder, "work")

        # The window it is stacked with minimised: some desktops take the reminder along for a
        # moment (kwin was once seen to do so twice), but it comes back and stays.
        desktop.minimise(work)
        if desktop.can_minimise:
            self.assertTrue(until(lambda: not desktop.shown(work), 5))
        self.assertTrue(until(lambda: desktop.shown(reminder), 5),
                        "minimising the window it was over took the reminder along")
        self.assertTrue(settles(lambda: desktop.shown(reminder), 5),
                        "the reminder did not stay after the window it was over went")
        if desktop.can_minimise:
            self.assert_untied(desktop, reminder)

        # Dismissed; at work in another fullscreen window, a break re-arms with the interval
        # of 0 and shows 00:00:00, which brings the next one at once. Then that window closes.
        dismiss(program)
        self.assertTrue(until(lambda: not desktop.shown(reminder), 5))
        closing, other = desktop.terminal("other", WORK)
        press(program, "起来走走")
        reminder = desktop.x11.wait_for_window("休息提醒")
        self.assert_in_front(desktop, reminder, "other")
        closing.terminate()
        closing.wait(10)
        self.assertFalse(until(lambda: not desktop.shown(reminder), 2),
                         "closing the window it was over took the reminder along")
        self.assert_untied(desktop, reminder)

        # Closing the main window with the reminder up ends the program, and cleanly.
        desktop.x11.close_window(main)
        self.assertEqual(program.wait(20), 0)


@on_each(WAYLAND_DESKTOPS)
class OverAFullscreenWaylandWindow(unittest.TestCase):
    """A native Wayland program fullscreen and in use (a video, a browser), which X11 cannot
    see: the reminder still comes in front of it, visibly, with the keyboard left there, and is
    dismissed by keyboard from Ostrevi's main window. Where the desktop draws it no frame, it
    has an edge of its own."""

    state = "fullscreen"

    def check(self, desktop_name):
        desktop = WAYLAND_DESKTOPS[desktop_name]()
        self.addCleanup(desktop.close)
        program = Program(EXECUTABLE, desktop, BUS, config=b"0")
        self.addCleanup(program.close)
        main = desktop.x11.wait_for_window("Ostrevi")
        app = BUS.application(program)
        BUS.wait_for(app, BUS.role.frame, "Ostrevi")
        desktop.wayland_window("work", WORK, self.state)

        # Switched on with the interval of 0 and started through the accessibility bus, which
        # leaves the keyboard where it is: the reminder comes at once.
        for button in ("开启提醒", "开始工作"):
            press(program, button)
        reminder = desktop.x11.wait_for_window("休息提醒")
        in_use = "work" if desktop.names_wayland_windows else None
        if desktop.over_a_wayland_window("休息提醒", "work") is not None:
            self.assertTrue(until(lambda: desktop.over_a_wayland_window("休息提醒", "work"), 5),
                            f"not over the Wayland window in {desktop.name}'s own view")
        self.assertEqual(desktop.keyboard(), in_use)
        # Its text and button are there for a screen reader, and so is its title.
        alert = BUS.wait_for(app, BUS.role.notification, "休息提醒")
        self.assertEqual(len(BUS.find(alert, BUS.role.button)), 1)
        self.assertEqual(desktop.x11.title(reminder), "休息提醒")
        # Beside it, the window in use shows only when that is fullscreen: a maximised one may
        # be under the main window, and the reminder over that.
        self.assertTrue(seen_over_work(desktop, reminder, beside=self.state == "fullscreen"),
                        f"the screen of {desktop.name} does not show it")
        types = desktop.x11.property(reminder, "_NET_WM_WINDOW_TYPE") or []
        critical = desktop.x11.atom("_KDE_NET_WM_WINDOW_TYPE_CRITICAL_NOTIFICATION")
        frameless = reminder.get_attributes().override_redirect or types[:1] == [critical]
        if frameless and desktop.takes_screenshots:
            x, y = desktop.x11.origin(reminder)
            _, _, width, height = desktop.x11.geometry(reminder)
            picture = desktop.screenshot()
            edges = [picture.pixel(*at) for at in (
                (x, y + height // 2), (x + width - 1, y + height // 2), (x + width // 2, y),
                (x + width // 2, y + height - 1))]
            self.assertTrue(all(max(edge) < 0x40 for edge in edges),
                            f"no edge of its own on {desktop.name}: {edges}")

        # Return typed into the Wayland window does not dismiss it.
        time.sleep(1.2)
        desktop.x11.xdotool("key", "Return")
        self.assertFalse(until(lambda: not desktop.shown(reminder), 1),
                         "a key meant for the Wayland window dismissed it")
        self.assertEqual(desktop.keyboard(), in_use)

        # By keyboard from the main window, once the keyboard has been quiet for a second: a key
        # there brings it forward, or where it cannot have the keyboard, dismisses it.
        desktop.focus(main)
        for _ in range(2):
            time.sleep(1.2)
            desktop.x11.xdotool("key", "Return")
            if until(lambda: not desktop.x11.windows_titled("休息提醒"), 2):
                break
        self.assertEqual(desktop.x11.windows_titled("休息提醒"), [],
                         "the reminder was not dismissed by keyboard, or stayed on screen")

        desktop.x11.close_window(main)
        self.assertEqual(program.wait(20), 0)


class OverAMaximisedWaylandWindow(OverAFullscreenWaylandWindow):
    """The same with the native Wayland program maximised: X11 names no window in use, and the
    reminder comes over the main window, which may be behind that program or over it."""

    state = "maximised"


@on_each(DESKTOPS)
class MarkedForAttention(unittest.TestCase):
    """The desktop's mark on a reminder that appears without the keyboard, for a user looking
    elsewhere: a task bar's highlight, an urgent workspace. It goes once the reminder has the
    keyboard, and once it is dismissed. Where every new window gets the keyboard, given back at
    once (IceWM), it is marked again."""

    def check(self, desktop_name):
        desktop = DESKTOPS[desktop_name]()
        self.addCleanup(desktop.close)
        _, work = desktop.terminal("work", WORK)
        program = Program(EXECUTABLE, desktop, BUS, config=b"0")
        self.addCleanup(program.close)
        main = desktop.x11.wait_for_window("Ostrevi")
        BUS.wait_for(BUS.application(program), BUS.role.frame, "Ostrevi")
        desktop.focus(work)

        press(program, "开启提醒")
        press(program, "开始工作")
        reminder = desktop.x11.wait_for_window("休息提醒")
        self.assertTrue(until(lambda: desktop.marked(reminder), 5),
                        f"{desktop.name} does not mark the reminder")
        # ICCCM's way too, which some read instead (sway, of an X11 window): set once the window
        # manager has mapped the reminder, a moment after it may have marked it.
        self.assertTrue(until(lambda: reminder.get_wm_hints().flags & Xutil.UrgencyHint, 5),
                        "no urgency in its WM_HINTS")
        self.assertEqual(desktop.keyboard(), "work")
        # Turned to: the main window picked in the task bar, and a key there; where the program
        # cannot hand it the keyboard, the reminder picked itself.
        if desktop.activates_on_request:
            desktop.focus(main)
            desktop.x11.xdotool("key", "7")
            self.assertTrue(until(lambda: desktop.keyboard() == "休息提醒", 5))
        else:
            desktop.focus(reminder)
        self.assertTrue(until(lambda: not desktop.marked(reminder), 5),
                        f"still marked on {desktop.name} with the keyboard")

        # The next one, dismissed without the keyboard, as a screen reader's user would.
        dismiss(program)
        self.assertTrue(until(lambda: not desktop.shown(reminder), 5))
        desktop.focus(work)
        press(program, "起来走走")
        reminder = desktop.x11.wait_for_window("休息提醒")
        self.assertTrue(until(lambda: desktop.marked(reminder), 5),
                        f"{desktop.name} does not mark the next reminder")
        dismiss(program)
        self.assertTrue(until(lambda: not desktop.shown(reminder), 5))
        self.assertFalse(desktop.marked(reminder), f"still marked on {desktop.name}, dismissed")

        desktop.x11.close_window(main)
        self.assertEqual(program.wait(20), 0)


@on_each(TWO_MONITORS)
class OnTwoMonitors(unittest.TestCase):
    """Two monitors side by side: the main window on the primary one, right or left, and each
    reminder on the monitor of the window in use, normal or fullscreen, over it, with the
    keyboard left there; over the main window when that is on the same monitor."""

    def dismiss(self, program, reminder, desktop):
        dismiss(program)
        self.assertTrue(until(lambda: not desktop.shown(reminder), 5))

    def centre(self, desktop, window):
        x, y = desktop.x11.origin(window)
        _, _, width, height = desktop.x11.geometry(window)
        return x + width // 2, y + height // 2

    def assert_on(self, desktop, window, monitor):
        _, _, x, y, width, height = monitor
        self.assertTrue(until(lambda: (lambda cx, cy: x <= cx < x + width and y <= cy < y + height)(
            *self.centre(desktop, window)), 5),
            f"{desktop.x11.title(window)!r} at {self.centre(desktop, window)}, not on {monitor}")

    def remind(self, desktop, program, button, work):
        """The reminder that button brings, in front of the window in use, which keeps the
        keyboard (where the desktop lets it: sway hands the reminder the keyboard, where the
        quiet second keeps the user's keys from dismissing it)."""
        press(program, button)
        reminder = desktop.x11.wait_for_window("休息提醒")
        title = desktop.x11.title(work)
        self.assertTrue(until(lambda: desktop.on_top("休息提醒", title), 5),
                        f"not in front of the terminal on {desktop.name}")
        fullscreen = "_NET_WM_STATE_FULLSCREEN" in desktop.x11.states(work)
        if fullscreen or not desktop.focuses_new_windows:
            self.assertEqual(desktop.keyboard(), title)
        # A terminal that is not fullscreen need not be beside it.
        self.assertTrue(seen_over_work(desktop, reminder, beside=fullscreen),
                        f"the screen of {desktop.name} does not show it")
        return reminder

    def check(self, desktop_name):
        desktop = TWO_MONITORS[desktop_name]()
        self.addCleanup(desktop.close)
        left, right = desktop.monitors()
        self.assertEqual((left[2], right[2]), (0, 1024), "not side by side")
        folder = tempfile.mkdtemp()

        # The main window on the primary monitor, the left one and then the right one, which
        # stays primary from then on; where the desktop lets no program choose, its own.
        primaries = (left, right) if desktop.primary_settable else [m for m in (left, right)
                                                                     if m[1]]
        for primary in primaries:
            if desktop.primary_settable:
                desktop.make_primary(primary[0])
            program = Program(EXECUTABLE, desktop, BUS, config=b"0", folder=folder)
            self.addCleanup(program.close)
            main = desktop.x11.wait_for_window("Ostrevi")
            if desktop.honours_placement:
                self.assert_on(desktop, main, primary)
            if primary is not primaries[-1]:
                desktop.x11.close_window(main)
                self.assertEqual(program.wait(20), 0)
                self.assertTrue(until(lambda: not desktop.x11.windows_titled("Ostrevi")))
        # The main window's monitor, and the other one, once its place has settled: a desktop
        # that places windows itself (sway) may move it a moment after it is first shown.
        def settled():
            before = self.centre(desktop, main)
            time.sleep(1)
            return self.centre(desktop, main) == before
        self.assertTrue(until(settled, 10), "the main window did not settle")
        (own,) = [m for m in (left, right) if m[2] <= self.centre(desktop, main)[0] < m[2] + m[4]]
        other = right if own is left else left

        # At work in a terminal on the other monitor: the reminder comes there, over it.
        terminal, work = desktop.terminal_on("work", WORK, other)
        self.assert_on(desktop, work, other)
        desktop.focus(work)
        press(program, "开启提醒")
        reminder = self.remind(desktop, program, "开始工作", work)
        self.assert_on(desktop, reminder, other)
        self.dismiss(program, reminder, desktop)

        # The same with the terminal fullscreen there: a break with the interval of 0 brings
        # the next reminder at once.
        desktop.fullscreen(work, True)
        self.assertTrue(until(lambda: "_NET_WM_STATE_FULLSCREEN" in desktop.x11.states(work)))
        desktop.focus(work)
        reminder = self.remind(desktop, program, "起来走走", work)
        self.assert_on(desktop, reminder, other)
        # Neither window minimised takes it along, on this monitor as on one.
        desktop.minimise(main)
        self.assertFalse(until(lambda: not desktop.shown(reminder), 1),
                         "minimising the main window took the reminder along")
        desktop.minimise(work)
        if desktop.can_minimise:
            self.assertTrue(until(lambda: not desktop.shown(work), 5))
        self.assertTrue(settles(lambda: desktop.shown(reminder), 5),
                        "minimising the window it was over took the reminder along")
        self.assert_on(desktop, reminder, other)
        self.dismiss(program, reminder, desktop)
        desktop.focus(main)

        # At work on the main window's own monitor, in another terminal: over the main window,
        # as with one monitor.
        terminal.terminate()
        terminal.wait(10)
        self.assertTrue(until(lambda: not desktop.x11.windows_titled("work")))
        terminal, work = desktop.terminal_on("more work", WORK, own)
        self.assert_on(desktop, work, own)
        desktop.focus(work)
        # The break has stopped the clock: a break re-arms and a start brings it.
        press(program, "起来走走")
        reminder = self.remind(desktop, program, "开始工作", work)
        (mx, my), (rx, ry) = self.centre(desktop, main), self.centre(desktop, reminder)
        self.assertLessEqual(abs(mx - rx) + abs(my - ry), 40, "not over the main window")
        self.dismiss(program, reminder, desktop)

        desktop.x11.close_window(main)
        self.assertEqual(program.wait(20), 0)
        terminal.terminate()


def rect_of(desktop, window):
    x, y = desktop.x11.origin(window)
    _, _, width, height = desktop.x11.geometry(window)
    return x, y, width, height


def click_on(desktop, program, reminder, role):
    """A click on the reminder's one part of that role, where the screen shows it: where the
    accessibility bus has it within the reminder, whose pixels it counts in Qt's terms, on the
    reminder as X11 has it."""
    alert = BUS.wait_for(BUS.application(program), BUS.role.notification, "休息提醒")
    (part,) = BUS.find(alert, role)
    within = BUS.atspi.CoordType.WINDOW
    outer, inner = alert.get_extents(within), part.get_extents(within)
    x, y, width, height = rect_of(desktop, reminder)
    desktop.x11.click(
        x + (inner.x - outer.x + inner.width // 2) * width // outer.width,
        y + (inner.y - outer.y + inner.height // 2) * height // outer.height)


def whole_on(rect, monitor):
    x, y, width, height = rect
    _, _, mx, my, mwidth, mheight = monitor
    return mx <= x and x + width <= mx + mwidth and my <= y and y + height <= my + mheight


def drawn_whole(desktop, reminder):
    """Whether the screen shows the reminder with its text to the end and its button: dark
    pixels where the end of its text stands, right of the middle, and in the button's label, at
    the bottom on the right. A reminder laid out for another screen was seen cut after 走走吧,
    with no button drawn."""
    def drawn():
        # Read anew each time: a window manager may still be moving it.
        x, y, width, height = rect_of(desktop, reminder)
        picture = desktop.screenshot()

        def dark_in(left, top, right, bottom):
            return any(max(picture.pixel(x + width * i // 40, y + height * j // 40)) < 0x80
                       for i in range(left, right) for j in range(top, bottom))
        return dark_in(26, 6, 39, 22) and dark_in(20, 24, 39, 39)
    return until(drawn, 5)


class WhenTheScreensChange(unittest.TestCase):
    """Monitors unplugged, of another scale, or small: the reminder is whole on a monitor that
    exists, centred where it belongs, drawn with its text and its button, the keyboard left in
    the window in use, and dismissed by a click."""

    def start(self, desktop, env=None):
        program = Program(EXECUTABLE, desktop, BUS, config=b"0", env=env)
        self.addCleanup(program.close)
        main = desktop.x11.wait_for_window("Ostrevi")
        BUS.wait_for(BUS.application(program), BUS.role.frame, "Ostrevi")
        return program, main

    def remind(self, desktop, program):
        press(program, "开启提醒")
        press(program, "开始工作")
        return desktop.x11.wait_for_window("休息提醒")

    def centre(self, desktop, window):
        x, y, width, height = rect_of(desktop, window)
        return x + width // 2, y + height // 2

    def dismiss_by_click(self, desktop, program, reminder):
        """A click on its button where the screen shows it."""
        click_on(desktop, program, reminder, BUS.role.button)
        self.assertTrue(until(lambda: not desktop.x11.windows_titled("休息提醒")),
                        "a click on its button did not dismiss it")

    def test_a_monitor_unplugged(self):
        desktop = X11WindowManager("openbox", 2 * WIDTH, HEIGHT)
        self.addCleanup(desktop.close)
        left, right = desktop.split()
        program, main = self.start(desktop)
        _, work = desktop.terminal_on("work", WORK, right)
        desktop.focus(work)
        reminder = self.remind(desktop, program)
        self.assertTrue(until(lambda: whole_on(rect_of(desktop, reminder), right)),
                        f"at {rect_of(desktop, reminder)}, not on {right}")

        # The monitor it is on goes, with the terminal's place: the reminder is whole on the one
        # left, and the main window stays where it was.
        before = rect_of(desktop, main)
        desktop.xrandr("--delmonitor", "R")
        self.assertTrue(until(lambda: whole_on(rect_of(desktop, reminder), left), 5),
                        f"at {rect_of(desktop, reminder)}, not on {left}")
        self.assertTrue(drawn_whole(desktop, reminder), "not drawn whole")
        self.assertEqual(rect_of(desktop, main), before)
        self.assertEqual(desktop.keyboard(), "work")
        self.dismiss_by_click(desktop, program, reminder)

    def test_a_monitor_of_another_scale(self):
        # What Plasma on X11 sets for a HiDPI monitor beside an ordinary one: the reminder on the
        # scaled one, centred there, sized for it, drawn whole. Qt was seen to lay a reminder out
        # for the wrong screen one time in three: four in a row.
        desktop = X11WindowManager("openbox", 2 * WIDTH, HEIGHT)
        self.addCleanup(desktop.close)
        _, right = desktop.split()
        program, _ = self.start(desktop, env={"QT_SCREEN_SCALE_FACTORS": "1;2"})
        _, work = desktop.terminal_on("work", WORK, right)
        desktop.focus(work)
        press(program, "开启提醒")
        # With the interval of 0, a start and a break each bring the next one at once; a break
        # while the clock stands only re-arms.
        for buttons in (["开始工作"], ["起来走走"], ["起来走走", "开始工作"], ["起来走走"]):
            for button in buttons:
                press(program, button)
            reminder = desktop.x11.wait_for_window("休息提醒")
            self.assertTrue(until(lambda: whole_on(rect_of(desktop, reminder), right)),
                            f"at {rect_of(desktop, reminder)}, not on {right}")

            def centred():
                cx, cy = self.centre(desktop, reminder)
                return abs(cx - (right[2] + right[4] // 2)) <= 4 and abs(cy - right[5] // 2) <= 24
            self.assertTrue(until(centred, 5), f"centred at {self.centre(desktop, reminder)}")
            self.assertTrue(drawn_whole(desktop, reminder), "not drawn whole")
            self.assertEqual(desktop.keyboard(), "work")
            self.dismiss_by_click(desktop, program, reminder)

    def unplugged_under_sway(self, work_in):
        """work_in(desktop, output): the window the user works in, on that output, where the
        main window is too."""
        desktop = UnpluggableSway()
        self.addCleanup(desktop.close)
        left, right = desktop.monitors()
        desktop.swaymsg(f"focus output {desktop.output(right)}")
        program, main = self.start(desktop)
        work_in(desktop, right)
        reminder = self.remind(desktop, program)
        self.assertTrue(until(lambda: whole_on(rect_of(desktop, reminder), right)),
                        f"at {rect_of(desktop, reminder)}, not on {right}")
        # Where the keyboard stays: sway hands a window it manages the keyboard a moment after
        # X11 has mapped it.
        keyboard = None

        def steady():
            nonlocal keyboard
            keyboard = desktop.keyboard()
            return settles(lambda: desktop.keyboard() == keyboard, 1)
        self.assertTrue(until(steady, 10), "the keyboard went from window to window")

        # Its output unplugged: whole on the one left, drawn there, the keyboard where it was.
        desktop.unplug(right)
        self.assertTrue(until(lambda: len(desktop.monitors()) == 1))
        self.assertTrue(until(lambda: whole_on(rect_of(desktop, reminder), left), 5),
                        f"at {rect_of(desktop, reminder)}, not on {left}")
        self.assertTrue(drawn_whole(desktop, reminder), "not drawn whole")
        self.assertEqual(desktop.keyboard(), keyboard)

        # Plugged in again: still whole on an output that exists.
        desktop.plug()
        monitors = desktop.monitors()
        self.assertTrue(settles(lambda: any(whole_on(rect_of(desktop, reminder), m)
                                            for m in monitors), 5),
                        f"at {rect_of(desktop, reminder)}, on none of {monitors}")
        self.assertTrue(drawn_whole(desktop, reminder), "not drawn whole")
        if not desktop.clicks_once_unplugged:
            dismiss(program)
            self.skipTest("this sway sends no pointer input once an output is unplugged: no "
                          "click can be made on the reminder (all else here was checked)")
        self.dismiss_by_click(desktop, program, reminder)

    def test_sway_output_unplugged_under_a_terminal(self):
        # sway manages the reminder, and moves it with the output's windows.
        def terminal(desktop, output):
            _, work = desktop.terminal_on("work", WORK, output)
            desktop.focus(work)
        self.unplugged_under_sway(terminal)

    def test_sway_output_unplugged_under_a_wayland_window(self):
        # Over a fullscreen native Wayland window the reminder stands outside sway's management,
        # and places itself.
        self.unplugged_under_sway(lambda desktop, _: desktop.wayland_window("work", WORK))

    def test_a_small_screen(self):
        # 320 × 240, smaller than the main window: the reminder whole on it, centred over the
        # main window by its final size.
        desktop = X11WindowManager("openbox", 320, 240)
        self.addCleanup(desktop.close)
        program, main = self.start(desktop)
        reminder = self.remind(desktop, program)
        screen = ("screen", True, 0, 0, 320, 240)
        self.assertTrue(until(lambda: whole_on(rect_of(desktop, reminder), screen)),
                        f"at {rect_of(desktop, reminder)}, not on {screen}")
        (mx, my), (rx, ry) = self.centre(desktop, main), self.centre(desktop, reminder)
        _, _, width, height = rect_of(desktop, reminder)
        # Where the main window's centre leaves room for it.
        mx, my = min(max(mx, width // 2), 320 - width // 2), min(max(my, height // 2),
                                                                  240 - height // 2)
        self.assertLessEqual(abs(mx - rx), 4, f"centred at {rx}, not at {mx}")
        self.assertLessEqual(abs(my - ry), 16, f"centred at {ry}, not at {my}")
        self.assertTrue(drawn_whole(desktop, reminder), "not drawn whole")
        self.dismiss_by_click(desktop, program, reminder)


class WhereEveryNewWindowGetsTheKeyboard(unittest.TestCase):
    """IceWM and awesome hand every new window the keyboard, and FVWM every window that asks
    for attention: the reminder gives it back to the terminal the user types into, normal or
    fullscreen, and stays over it; what the user goes on typing reaches the terminal, a Return
    too, without dismissing the reminder."""

    def check(self, name, fullscreen):
        desktop = GIVING_THE_KEYBOARD_UNASKED[name]()
        self.addCleanup(desktop.close)
        folder = tempfile.mkdtemp()
        typed = os.path.join(folder, "typed")
        # Whatever the terminal is given, a line at a time; the terminal as large as the screen
        # or nearly, as one a user works in, under where the reminder comes.
        desktop.start(xterm("work", WORK, "-geometry", "160x54+0+0",
                            "-e", "sh", "-c", f"cat > {typed}"))
        work = desktop.x11.wait_for_window("work")
        desktop.fullscreen(work, fullscreen)
        if fullscreen:
            self.assertTrue(until(lambda: "_NET_WM_STATE_FULLSCREEN" in desktop.x11.states(work)))
        program = Program(EXECUTABLE, desktop, BUS, config=b"0")
        self.addCleanup(program.close)
        desktop.x11.wait_for_window("Ostrevi")
        BUS.wait_for(BUS.application(program), BUS.role.frame, "Ostrevi")
        desktop.focus(work)

        press(program, "开启提醒")
        press(program, "开始工作")
        reminder = desktop.x11.wait_for_window("休息提醒")
        self.assertTrue(settles(lambda: desktop.keyboard() == "work", 5),
                        f"the keyboard stayed with {desktop.keyboard()!r}")
        self.assertTrue(desktop.shown(reminder))
        desktop.x11.xdotool("type", "--delay", "50", "still at work")
        desktop.x11.xdotool("key", "Return")
        time.sleep(1.2)
        desktop.x11.xdotool("key", "Return")
        got = pathlib.Path(typed).read_text
        self.assertTrue(until(lambda: got() == "still at work\n\n"), f"the terminal got {got()!r}")
        self.assertFalse(until(lambda: not desktop.shown(reminder), 1),
                         "a Return meant for the terminal dismissed it")
        self.assertTrue(seen_over_work(desktop, reminder, beside=fullscreen),
                        f"not seen over the terminal; bottom to top: {desktop.stacking()}")
        WhenTheScreensChange.dismiss_by_click(self, desktop, program, reminder)

    def test_over_a_terminal(self):
        self.check("IceWM", fullscreen=False)

    def test_over_a_fullscreen_terminal(self):
        self.check("IceWM", fullscreen=True)

    def test_over_a_terminal_under_awesome(self):
        self.check("awesome", fullscreen=False)

    def test_over_a_fullscreen_terminal_under_awesome(self):
        self.check("awesome", fullscreen=True)

    def test_over_a_terminal_under_fvwm(self):
        self.check("FVWM", fullscreen=False)

    def test_over_a_fullscreen_terminal_under_fvwm(self):
        self.check("FVWM", fullscreen=True)


class WithAnInputMethod(unittest.TestCase):
    """Pinyin being typed into the interval field as a reminder comes: the blocked window then
    composes nothing, and a key typed there brings the reminder forward as without one."""

    def test_pinyin_while_a_reminder_is_up(self):
        desktop = DESKTOPS["openbox"]()
        self.addCleanup(desktop.close)
        typing = InputMethod(desktop, BUS.address)
        self.addCleanup(typing.close)
        program = Program(EXECUTABLE, desktop, BUS, config=b"0", env={"QT_IM_MODULE": "fcitx"})
        self.addCleanup(program.close)
        main = desktop.x11.wait_for_window("Ostrevi")
        frame = BUS.wait_for(BUS.application(program), BUS.role.frame, "Ostrevi")
        (field,) = [f for f in BUS.find(frame, BUS.role.text) if f.get_name() != "工作时间"]
        desktop.x11.press(main, "field")
        self.assertTrue(until(lambda: desktop.keyboard() == "Ostrevi"))
        typing.switch_on()
        x, y = desktop.x11.origin(main)

        def composition_drawn():
            """Whether anything is drawn in the field past its one digit and the cursor."""
            picture = desktop.screenshot()
            return any(max(picture.pixel(x + dx, y + dy)) < 160 or
                       len(set(picture.pixel(x + dx, y + dy))) > 1
                       for dx in range(180, 270, 2) for dy in range(94, 108, 2))

        # "nihao" under way: its candidates shown, drawn in the field, not yet its text.
        desktop.x11.xdotool("type", "--delay", "50", "nihao")
        self.assertTrue(until(typing.candidates_shown), "pinyin shows no candidates")
        self.assertTrue(until(composition_drawn), "the composition is not drawn")
        self.assertEqual(BUS.text(field), "0")

        # Switched on and started through the accessibility bus, which leaves the keyboard in
        # the field: the reminder comes at once. The composition ends, its text dropped.
        for button in ("开启提醒", "开始工作"):
            press(program, button)
        reminder = desktop.x11.wait_for_window("休息提醒")
        # Moved off the field it was shown over, to let the field be seen.
        desktop.x11.xdotool("windowmove", reminder.id, 0, 0)
        self.assertTrue(until(lambda: desktop.x11.origin(reminder)[0] < 100))
        self.assertTrue(until(lambda: not typing.candidates_shown()),
                        "the candidates stayed over the blocked window")
        self.assertTrue(until(lambda: not composition_drawn()),
                        "the composition stayed drawn in the field")
        self.assertEqual(BUS.text(field), "0")

        # More pinyin there brings the reminder forward, and the input method sees none of it.
        self.assertEqual(desktop.keyboard(), "Ostrevi")
        desktop.x11.xdotool("type", "--delay", "50", "hao")
        self.assertTrue(until(lambda: desktop.keyboard() == "休息提醒"),
                        "a key in the blocked window did not bring the reminder forward")
        self.assertFalse(typing.candidates_shown())
        self.assertFalse(composition_drawn())
        self.assertEqual(BUS.text(field), "0")

        # Dismissed: typing with pinyin in the field works as before, once a click has given
        # it the keyboard. That is X's own word, held for a second, as a user sees the cursor
        # there: under load X's focus was seen to fall to PointerRoot while openbox held the
        # main window active, with Qt then having none of its windows focused and fcitx5
        # nothing to compose for, until the window asked openbox for the keyboard again.
        dismiss(program)
        self.assertTrue(until(lambda: not desktop.shown(reminder)))
        desktop.x11.press(main, "field")
        self.assertTrue(settles(lambda: getattr(desktop.x11.input_focus(), "id", None) == main.id,
                                5), f"X gave the keyboard to {desktop.x11.input_focus()}")
        self.assertEqual(desktop.keyboard(), "Ostrevi")
        desktop.x11.xdotool("key", "End")
        typing.switch_on()
        desktop.x11.xdotool("type", "--delay", "50", "nihao")
        self.assertTrue(until(typing.candidates_shown))
        desktop.x11.xdotool("key", "space")
        self.assertTrue(until(lambda: BUS.text(field) == "0你好"), BUS.text(field))

        desktop.x11.close_window(main)
        self.assertEqual(program.wait(10), 0)


class HeardAsItAppears(unittest.TestCase):
    """The desktop's sound for a message, from the user's sound theme through the session's
    sound server, as each reminder appears: for a user who is not looking at the screen."""

    # Louder than any noise of a null sink's, which records pure silence: a sample of 32767.
    AUDIBLE = 500
    # What counts as heard while the sound lasts, its quieter stretches too.
    HEARD = 100

    def remind(self, env, settings=None):
        desktop = X11WindowManager("openbox")
        self.addCleanup(desktop.close)
        if settings is not None:
            manager = XSettingsManager(desktop, settings)
            self.addCleanup(manager.close)
        _, work = desktop.terminal("work", WORK)
        # libcanberra keeps what it looked up in the user's cache, a sound not found too.
        cache = tempfile.TemporaryDirectory()
        self.addCleanup(cache.cleanup)
        program = Program(EXECUTABLE, desktop, BUS, config=b"0",
                          env={**env, "XDG_CACHE_HOME": cache.name}, stderr=subprocess.PIPE)
        self.addCleanup(program.process.stderr.close)
        self.addCleanup(program.close)
        main = desktop.x11.wait_for_window("Ostrevi")
        BUS.wait_for(BUS.application(program), BUS.role.frame, "Ostrevi")
        desktop.focus(work)
        press(program, "开启提醒")
        press(program, "开始工作")
        reminder = desktop.x11.wait_for_window("休息提醒")
        return desktop, program, main, reminder

    def sound_server(self):
        server = SoundServer()
        self.addCleanup(server.close)
        server.record()
        return server

    # Qt 6.11's own word on its accessibility bridge, as at-spi2-core 2.62 asks every
    # application for a bus of its own, which the bridge has none of: Qt's, not the program's.
    QT_BRIDGE = re.compile(r'^qt\.accessibility\.atspi: AtSpiAdaptor::applicationInterface '
                           r'does not implement "GetApplicationBusAddress".*\n', re.MULTILINE)

    def end(self, desktop, program, main):
        """What the program wrote on its standard error, once it has ended."""
        desktop.x11.close_window(main)
        self.assertEqual(program.wait(20), 0)
        return self.QT_BRIDGE.sub("", program.process.stderr.read().decode(errors="replace"))

    def test_heard_within_a_second(self):
        server = self.sound_server()
        desktop, program, main, reminder = self.remind({"PULSE_SERVER": server.address})
        self.assertTrue(until(lambda: server.loudest() >= self.AUDIBLE, 1),
                        f"silent a second after the reminder appeared: {server.loudest()}")
        # Each reminder, once: the next, after a break, is heard too.
        dismiss(program)
        self.assertTrue(until(lambda: not desktop.shown(reminder), 5))
        # Recorded anew once the first sound has ended.
        self.assertTrue(until(lambda: server.record() or server.loudest() < self.AUDIBLE, 10))
        press(program, "起来走走")
        desktop.x11.wait_for_window("休息提醒")
        self.assertTrue(until(lambda: server.loudest() >= self.AUDIBLE, 1),
                        "the second reminder was not heard")
        self.assertEqual(self.end(desktop, program, main), "")

    def test_heard_until_heeded(self):
        """Long enough to be noticed by a user who is not looking, and over once the user has
        turned to the reminder or dismissed it, however much of the sound is left."""
        # A click, which may or may not hand it the keyboard before it lands; a click on its
        # text, which leaves it up, with the window manager's handing it the keyboard first; a
        # press through the accessibility bus, which never does; the keyboard alone.
        for heed in ("a click on its button", "a click on its text", "its button pressed",
                     "the keyboard given to it"):
            with self.subTest(heed):
                server = self.sound_server()
                desktop, program, main, reminder = self.remind({"PULSE_SERVER": server.address})
                self.assertTrue(until(lambda: server.audible(self.HEARD) >= 0.5, 5),
                                f"heard for {server.audible(self.HEARD):.2f} s only")
                if heed == "a click on its button":
                    WhenTheScreensChange.dismiss_by_click(self, desktop, program, reminder)
                elif heed == "a click on its text":
                    click_on(desktop, program, reminder, BUS.role.label)
                    # Turned to, as the sound is over: no longer marked, and the keyboard is
                    # where the click put it.
                    self.assertTrue(until(lambda: not desktop.marked(reminder), 2),
                                    "still marked after a click on it")
                    self.assertTrue(settles(lambda: desktop.keyboard() == "休息提醒", 1),
                                    f"the keyboard is with {desktop.keyboard()!r}")
                elif heed == "its button pressed":
                    dismiss(program)
                    self.assertTrue(until(lambda: not desktop.shown(reminder), 5))
                else:
                    # After the first seconds, in which the keyboard given to it is the
                    # window manager's doing, and given back.
                    time.sleep(2)
                    desktop.focus(reminder)
                server.record()
                self.assertFalse(until(lambda: server.loudest() >= self.AUDIBLE, 2),
                                 f"still heard after {heed}")
                self.end(desktop, program, main)
                self.doCleanups()

    def test_the_message_sound_where_no_theme_has_an_alarm_clock(self):
        themes = tempfile.TemporaryDirectory()
        self.addCleanup(themes.cleanup)
        theme = pathlib.Path(themes.name, "sounds", "freedesktop")
        (theme / "stereo").mkdir(parents=True)
        installed = pathlib.Path("/usr/share/sounds/freedesktop")
        for name in ("index.theme", "stereo/dialog-information.oga"):
            (theme / name).write_bytes((installed / name).read_bytes())
        server = self.sound_server()
        desktop, program, main, _ = self.remind({"PULSE_SERVER": server.address,
                                                 "XDG_DATA_DIRS": themes.name})
        self.assertTrue(until(lambda: server.loudest() >= self.AUDIBLE, 1),
                        "silent where no theme has an alarm clock's sound")
        self.assertEqual(self.end(desktop, program, main), "")

    def test_silent_where_the_desktop_says_no_event_sounds(self):
        server = self.sound_server()
        desktop, program, main, _ = self.remind(
            {"PULSE_SERVER": server.address},
            {"Net/EnableEventSounds": 0, "Net/SoundThemeName": "freedesktop"})
        self.assertFalse(until(lambda: server.loudest() >= self.AUDIBLE, 3),
                         "heard though the desktop has event sounds off")
        self.end(desktop, program, main)

    def test_without_a_sound_server(self):
        """The reminder as ever: up, in front, drawn, and not a word on standard error."""
        runtime = tempfile.mkdtemp()
        self.addCleanup(os.rmdir, runtime)
        desktop, program, main, reminder = self.remind(
            {"PULSE_SERVER": f"unix:{runtime}/pulse/native"})
        self.assertTrue(until(lambda: desktop.on_top("休息提醒", "work"), 5))
        self.assertTrue(seen_over_work(desktop, reminder))
        self.assertEqual(self.end(desktop, program, main), "")


class ByKeyboardAlone(unittest.TestCase):
    """The window and its reminders used with the keyboard only, under a window manager."""

    def key(self, *keys):
        self.desktop.x11.xdotool("key", "--delay", "50", *keys)

    def test_keyboard(self):
        self.desktop = desktop = DESKTOPS["openbox"]()
        self.addCleanup(desktop.close)
        # Started with the interval of 0, so that a break brings a reminder at once.
        program = Program(EXECUTABLE, desktop, BUS, config=b"0")
        self.addCleanup(program.close)
        main = desktop.x11.wait_for_window("Ostrevi")
        self.assertTrue(until(lambda: desktop.keyboard() == "Ostrevi"))
        app = BUS.application(program)
        frame = BUS.wait_for(app, BUS.role.frame, "Ostrevi")

        # Return in the field applies it, and saves it as typed; the keyboard starts there.
        self.key("ctrl+a")
        desktop.x11.xdotool("type", "00")
        self.key("Return")
        self.assertTrue(until(lambda: program.config() == b"00"))
        BUS.wait_for(frame, BUS.role.label, "已开启")

        # Return on 开始工作 presses it, and with the interval of 0 the reminder comes at once,
        # leaving the keyboard where it was.
        self.key("Tab", "Return")
        reminder = desktop.x11.wait_for_window("休息提醒")
        self.assertEqual(desktop.keyboard(), "Ostrevi")

        # A key in the main window brings it forward with the keyboard, and changes nothing.
        self.key("7")
        self.assertTrue(until(lambda: desktop.keyboard() == "休息提醒"))
        self.assertIn("00", [BUS.text(field) for field in BUS.find(frame, BUS.role.text)])
        # Once the keyboard has been quiet for a second, Return dismisses it.
        time.sleep(1.2)
        self.key("Return")
        self.assertTrue(until(lambda: not desktop.shown(reminder)))

        # Return on 起来走走 takes a break, which with the interval of 0 brings the next one.
        self.assertTrue(until(lambda: desktop.keyboard() == "Ostrevi"))
        self.key("Tab", "Return")
        reminder = desktop.x11.wait_for_window("休息提醒")
        # Minimised anyway, it comes back and stays; minimising the main window leaves it be.
        desktop.minimise(reminder)
        time.sleep(0.5)
        self.assertTrue(until(lambda: desktop.shown(reminder), 5))
        self.assertFalse(until(lambda: not desktop.shown(reminder), 1))
        desktop.minimise(main)
        self.assertTrue(until(lambda: not desktop.shown(main)))
        self.assertTrue(desktop.shown(reminder))

        # Back in the main window, from the task bar: Escape on it dismisses it too.
        desktop.focus(main)
        self.key("7")
        self.assertTrue(until(lambda: desktop.keyboard() == "休息提醒"))
        time.sleep(1.2)
        self.key("Escape")
        self.assertTrue(until(lambda: not desktop.shown(reminder)))
        desktop.x11.close_window(main)
        self.assertEqual(program.wait(10), 0)


class HeardByAScreenReader(unittest.TestCase):
    """With Orca running and the keyboard in another program, the reminder is spoken as it
    appears: its title and its text; on one monitor, and on the other of two."""

    def check(self, desktop, work_on):
        """work_on(desktop): the terminal the user works in, placed."""
        self.addCleanup(desktop.close)
        reader = ScreenReader(desktop, BUS)
        self.addCleanup(reader.stop)
        work = work_on(desktop)
        program = Program(EXECUTABLE, desktop, BUS, config=b"0")
        self.addCleanup(program.close)
        # Mapped first, as in the other cases: the window manager gives a new window the keyboard
        # as it maps it, and on two cores the keyboard was once seen there, not in the terminal.
        desktop.x11.wait_for_window("Ostrevi")
        BUS.wait_for(BUS.application(program), BUS.role.frame, "Ostrevi")
        desktop.focus(work)

        press(program, "开启提醒")
        pressed = seconds_since_midnight(time.time())
        press(program, "开始工作")
        reminder = desktop.x11.wait_for_window("休息提醒")
        self.assertEqual(desktop.keyboard(), "work")
        time.sleep(3)
        said = [text for moment, text in reader.stop() if pressed <= moment <= pressed + 3]
        # Orca 43 says the title and the text apart, Orca 48 in one breath.
        self.assertTrue(any("你已经工作了0分钟啦，快起来走走吧~~" in text for text in said), said)
        self.assertTrue(any("休息提醒" in text for text in said), said)

        # Its button is there to be found and pressed, named.
        alert = BUS.wait_for(BUS.application(program), BUS.role.notification, "休息提醒")
        (button,) = BUS.find(alert, BUS.role.button)
        self.assertTrue(button.get_name().startswith("确定"), button.get_name())
        return reminder

    def test_orca_speaks_the_reminder(self):
        def work_on(desktop):
            _, work = desktop.terminal("work", WORK)
            desktop.x11.request_state(work, "remove", "_NET_WM_STATE_FULLSCREEN")
            return work
        self.check(DESKTOPS["openbox"](), work_on)

    def test_beside_the_users_own_screen_reader(self):
        """A screen reader the user runs goes on as it was, and the test's own still speaks:
        Orca starts only where no process of its name runs as the same user."""
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        theirs = os.path.join(folder.name, "orca")
        subprocess.run(["cp", "/bin/sleep", theirs], check=True)
        users = subprocess.Popen([theirs, "600"])
        self.addCleanup(users.wait)
        self.addCleanup(users.kill)

        def work_on(desktop):
            _, work = desktop.terminal("work", WORK)
            desktop.x11.request_state(work, "remove", "_NET_WM_STATE_FULLSCREEN")
            return work
        self.check(DESKTOPS["openbox"](), work_on)
        self.assertIsNone(users.poll(), "the user's own screen reader was ended")

    def test_on_the_other_monitor(self):
        monitors = []

        def work_on(desktop):
            # The main window opens on the primary monitor, the left one: work on the right.
            left, right = desktop.monitors()
            desktop.make_primary(left[0])
            monitors.append(right)
            return desktop.terminal_on("work", WORK, right)[1]
        desktop = TWO_MONITORS["mutter on Wayland"]()
        reminder = self.check(desktop, work_on)
        _, _, x, _, width, _ = monitors[0]
        rx, _ = desktop.x11.origin(reminder)
        self.assertTrue(x <= rx < x + width, f"the reminder at x = {rx}, not on {monitors[0]}")


class OnePerIntervalFile(unittest.TestCase):
    """A second start that would keep the same config.txt gives way to the running one."""

    def setUp(self):
        self.desktop = DESKTOPS["openbox"]()
        self.addCleanup(self.desktop.close)

    def windows(self):
        return self.desktop.x11.windows_titled("Ostrevi")

    def start(self, folder=None, **how):
        program = Program(EXECUTABLE, self.desktop, folder=folder, **how)
        self.addCleanup(program.close)
        return program

    def first(self, folder=None, **how):
        program = self.start(folder, **how)
        self.desktop.x11.wait_for_window("Ostrevi")
        # At work in another program, with the running Ostrevi behind it.
        _, work = self.desktop.terminal("work", WORK)
        self.desktop.x11.request_state(work, "remove", "_NET_WM_STATE_FULLSCREEN")
        return program

    def assert_gives_way(self, second, first):
        self.assertEqual(second.wait(10), 0)
        self.assertEqual(len(self.windows()), 1)
        self.assertTrue(until(lambda: self.desktop.keyboard() == "Ostrevi"),
                        "the running one did not come forward")
        self.assertIsNone(first.process.poll())

    def test_same_folder(self):
        folder = tempfile.mkdtemp()
        first = self.first(folder)
        self.assert_gives_way(self.start(folder), first)

    def test_the_menus_own_folder(self):
        home = tempfile.mkdtemp()
        how = {"args": ["--xdg-config"], "env": {"HOME": home, "XDG_CONFIG_HOME": ""}}
        first = self.first(**how)
        self.assert_gives_way(self.start(**how), first)

    def test_another_folder(self):
        self.first()
        self.start()
        self.assertTrue(until(lambda: len(self.windows()) == 2))

    def test_after_the_first_was_killed(self):
        folder = tempfile.mkdtemp()
        first = self.start(folder)
        self.desktop.x11.wait_for_window("Ostrevi")
        first.process.send_signal(signal.SIGKILL)
        first.process.wait()
        second = self.start(folder)
        self.assertTrue(until(lambda: len(self.windows()) == 1))
        self.assertIsNone(second.process.poll())


if __name__ == "__main__":
    # Where a desktop hangs, the stack of every thread, before the test's time is up.
    faulthandler.dump_traceback_later(840)
    unittest.main(verbosity=2)
