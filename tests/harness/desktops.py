# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
"""The desktops a reminder has to reach, each run headless: X11 window managers on an Xvfb, and
Wayland compositors with the Xwayland server they start. Each one answers in its own terms
which window it keeps on top of which, which one has the keyboard, and what the screen shows."""

import functools
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from PIL import Image

from harness.sessions import XDisplay, XServer
from harness.waiting import settles, until

WIDTH, HEIGHT = 1024, 768


def program(name):
    """The text of one of the programs the desktops run beside the one under test. Run from a
    copy or with -c, not from where it lies: a desktop running as another user (sway as
    nobody) may not read the folders of a checkout."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "programs", name)) as file:
        return file.read()


class Picture:
    """A screenshot: width × height pixels, read as (red, green, blue)."""

    def __init__(self, width, height, data, stride, offsets):
        self.width, self.height = width, height
        self.data, self.stride, self.offsets = data, stride, offsets
        self.step = len(offsets) if len(offsets) > 3 else 3

    def pixel(self, x, y):
        at = y * self.stride + x * self.step
        return tuple(self.data[at + offset] for offset in self.offsets[:3])


def stop(processes):
    """Ends the processes, the last started first: asked to, then killed after 10 s."""
    for process in reversed(processes):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def private_runtime(owner=None):
    """A session's runtime folder, only its user let in; its maker removes it."""
    folder = tempfile.mkdtemp()
    os.chmod(folder, 0o700)
    if owner is not None:
        os.chown(folder, owner, owner)
    return folder


@functools.cache
def mutter_knows(option):
    """Whether this release's mutter takes a command-line option: mutter 50 dropped its X11
    mode (--x11) and the X11 session management it could be kept out of (--sm-disable)."""
    listed = subprocess.run(["mutter", "--help"], capture_output=True, text=True,
                            timeout=20).stdout
    return re.search(rf"^\s*{re.escape(option)}(?![\w-])", listed, re.MULTILINE) is not None


def xterm(title, background, *command):
    """An xterm's command line: titled as asked and kept so, whatever the user's shell start-up
    files would set its title to (Debian's default .bashrc sets user@host)."""
    return ["xterm", "-xrm", "XTerm*allowTitleOps: false", "-bg", background, "-T", title,
            *command]


class Desktop:
    """What every desktop has: an X display for X11 programs, the environment a program finds
    there, and the terminal the user works in."""

    name = ""
    can_minimise = True
    # Whether an X11 program may make a monitor primary (xrandr --primary), and whether a
    # window opens where its program places it.
    primary_settable = True
    honours_placement = True
    # Whether it hands every new window the keyboard, one over a fullscreen one aside.
    focuses_new_windows = False
    # Whether keyboard() can name a native Wayland window, where X11 names none.
    names_wayland_windows = True
    # Whether screenshot() can tell what the screen shows.
    takes_screenshots = True
    # Whether a program may hand one of its windows the keyboard once the user has turned to it.
    activates_on_request = True

    def __init__(self):
        self.x11 = None
        self.environment = {}
        # Its own runtime folders, which go with it and with no other desktop.
        self.runtimes = []
        self.processes = []

    def private_runtime(self, owner=None):
        """A runtime folder of this desktop's, removed as it closes."""
        folder = private_runtime(owner)
        self.runtimes.append(folder)
        return folder

    def start(self, command, env=None, **popen):
        environment = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
        environment.update(self.environment, **(env or {}))
        process = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, **popen)
        self.processes.append(process)
        return process

    def terminal(self, title, background):
        """An xterm the user works in, fullscreen and holding the keyboard."""
        process = self.start(xterm(title, background))
        window = self.x11.wait_for_window(title)
        self.x11.request_state(window, "add", "_NET_WM_STATE_FULLSCREEN")
        assert until(lambda: "_NET_WM_STATE_FULLSCREEN" in self.x11.states(window)), \
            f"{self.name} did not make the terminal fullscreen"
        self.focus(window)
        return process, window

    def focus(self, window):
        # Asked again each second: GNOME Shell 48 was seen to let the focus go back to a window
        # that had just appeared.
        title = self.x11.title(window)

        def given():
            self.x11.xdotool("windowactivate", window.id)
            return until(lambda: self.keyboard() == title, 1)
        assert until(given, 10), f"{self.name} did not give {title!r} the keyboard"

    def minimise(self, window):
        self.x11.xdotool("windowminimize", window.id)

    def fullscreen(self, window, on):
        """Makes the window fullscreen, or no longer, as its program would ask."""
        self.x11.request_state(window, "add" if on else "remove", "_NET_WM_STATE_FULLSCREEN")

    def over_a_wayland_window(self, upper, lower):
        """Whether, in the compositor's own view, the X11 window titled upper is stacked over the
        native Wayland window titled lower; None where it does not tell."""
        return None

    def wayland_window(self, title, background, state="fullscreen"):
        """A native Wayland window the user works in, fullscreen or maximised (state), and
        holding the keyboard: a GTK one, as a browser or a video player would be."""
        process = self.start(["/usr/bin/python3", "-c", program("wayland_window.py"),
                              title, background, state],
                             env={"GDK_BACKEND": "wayland"})
        expected = title if self.names_wayland_windows else None
        assert until(lambda: self.keyboard() == expected, 20), \
            f"{self.name} did not give the Wayland window {title!r} the keyboard"
        return process

    def terminal_on(self, title, background, monitor):
        """An xterm the user works in on a monitor of monitors(), as if dragged there."""
        process = self.start(xterm(title, background))
        window = self.x11.wait_for_window(title)
        _, _, x, y, width, _ = monitor

        # Asked again until it is there: a window manager may place a new window after the
        # first request.
        def there():
            if x <= self.x11.origin(window)[0] < x + width:
                return True
            self.x11.request_move(window, x + 100, y + 100)
            return False
        assert until(there, 5), f"{self.name} did not let {title!r} onto {monitor[0]}"
        return process, window

    def shown(self, window):
        """On screen as far as X11 goes: mapped, and neither minimised nor hidden."""
        try:
            return (window.get_attributes().map_state == 2
                    and "_NET_WM_STATE_HIDDEN" not in self.x11.states(window))
        except Exception:  # gone
            return False

    def marked(self, window):
        """Whether the desktop marks the window as wanting the user (its task bar's highlight):
        here, the window manager's _NET_WM_STATE_DEMANDS_ATTENTION on it."""
        try:
            return "_NET_WM_STATE_DEMANDS_ATTENTION" in self.x11.states(window)
        except Exception:  # gone
            return False

    def screenshot(self):
        """What the screen shows, or None where the desktop offers no way to take it."""
        width, height, data = self.x11.root_image()
        return Picture(width, height, data, width * 4, (2, 1, 0, 3))

    def monitors(self):
        """The monitors as X11 programs see them (RandR's outputs): name, whether primary, and
        x, y, width, height, left to right."""
        # While an output is unplugged, Xwayland was seen to refuse the query a moment.
        for _ in range(10):
            query = subprocess.run(["xrandr", "--query"], env={**os.environ, **self.environment},
                                   capture_output=True, text=True, timeout=20)
            if query.returncode == 0:
                break
            time.sleep(0.2)
        query.check_returncode()
        listed = query.stdout
        found = [(name, bool(primary), int(x), int(y), int(width), int(height))
                 for name, primary, width, height, x, y in re.findall(
                     r"^(\S+) connected (primary )?(\d+)x(\d+)\+(\d+)\+(\d+)", listed, re.M)]
        return sorted(found, key=lambda monitor: monitor[2])

    def primary_takes(self):
        """Whether an X11 program can make another monitor primary and have it stay so (mutter 48
        and kwin keep their own primary monitor Xwayland's); the one that was primary is so
        again after."""
        # GNOME Shell names its primary monitor a moment after its Xwayland is up.
        assert until(lambda: any(m[1] for m in self.monitors()), 10), \
            f"{self.name} made no monitor primary"
        monitors = self.monitors()
        primary = next(m[0] for m in monitors if m[1])
        other = next(m[0] for m in monitors if not m[1])
        subprocess.run(["xrandr", "--output", other, "--primary"],
                       env={**os.environ, **self.environment}, check=True, timeout=20)
        # GNOME Shell was seen to take it a moment and then put its own back.
        took = settles(lambda: any(m[0] == other and m[1] for m in self.monitors()), 2, 2)
        if took:
            self.make_primary(primary)
        return took

    def make_primary(self, name):
        subprocess.run(["xrandr", "--output", name, "--primary"],
                       env={**os.environ, **self.environment}, check=True, timeout=20)
        assert until(lambda: any(m[0] == name and m[1] for m in self.monitors()))

    def close(self):
        # A compositor's Xwayland goes with it: its clients first. An Xvfb goes last.
        own_server = isinstance(self.x11, XServer)
        if self.x11 and not own_server:
            self.x11.close()
        stop(self.processes)
        if own_server:
            self.x11.close()
        while self.runtimes:
            shutil.rmtree(self.runtimes.pop(), ignore_errors=True)


class X11WindowManager(Desktop):
    """A window manager on an Xvfb of its own, as on an X11 desktop session."""

    COMMANDS = {
        "openbox": ["openbox", "--sm-disable"],
        "xfwm4": ["xfwm4", "--compositor=off", "--sm-client-disable"],
        "metacity": ["metacity", "--replace"],
        "mutter": ["mutter", "--x11", "--replace", "--sm-disable"],
        # Its default settings: every new window gets the keyboard (FocusOnMap=1).
        "icewm": ["icewm"],
        # Its default rc.lua, which gives every new window the keyboard too.
        "awesome": ["awesome"],
        # Its default configuration, which answers a window's urgency by giving it the keyboard
        # and the pointer (UrgencyFunc).
        "fvwm": ["fvwm"],
    }

    def __init__(self, name, width=WIDTH, height=HEIGHT):
        if name == "mutter" and not mutter_knows("--x11"):
            raise unittest.SkipTest("this mutter is a Wayland compositor only, with no X11 mode "
                                    "(mutter 50 on)")
        super().__init__()
        self.name = name
        self.x11 = XServer(width, height)
        # A session's own runtime folder, where a program keeps its lock.
        self.environment = {**self.x11.environment, "XDG_RUNTIME_DIR": self.private_runtime()}
        # IceWM, awesome and FVWM with their defaults, none of the user's own.
        own = ({"HOME": self.private_runtime()} if name in ("icewm", "awesome", "fvwm")
               else {})
        self.start(self.COMMANDS[name], env=own)
        root = self.x11.display.screen().root
        assert until(lambda: self.x11.property(root, "_NET_SUPPORTING_WM_CHECK")), \
            f"{name} did not start"

    def split(self):
        """Its screen made two RandR monitors side by side, L and R, as two monitors of one X
        screen are: the left one primary."""
        width = self.x11.geometry(self.x11.display.screen().root)[2] // 2
        self.xrandr("--setmonitor", "L", f"{width}/270x{HEIGHT}/203+0+0", "screen")
        self.xrandr("--setmonitor", "R", f"{width}/270x{HEIGHT}/203+{width}+0", "none")
        return [("L", True, 0, 0, width, HEIGHT), ("R", False, width, 0, width, HEIGHT)]

    def xrandr(self, *args):
        subprocess.run(["xrandr", *args], env={**os.environ, **self.environment}, check=True,
                       timeout=20)

    def stacking(self):
        """The titles of the managed windows, bottom to top."""
        root = self.x11.display.screen().root
        return [self.x11.title(self.x11.display.create_resource_object("window", w))
                for w in self.x11.property(root, "_NET_CLIENT_LIST_STACKING") or []]

    def on_top(self, upper, lower):
        order = self.stacking()
        return upper in order and lower in order and order.index(upper) > order.index(lower)

    def keyboard(self):
        root = self.x11.display.screen().root
        active = self.x11.property(root, "_NET_ACTIVE_WINDOW")
        # mutter 48 names a window of its own while a native Wayland window has the keyboard.
        if not active or active[0] not in (self.x11.property(root, "_NET_CLIENT_LIST") or []):
            return None
        try:
            return self.x11.title(self.x11.display.create_resource_object("window", active[0]))
        except Exception:  # gone since it was named
            return None


class MutterOnWayland(X11WindowManager):
    """GNOME's compositor on Wayland, headless, with the Xwayland it starts: X11 programs are
    managed by its own window manager, which tells them its stacking as any X11 one does. It has
    no way of its own to take a screenshot (GNOME's is gnome-shell's)."""

    name = "mutter on Wayland"
    # Its window manager speaks only X11: while a Wayland window has the keyboard, X11 says
    # that none of its own has.
    names_wayland_windows = False
    takes_screenshots = False

    def __init__(self, monitors=1, stack=False):
        Desktop.__init__(self)
        runtime = self.private_runtime()
        log = os.path.join(runtime, "mutter.log")
        self.environment = {"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": "wayland-ostrevi",
                            "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "GNOME"}
        environment = {k: v for k, v in os.environ.items()
                       if not k.startswith("QT_") and k != "DISPLAY"}
        environment.update(self.environment)
        if stack:
            # Its stack, bottom to top, in its log: its own view of what is over what. It
            # logs much else with it, which slows it down: only when asked.
            environment.update(MUTTER_DEBUG="stack", MUTTER_VERBOSE="1")
        self.log = log if stack else None
        with open(log, "w") as output:
            self.processes.append(subprocess.Popen(
                ["mutter", "--headless", "--wayland", "--wayland-display=wayland-ostrevi",
                 *[f"--virtual-monitor={WIDTH}x{HEIGHT}"] * monitors,
                 *(["--sm-disable"] if mutter_knows("--sm-disable") else [])],
                env=environment, stdout=output, stderr=subprocess.STDOUT))
        self.join_xwayland(log, runtime)

    def join_xwayland(self, log, runtime, timeout=10):
        """Connects to the Xwayland it starts, once its window manager runs there."""
        def display():
            with open(log, errors="replace") as file:
                found = re.search(r"Using public X11 display (:\d+)", file.read())
            return found and found.group(1)
        assert until(display, timeout), f"{self.name} did not start its Xwayland"
        (authority,) = glob.glob(os.path.join(runtime, ".mutter-Xwaylandauth.*"))
        self.environment.update(DISPLAY=display(), XAUTHORITY=authority)
        os.environ["XAUTHORITY"] = authority  # for this process's own X client
        self.x11 = XDisplay(display())
        self.x11.environment = dict(self.environment)
        root = self.x11.display.screen().root
        assert until(lambda: self.x11.property(root, "_NET_SUPPORTING_WM_CHECK")), \
            f"{self.name} does not manage X11 windows"
        if len(self.monitors()) > 1:
            self.primary_settable = self.primary_takes()

    def screenshot(self):
        return None

    def over_a_wayland_window(self, upper, lower):
        # Its latest stack, as "layer:index - window": an X11 window by its id, a Wayland one
        # as W and a number. The only Wayland window in the tests is the one in use.
        if self.log is None:
            return None
        with open(self.log, errors="replace") as file:
            stacks = file.read().split("STACK: Bottom to top:")
        if len(stacks) < 2:
            return False
        entries = re.findall(r"STACK:\s+\d+:\d+ - (\S+)", stacks[-1].split("Restacking")[0])
        windows = self.x11.windows_titled(upper)
        ours = [i for i, entry in enumerate(entries) for w in windows if entry == hex(w.id)]
        wayland = [i for i, entry in enumerate(entries) if re.fullmatch(r"W\d+", entry)]
        return bool(ours and wayland) and max(ours) > max(wayland)

    def close(self):
        Desktop.close(self)
        os.environ.pop("XAUTHORITY", None)


def read_png(path):
    """A PNG, as a Picture of its red, green and blue."""
    with Image.open(path) as image:
        rgb = image.convert("RGB")
    return Picture(rgb.width, rgb.height, rgb.tobytes(), rgb.width * 3, (0, 1, 2))


def cgroup_hierarchy():
    """Where the cgroup2 hierarchy is mounted, or None."""
    with open("/proc/self/mounts") as mounts:
        for line in mounts:
            _, point, kind = line.split()[:3]
            if kind == "cgroup2":
                return point
    return None


class GnomeShell(MutterOnWayland):
    """GNOME Shell itself, headless, with its Xwayland, as a GNOME session runs it: a unit of
    the user's service manager, with a system bus and a session bus. A container runs neither
    systemd nor logind: in a mount namespace of its own it gets a system bus of its own, and no
    systemd seats to be seen, so that it does without logind; a cgroup named as a user unit's
    and a stand-in for the user manager (programs/user_manager.py) make it the unit it is in a
    session.
    Without them it starts IBus itself, forking from a process with many threads and running
    script in the child, which at times hangs the child before it runs anything and the shell
    with it. Its screenshots come from org.gnome.Shell.Screenshot, which answers only callers
    that own one of a few names: org.gnome.Screenshot up to GNOME Shell 48, and the settings
    daemon's media keys, GNOME Shell 50's too."""

    name = "GNOME Shell"
    takes_screenshots = True

    def __init__(self, monitors=1, stack=False):
        if os.geteuid() != 0:
            raise unittest.SkipTest("GNOME Shell needs root here, for a cgroup named as its "
                                    "unit's and a system bus in a mount namespace of its own")
        Desktop.__init__(self)
        runtime = self.private_runtime()
        log = os.path.join(runtime, "gnome-shell.log")
        self.bus_address = f"unix:path={runtime}/bus"
        hierarchy = cgroup_hierarchy()
        assert hierarchy, "GNOME Shell needs a cgroup of its own, and there is no cgroup2"
        uid = os.getuid()
        self.unit = os.path.join(hierarchy, f"user.slice/user-{uid}.slice/user@{uid}.service",
                                 f"session.slice/org.gnome.Shell-{os.path.basename(runtime)}"
                                 ".service")
        os.makedirs(self.unit)
        self.environment = {"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": "wayland-ostrevi",
                            "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "GNOME"}
        environment = {k: v for k, v in os.environ.items()
                       if not k.startswith("QT_") and k != "DISPLAY"}
        environment.update(self.environment, DBUS_SESSION_BUS_ADDRESS=self.bus_address)
        if stack:
            environment.update(MUTTER_DEBUG="stack", MUTTER_VERBOSE="1")
        self.log = log if stack else None
        manager = os.path.join(runtime, "user-manager.py")
        with open(manager, "w") as file:
            file.write(program("user_manager.py"))
        # Everything it starts, the buses' daemons included, is in its unit's cgroup, and goes
        # with it. Each bus and the user manager are waited for until they take calls.
        script = f"""
            echo $$ > {self.unit}/cgroup.procs || exit 1
            [ -d /run/systemd ] && mount -t tmpfs none /run/systemd
            mkdir -p /run/dbus && mount -t tmpfs none /run/dbus || exit 1
            dbus-daemon --system --nofork --print-address=3 3>{runtime}/system &
            dbus-daemon --session --nofork --address={self.bus_address} \\
                --print-address=3 3>{runtime}/session &
            until [ -s {runtime}/system ] && [ -s {runtime}/session ]; do sleep 0.05; done
            /usr/bin/python3 {manager} {self.bus_address} {runtime}/manager &
            until [ -s {runtime}/manager ]; do sleep 0.05; done
            exec gnome-shell --headless --wayland --wayland-display=wayland-ostrevi \\
                {" ".join([f"--virtual-monitor {WIDTH}x{HEIGHT}"] * monitors)}
            """
        with open(log, "w") as output:
            self.processes.append(subprocess.Popen(
                ["unshare", "--mount", "--propagation", "private", "sh", "-c", script],
                env=environment, stdout=output, stderr=subprocess.STDOUT))
        self.shell = None
        try:
            self.join_xwayland(log, runtime, 30)
            # It starts in the overview, where no window is shown as it is at work and none
            # takes the keyboard as it appears. Asked to leave while it is still coming in,
            # GNOME Shell 48 was seen to stay there, so it is asked until it has left for good.
            assert settles(self.out_of_the_overview, 30), "GNOME Shell did not leave its overview"
        except BaseException:
            self.close()
            raise

    def out_of_the_overview(self):
        """Whether GNOME Shell shows the windows rather than its overview; where not, it is
        asked to."""
        shell = ("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties")
        active = self.call(*shell, "Get", ("(ss)", ("org.gnome.Shell", "OverviewActive")))
        if active is None or active[0]:
            self.call(*shell, "Set", ("(ssv)", ("org.gnome.Shell", "OverviewActive",
                                                ("b", False))))
            return False
        return True

    def call(self, name, path, interface, method, arguments):
        """A call to GNOME Shell on its session bus; None when it fails."""
        import gi
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib
        if self.shell is None:
            self.shell = Gio.DBusConnection.new_for_address_sync(
                self.bus_address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
            for name in ("org.gnome.Screenshot", "org.gnome.SettingsDaemon.MediaKeys"):
                self.shell.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "RequestName",
                                     GLib.Variant("(su)", (name, 4)), None,
                                     Gio.DBusCallFlags.NONE, 10000, None)
        signature, values = arguments
        if signature == "(ssv)":
            values = (values[0], values[1], GLib.Variant(*values[2]))
        try:
            return self.shell.call_sync(name, path, interface, method,
                                        GLib.Variant(signature, values), None,
                                        Gio.DBusCallFlags.NONE, 10000, None).unpack()
        except GLib.Error:
            return None

    def screenshot(self):
        path = os.path.join(self.environment["XDG_RUNTIME_DIR"], "screenshot.png")
        done = self.call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                         "org.gnome.Shell.Screenshot", "Screenshot",
                         ("(bbs)", (False, False, path)))
        assert done and done[0], "GNOME Shell took no screenshot"
        return read_png(path)

    def close(self):
        if self.shell is not None:
            self.shell.close_sync(None)
        try:
            MutterOnWayland.close(self)
        finally:
            # What is left in its unit once it has ended: its buses, and what they started.
            procs = os.path.join(self.unit, "cgroup.procs")

            def left():
                with open(procs) as file:
                    pids = [int(pid) for pid in file.read().split()]
                for pid in pids:
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                return pids
            until(lambda: not left(), 10)
            os.rmdir(self.unit)


# KWin's windows and the one with the keyboard, as every script asks for them.
KWIN_WINDOWS = program("kwin_windows.js")


class KWin(Desktop):
    """KDE Plasma's compositor, headless, with its Xwayland. Its own view comes from KWin
    scripts run over D-Bus, its screenshots from its ScreenShot2 interface."""

    name = "kwin"
    # It sets Xwayland's primary output to its own, over any other.
    primary_settable = False

    def __init__(self, monitors=1):
        super().__init__()
        self.width = WIDTH * monitors
        runtime = self.private_runtime()
        # Debian's binary has a file capability a container may not grant, and KWin's own
        # Qt platform loads only in a program of that name: a plain copy, named alike.
        binary = os.path.join(runtime, "bin", "kwin_wayland")
        os.makedirs(os.path.dirname(binary))
        shutil.copy("/usr/bin/kwin_wayland", binary)
        ready = os.path.join(runtime, "ready")
        script = os.path.join(runtime, "ready.sh")
        with open(script, "w") as file:
            file.write(f'#!/bin/sh\necho "$DISPLAY" > {ready}\n')
        os.chmod(script, 0o755)
        self.log = os.path.join(runtime, "kwin.log")
        self.runtime = runtime
        self.environment = {"XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": "wayland-ostrevi",
                            "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "KDE"}
        environment = {k: v for k, v in os.environ.items()
                       if not k.startswith("QT_") and k != "DISPLAY"}
        # Settings of its own, none of the user's. KWin 6.7 hands the keys and clicks X11
        # programs make up (xdotool's, here the user's) to the compositor only once the user
        # has said yes in a prompt of its own, which a headless session cannot show: said so
        # once and for all, as its settings let a user say.
        config = os.path.join(runtime, "config")
        os.makedirs(config)
        with open(os.path.join(config, "kwinrc"), "w") as file:
            file.write("[Xwayland]\nXwaylandEisNoPrompt=true\n")
        environment.update(self.environment, KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1",
                           QT_LOGGING_RULES="kwin_scripting=true", XDG_CONFIG_HOME=config)
        with open(self.log, "w") as output:
            self.processes.append(subprocess.Popen(
                [binary, "--virtual", "--xwayland", "--socket", "wayland-ostrevi",
                 "--width", str(WIDTH), "--height", str(HEIGHT),
                 "--output-count", str(monitors), "--no-lockscreen",
                 "--no-global-shortcuts", "--no-kactivities", script],
                env=environment, stdout=output, stderr=subprocess.STDOUT))
        assert until(lambda: os.path.exists(ready), 30), "kwin did not start its Xwayland"
        time.sleep(0.2)
        with open(ready) as file:
            self.environment["DISPLAY"] = file.read().strip()
        self.x11 = XDisplay(self.environment["DISPLAY"])
        self.x11.environment = dict(self.environment)
        self.scripts = 0
        # Its screenshots are OpenGL's, and KWin 6 composites with OpenGL only on a GPU's
        # render node: with none, as here, it paints with QPainter and takes no screenshots,
        # and what it stacks over what, read through its scripts, is all there is to see.
        # KWin 6.3 then offers no screenshot interface; KWin 6.7 offers one that cancels
        # every capture.
        introspection = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", "/org/kde/KWin",
             "org.freedesktop.DBus.Introspectable.Introspect"],
            capture_output=True, text=True, check=True).stdout
        self.takes_screenshots = ('<node name="ScreenShot2"/>' in introspection
                                  and self.capture() is not None)

    def script(self, body):
        """The lines a KWin script prints, run in KWin."""
        self.scripts += 1
        mark = f"OSTREVI{self.scripts}|"
        path = os.path.join(self.runtime, f"probe{self.scripts}.js")
        with open(path, "w") as file:
            file.write(f"function say(text) {{ print({mark!r} + text); }}\n{KWIN_WINDOWS}{body}\n")

        def kwin(method, *args):
            subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin",
                            "/Scripting", f"org.kde.kwin.Scripting.{method}", *args],
                           check=True, capture_output=True)
        kwin("loadScript", f"string:{path}", f"string:probe{self.scripts}")
        kwin("start")

        def said():
            with open(self.log, errors="replace") as file:
                return [line.split(mark, 1)[1].rstrip("\n") for line in file if mark in line]
        until(lambda: any(line == "end" for line in said()), 5)
        kwin("unloadScript", f"string:probe{self.scripts}")
        return [line for line in said() if line != "end"]

    def stacking(self):
        return self.script("for (const c of windows().sort("
                           "(a, b) => a.stackingOrder - b.stackingOrder)) say(c.caption);"
                           " say('end');")

    def on_top(self, upper, lower):
        order = self.stacking()
        return upper in order and lower in order and order.index(upper) > order.index(lower)

    def over_a_wayland_window(self, upper, lower):
        return self.on_top(upper, lower)

    def marked(self, window):
        try:
            title = self.x11.title(window)
        except Exception:  # gone
            return False
        said = self.script(f"for (const c of windows()) if (c.caption == {title!r})"
                           " say(c.demandsAttention); say('end');")
        return said == ["true"]

    def keyboard(self):
        said = self.script("say(active() ? active().caption : '');"
                           " say('end');")
        return said[0] if said else None

    def screenshot(self):
        # Here, headless, its first capture since an X11 window drew anew can show that window
        # black, and the one right after shows what it drew, with nothing drawn in between:
        # the second is the one read.
        self.capture()
        return self.capture()

    def capture(self):
        """What the screen shows, or None where KWin cancels the capture."""
        import gi
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        read_end, write_end = os.pipe()
        descriptors = Gio.UnixFDList.new_from_array([write_end])
        try:
            reply, _ = bus.call_with_unix_fd_list_sync(
                "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
                "CaptureArea", GLib.Variant("(iiuua{sv}h)", (0, 0, self.width, HEIGHT, {}, 0)),
                GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, -1, descriptors, None)
        except GLib.Error as error:
            if "ScreenShot2.Error.Cancelled" not in error.message:
                raise
            reply = None
        finally:
            descriptors.steal_fds()
            os.close(write_end)
        with os.fdopen(read_end, "rb") as pipe:
            data = pipe.read()
        if reply is None:
            return None
        (info,) = reply.unpack()
        # A QImage in one of its 32-bit formats: blue, green, red, alpha on this machine.
        return Picture(info["width"], info["height"], data, info["stride"], (2, 1, 0, 3))


class Sway(Desktop):
    """sway, headless, with its Xwayland. It will not run as root, so under root it runs as
    nobody and lets root's X11 programs in; anyone else runs it as themself. It has no
    minimising. Its tree says what it shows: a window that a
    fullscreen one covers is not visible there."""

    name = "sway"
    can_minimise = False
    # A new window opens on the output that has the focus, whatever its program asks, and
    # takes the keyboard.
    honours_placement = False
    focuses_new_windows = True
    # focus_on_window_activation urgent, its default: a program's asking marks the window.
    activates_on_request = False
    # Whom it runs as, when that is not the one running the tests.
    USER = 65534 if os.geteuid() == 0 else None

    def __init__(self, extra_config="", monitors=1, inside=None):
        """inside: the Wayland socket of another compositor, in which each of its outputs is a
        window, rather than headless ones."""
        super().__init__()
        runtime = self.private_runtime(self.USER)
        ready = os.path.join(runtime, "display")
        config = os.path.join(runtime, "config")
        if inside:
            outputs = "".join(f"output WL-{i + 1} position {i * WIDTH} 0\n"
                              for i in range(monitors))
        else:
            outputs = "".join(f"output HEADLESS-{i + 1} resolution {WIDTH}x{HEIGHT} position "
                              f"{i * WIDTH} 0\n" for i in range(monitors))
        let_root_in = "xhost +si:localuser:root >/dev/null; " if self.USER else ""
        with open(config, "w") as file:
            file.write(f"{outputs}xwayland force\n"
                       f"exec sh -c '{let_root_in}echo \"$DISPLAY\" > {ready}'\n{extra_config}")
        environment = {"PATH": os.environ["PATH"], "HOME": runtime, "XDG_RUNTIME_DIR": runtime,
                       "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        if inside:
            environment.update(WLR_BACKENDS="wayland", WLR_WL_OUTPUTS=str(monitors),
                               WAYLAND_DISPLAY=inside)
        else:
            environment.update(WLR_BACKENDS="headless", WLR_HEADLESS_OUTPUTS=str(monitors))
        as_user = (["setpriv", f"--reuid={self.USER}", f"--regid={self.USER}", "--clear-groups"]
                   if self.USER else [])
        self.processes.append(subprocess.Popen(
            [*as_user, "sway", "-c", config], env=environment, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL))
        assert until(lambda: os.path.exists(ready), 30), "sway did not start its Xwayland"
        time.sleep(0.2)
        with open(ready) as file:
            display = file.read().strip()
        (self.socket,) = glob.glob(os.path.join(runtime, "sway-ipc.*.sock"))
        (wayland,) = [os.path.basename(p) for p in glob.glob(os.path.join(runtime, "wayland-*"))
                      if not p.endswith(".lock")]
        # The tests' programs get a runtime folder of their own user's, as a session's are
        # their user's; the compositor is named by the path of its socket.
        self.wayland = os.path.join(runtime, wayland)
        self.environment = {"DISPLAY": display, "XDG_RUNTIME_DIR": self.private_runtime(),
                            "WAYLAND_DISPLAY": self.wayland,
                            "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "sway"}
        self.x11 = XDisplay(display)
        self.x11.environment = dict(self.environment)

    def swaymsg(self, *args):
        done = subprocess.run(["swaymsg", "-s", self.socket, *args], capture_output=True,
                              text=True)
        assert done.returncode == 0, f"swaymsg {' '.join(args)}: {done.stdout}{done.stderr}"
        return done.stdout

    def nodes(self):
        def walk(node):
            yield node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                yield from walk(child)
        return list(walk(json.loads(self.swaymsg("-t", "get_tree"))))

    def node(self, title):
        return next((n for n in self.nodes() if n.get("name") == title and n.get("pid")), None)

    def on_top(self, upper, lower):
        above, below = self.node(upper), self.node(lower)
        return bool(above and below and above["visible"]
                    and (below["fullscreen_mode"] or below["visible"]))

    def marked(self, window):
        try:
            node = self.node(self.x11.title(window))
        except Exception:  # gone
            return False
        return bool(node and node.get("urgent"))

    def keyboard(self):
        focused = next((n for n in self.nodes() if n.get("focused")), None)
        return focused and focused.get("name")

    def view(self, window):
        """The window's title, once sway has the window for a command to name: Xwayland's
        window manager writes its WM_STATE, and the _NET_WM_STATE its program asks for, as X11
        maps it, a moment before sway has it."""
        title = self.x11.title(window)
        assert until(lambda: self.node(title)), \
            f"sway has no window titled {title!r}: {[n.get('name') for n in self.nodes()]}"
        return title

    def focus(self, window):
        title = self.view(window)
        self.swaymsg(f"[title=\"^{title}$\"] focus")
        assert until(lambda: self.keyboard() == title)

    def output(self, monitor):
        """sway's name for a monitor of monitors(), which X11 names otherwise."""
        (name,) = [o["name"] for o in json.loads(self.swaymsg("-t", "get_outputs"))
                   if o["rect"]["x"] == monitor[2]]
        return name

    def terminal_on(self, title, background, monitor):
        # A new window tiles on the output that has the focus; moved from one output to another
        # later, sway 1.7 was seen to leave it floating with no size.
        self.swaymsg(f"focus output {self.output(monitor)}")
        process = self.start(xterm(title, background))
        return process, self.x11.wait_for_window(title)

    def fullscreen(self, window, on):
        # Through X11 it comes back from fullscreen floating, and with no size.
        self.swaymsg(f"[title=\"^{self.view(window)}$\"] fullscreen "
                     f"{'enable' if on else 'disable'}")

    def screenshot(self):
        # An output that is given no frames holds grim until it is: the test fails instead.
        ppm = subprocess.run(["grim", "-t", "ppm", "-"], capture_output=True, check=True,
                             env={**os.environ, **self.environment}, timeout=20).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        width, height = int(header.group(1)), int(header.group(2))
        return Picture(width, height, ppm[header.end():], width * 3, (0, 1, 2))


class UnpluggableSway(Sway):
    """sway with two outputs that can be unplugged and plugged in again, as sway's headless
    outputs cannot: it runs inside another, headless sway, where each of its outputs is a window,
    and closing that window unplugs the output."""

    def __init__(self):
        # Tiled there, the output left would grow into the place of the one unplugged, as no
        # monitor does: floating, each keeps the size it asks for.
        # Side by side, where this sway has them, one plugged in where the right one was.
        self.outer = Sway(extra_config=f"output HEADLESS-1 resolution {2 * WIDTH}x{HEIGHT}\n"
                          'for_window [app_id="wlroots"] floating enable, border none\n'
                          + "".join(f'for_window [title="^wlroots - WL-{i}$"] move absolute '
                                    f"position {0 if i == 1 else WIDTH} 0\n" for i in (1, 2, 3)))
        super().__init__(monitors=2, inside=self.outer.wayland,
                         extra_config="".join(f"output WL-{i} resolution {WIDTH}x{HEIGHT}\n"
                                              for i in (1, 2)))
        assert until(lambda: len(self.monitors()) == 2), "sway did not show two outputs"

    def unplug(self, monitor):
        self.outer.swaymsg(f'[title="wlroots - {self.output(monitor)}"] kill')

    @functools.cached_property
    def clicks_once_unplugged(self):
        """Whether a click can be made here once an output has gone. Once the output under its
        cursor is unplugged, sway 1.12 sends its Xwayland no more pointer input, its own cursor
        commands' none either: Xwayland then has no window under the pointer, and what
        xdotool makes up reaches none (Xwayland's root is seen a button's release, never its
        press). sway 1.7 and 1.10 go on."""
        said = subprocess.run(["sway", "--version"], capture_output=True, text=True,
                              timeout=20).stdout
        found = re.search(r"(\d+)\.(\d+)", said)
        return found is not None and (int(found.group(1)), int(found.group(2))) < (1, 12)

    def screenshot(self):
        # What the monitors show, as the outer sway shows them, each where it stands. sway
        # 1.10 holds a screenshot of an output of its own with nothing new to draw there
        # until something is.
        return self.outer.screenshot()

    def plug(self):
        """A new output, the way a monitor is plugged in."""
        count = len(self.monitors())
        self.swaymsg("create_output")
        assert until(lambda: len(self.monitors()) == count + 1), "no output was plugged in"

    def close(self):
        super().close()
        self.outer.close()


DESKTOPS = {
    "openbox": lambda: X11WindowManager("openbox"),
    "xfwm4": lambda: X11WindowManager("xfwm4"),
    "metacity": lambda: X11WindowManager("metacity"),
    "mutter on X11": lambda: X11WindowManager("mutter"),
    "IceWM": lambda: X11WindowManager("icewm"),
    "mutter on Wayland": MutterOnWayland,
    "GNOME Shell": GnomeShell,
    "kwin": KWin,
    "sway": Sway,
}

# The window managers that hand a window the keyboard unasked, with their defaults: every new
# window (IceWM, awesome), or every window that asks for the user's attention (FVWM).
GIVING_THE_KEYBOARD_UNASKED = {
    "IceWM": DESKTOPS["IceWM"],
    "awesome": lambda: X11WindowManager("awesome"),
    "FVWM": lambda: X11WindowManager("fvwm"),
}

# The Wayland sessions, with what tells whether an X11 window is over a native Wayland one.
WAYLAND_DESKTOPS = {
    "mutter on Wayland": lambda: MutterOnWayland(stack=True),
    "GNOME Shell": lambda: GnomeShell(stack=True),
    "kwin": KWin,
    "sway": Sway,
}

# The compositors that give X11 programs two monitors side by side, as RandR outputs.
TWO_MONITORS = {
    "mutter on Wayland": lambda: MutterOnWayland(monitors=2),
    "GNOME Shell": lambda: GnomeShell(monitors=2),
    "kwin": lambda: KWin(monitors=2),
    "sway": lambda: Sway(monitors=2),
}
