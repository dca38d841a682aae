# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
"""Real display servers (X, and Wayland with or without Xwayland), the accessibility bus, and
the built program in them, driven as a user would drive them."""

import os
import re
import shutil
import subprocess
import tempfile
import types

from PIL import Image
from Xlib import X, Xatom, display, error, protocol
from Xlib.protocol import display as protocol_display, event as protocol_event

from harness.waiting import until, waited


# A point inside each of the main window's controls, from the top-left corner of its inner
# area; the window places them there whatever the desktop.
CONTROLS = {"field": (200, 100), "start": (80, 160), "break": (180, 160), "enable": (280, 160)}


class XDisplay:
    """A client of a running X server, which reads and drives its windows."""

    def __init__(self, name):
        self.name = name
        # python-xlib files each server's extension events in one table shared by every
        # connection, and Xvfb and Xwayland number them differently: give each its own.
        protocol_display.Display.event_classes = protocol_event.event_class.copy()
        self.display = display.Display(name)
        self.display.display.event_classes = protocol_display.Display.event_classes
        # What a program needs to be started on this server.
        self.environment = {"DISPLAY": name}

    def close(self):
        self.display.close()

    def windows(self):
        """Every window below the root: top-level windows, and the frames a window manager
        puts around them with the windows inside."""
        found, pending = [], [self.display.screen().root]
        while pending:
            try:
                children = pending.pop().query_tree().children
            except error.XError:  # the window went away while we looked
                continue
            found.extend(children)
            pending.extend(children)
        return found

    def title(self, window):
        """Its _NET_WM_NAME, or the older WM_NAME that some programs (xterm) set alone."""
        name = window.get_full_property(self.display.intern_atom("_NET_WM_NAME"),
                                        self.display.intern_atom("UTF8_STRING"))
        if name:
            return name.value.decode()
        name = window.get_full_property(Xatom.WM_NAME, X.AnyPropertyType)
        return name.value.decode("latin-1") if name else ""

    def windows_titled(self, title):
        """The mapped windows with this title: the programs' own, where a window manager marks
        them (ICCCM's WM_STATE), and never the frames around them, which mutter 44 and later
        draw as windows of a program of their own titled alike (mutter-x11-frames, which names
        on each the window it frames), and which are mapped before the window inside is."""
        frame_for = self.display.intern_atom("_MUTTER_FRAME_FOR")
        found = []
        for window in self.windows():
            try:
                if (window.get_attributes().map_state == X.IsViewable
                        and self.title(window) == title
                        and window.get_full_property(frame_for, X.AnyPropertyType) is None):
                    found.append(window)
            except Exception:  # the window went away while we looked
                continue
        wm_state = self.display.intern_atom("WM_STATE")
        clients = []
        for window in found:
            try:
                if window.get_full_property(wm_state, X.AnyPropertyType) is not None:
                    clients.append(window)
            except Exception:  # gone
                continue
        return clients or found

    def wait_for_window(self, title, timeout=20):
        """The mapped top-level window with this title, once it is there."""
        return waited(lambda: (self.windows_titled(title) or [None])[0], timeout,
                      f"no window titled {title!r} within {timeout} s")

    def geometry(self, window):
        geometry = window.get_geometry()
        return geometry.x, geometry.y, geometry.width, geometry.height

    def screenshot(self, path, window=None):
        """Writes what the screen (or one window) shows as a PNG file."""
        window = window or self.display.screen().root
        _, _, width, height = self.geometry(window)
        image = window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
        # Four bytes a pixel: blue, green, red and one unused.
        Image.frombytes("RGB", (width, height), image.data, "raw", "BGRX").save(path)

    def close_window(self, window):
        """Asks the window to close, as a window manager does for its close button."""
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self.display.flush()


    def property(self, window, name):
        """The values of a window's property of numbers (atoms, windows, a process id), or None
        without it."""
        value = window.get_full_property(self.display.intern_atom(name), X.AnyPropertyType)
        return list(value.value) if value else None

    def atom(self, name):
        return self.display.intern_atom(name)

    def states(self, window):
        """The names in the window's _NET_WM_STATE."""
        return [self.display.get_atom_name(state)
                for state in self.property(window, "_NET_WM_STATE") or []]

    def request_state(self, window, action, state):
        """Asks the window manager to add or remove a _NET_WM_STATE, as the window itself or a
        pager would."""
        event = protocol.event.ClientMessage(
            window=window, client_type=self.atom("_NET_WM_STATE"),
            data=(32, [{"remove": 0, "add": 1}[action], self.atom(state), 0, 1, 0]))
        self.display.screen().root.send_event(
            event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.display.flush()

    def request_move(self, window, x, y):
        """Asks the window manager to move the window's frame there, as a pager would: mutter
        48 lets no program move a window it has placed by configuring it itself."""
        north_west, x_and_y, from_a_pager = 1, (1 << 8) | (1 << 9), 2 << 12
        event = protocol.event.ClientMessage(
            window=window, client_type=self.atom("_NET_MOVERESIZE_WINDOW"),
            data=(32, [north_west | x_and_y | from_a_pager, x, y, 0, 0]))
        self.display.screen().root.send_event(
            event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.display.flush()

    def root_image(self):
        """The screen's pixels, four bytes each: blue, green, red and one unused."""
        root = self.display.screen().root
        _, _, width, height = self.geometry(root)
        return width, height, root.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF).data

    def other_program_window(self):
        """A window of another program, mapped and holding the keyboard, as if the user were
        typing into it."""
        screen = self.display.screen()
        window = screen.root.create_window(0, 0, 200, 100, 0, screen.root_depth,
                                           event_mask=X.KeyPressMask)
        window.map()
        self.display.sync()
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.display.sync()
        return window

    def focus(self, window):
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.display.sync()

    def input_focus(self):
        return self.display.get_input_focus().focus

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], check=True, timeout=20,
                       env={**os.environ, "DISPLAY": self.name})

    def click(self, x, y):
        self.xdotool("mousemove", x, y, "click", 1)

    def origin(self, window):
        """Where the window's inner area begins on the screen, inside any frame."""
        position = window.translate_coords(self.display.screen().root, 0, 0)
        return -position.x, -position.y

    def press(self, window, control):
        """A click on one of the main window's controls, named as in CONTROLS."""
        x, y = self.origin(window)
        dx, dy = CONTROLS[control]
        self.click(x + dx, y + dy)


class XServer(XDisplay):
    """An Xvfb of the given size on a free display, with no window manager."""

    def __init__(self, width=800, height=600):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb did not start")
        super().__init__(f":{number}")
        self.environment["QT_QPA_PLATFORM"] = "xcb"

    def close(self):
        super().close()
        self.process.terminate()
        self.process.wait(10)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


class Weston:
    """A headless Wayland compositor, as a Wayland desktop session runs one, with an Xwayland
    server beside it or with no X server at all."""

    SOCKET = "wayland-ostrevi-test"

    def __init__(self, xwayland):
        self.runtime = tempfile.TemporaryDirectory()
        os.chmod(self.runtime.name, 0o700)
        log = os.path.join(self.runtime.name, "weston.log")
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", f"--socket={self.SOCKET}",
             "--idle-time=0", f"--log={log}", *(["--xwayland"] if xwayland else [])],
            env={**os.environ, "XDG_RUNTIME_DIR": self.runtime.name},
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # What a program finds in a GNOME session on Wayland.
        self.environment = {"XDG_RUNTIME_DIR": self.runtime.name, "WAYLAND_DISPLAY": self.SOCKET,
                            "XDG_SESSION_TYPE": "wayland", "XDG_CURRENT_DESKTOP": "GNOME"}
        self.x11 = None

        def started():
            """Its display, and the one Xwayland says it listens on, once there; "gone" if it
            ended."""
            if self.process.poll() is not None:
                return "gone"
            if not os.path.exists(os.path.join(self.runtime.name, self.SOCKET)):
                return None
            if not xwayland:
                return self.SOCKET
            if os.path.exists(log):
                with open(log, errors="replace") as file:
                    listening = re.search(r"xserver listening on display (:\d+)", file.read())
                return listening and listening.group(1)
            return None
        display_name = until(started, 20)
        if display_name in (None, "gone"):
            self.close()
            raise RuntimeError("weston did not start")
        if xwayland:
            # Xwayland itself starts with its first client, this one.
            self.x11 = XDisplay(display_name)
            self.environment["DISPLAY"] = self.x11.name

    def close(self):
        if self.x11:
            self.x11.close()
        self.process.terminate()
        self.process.wait(10)
        self.runtime.cleanup()


class AccessibilityBus:
    """A session bus with the accessibility bus on it, as a desktop session has, and a client
    of it that reads what a screen reader would. The client library keeps its first bus for
    the life of the process: make one of these per process."""

    def __init__(self):
        self.session = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, text=True)
        self.address = self.session.stdout.readline().strip()
        # The client library reads the address from here when it is first imported.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address
        # Its socket goes in the runtime folder, or without one in ~/.cache/at-spi, where
        # another test run's would be replaced by it: a folder of its own.
        self.runtime = tempfile.mkdtemp()
        os.chmod(self.runtime, 0o700)
        self.launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                         env={**os.environ, "XDG_RUNTIME_DIR": self.runtime},
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Asking for the accessibility bus before its launcher owns its name starts a second one.
        if not until(self._launcher_ready, 10):
            raise RuntimeError("the accessibility bus did not come up")
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.atspi = Atspi
        # What is looked for is the role itself, as a screen reader goes by it: its display name
        # is at-spi2's to change, and 2.50 renamed "push button" "button" (PUSH_BUTTON, BUTTON:
        # one value under two names).
        self.role = types.SimpleNamespace(
            button=getattr(Atspi.Role, "BUTTON", None) or Atspi.Role.PUSH_BUTTON,
            frame=Atspi.Role.FRAME, label=Atspi.Role.LABEL, text=Atspi.Role.TEXT,
            notification=Atspi.Role.NOTIFICATION, popup_menu=Atspi.Role.POPUP_MENU,
            menu_item=Atspi.Role.MENU_ITEM)

    def _launcher_ready(self):
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            capture_output=True, text=True)
        return "boolean true" in reply.stdout

    def close(self):
        for process in (self.launcher, self.session):
            process.terminate()
            process.wait(10)
        shutil.rmtree(self.runtime, ignore_errors=True)

    def application(self, program, timeout=20):
        """The accessible application of a running Program."""
        def found():
            desktop = self.atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                if app is not None and app.get_process_id() == program.process.pid:
                    # Read afresh every time: a cached name or text can be stale.
                    app.set_cache_mask(self.atspi.Cache.NONE)
                    return app
            return None
        return waited(found, timeout, f"the program did not show up on the bus within {timeout} s")

    def find(self, node, role, name=None):
        """Every accessible below node with this role (and name, when given)."""
        found = []
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is None:
                continue
            if child.get_role() == role and (name is None or child.get_name() == name):
                found.append(child)
            found.extend(self.find(child, role, name))
        return found

    def wait_for(self, node, role, name=None, timeout=20):
        return waited(lambda: (self.find(node, role, name) or [None])[0], timeout,
                      f"no accessible {role.value_nick} {name!r} within {timeout} s")

    def shown_by(self, action, role, timeout=20):
        """The accessible with this role that action brings up, told as a screen reader is
        told of it. A popup menu is no child of its application: this is how it is found."""
        from gi.repository import GLib
        shown = []
        listener = self.atspi.EventListener.new(
            lambda event: shown.append(event.source) if event.detail1 else None)
        listener.register("object:state-changed:showing")
        def came_up():
            GLib.MainContext.default().iteration(False)
            return next((source for source in shown if source.get_role() == role), None)
        try:
            action()
            return waited(came_up, timeout,
                          f"no accessible {role.value_nick} came up within {timeout} s")
        finally:
            listener.deregister("object:state-changed:showing")

    def centre(self, accessible):
        extents = accessible.get_extents(self.atspi.CoordType.SCREEN)
        return extents.x + extents.width // 2, extents.y + extents.height // 2

    def text(self, accessible):
        if "Text" not in accessible.get_interfaces():
            return accessible.get_name()
        Text = self.atspi.Text
        return Text.get_text(accessible, 0, Text.get_character_count(accessible))


# What says which display a program shows its windows on; each server sets its own.
SESSION_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP")


def environment_on(server):
    """This process's environment for a program shown on server, without what would choose
    another display or change how Qt behaves."""
    environment = {k: v for k, v in os.environ.items()
                   if not k.startswith("QT_") and k not in SESSION_VARIABLES}
    environment.update(server.environment)
    return environment


class Program:
    """The program started on the given server (an XServer, a Weston, a desktop), in a fresh,
    empty working folder or in the one given, with extra environment variables and arguments
    when given."""

    def __init__(self, executable, server, bus=None, wrapper=(), config=None, env=None,
                 args=(), folder=None, stderr=None):
        self.folder = tempfile.TemporaryDirectory() if folder is None else None
        self.path = folder or self.folder.name
        if config is not None:
            with open(os.path.join(self.path, "config.txt"), "wb") as file:
                file.write(config)
        environment = environment_on(server)
        if bus:
            environment.update(DBUS_SESSION_BUS_ADDRESS=bus.address,
                               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        environment.update(env or {})
        self.process = subprocess.Popen([*wrapper, os.path.abspath(executable), *args],
                                        cwd=self.path, env=environment, stderr=stderr)

    def platform(self):
        """Which of Qt's platforms the program has loaded: "xcb", "wayland", or both."""
        with open(f"/proc/{self.process.pid}/maps") as file:
            maps = file.read()
        return " ".join(name for name, library in (("xcb", "/libqxcb"), ("wayland", "/libqwayland"))
                        if library in maps)

    def config(self):
        with open(os.path.join(self.path, "config.txt"), "rb") as file:
            return file.read()

    def wait(self, timeout=10):
        return self.process.wait(timeout)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.folder:
            self.folder.cleanup()
