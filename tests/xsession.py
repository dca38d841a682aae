# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
"""A real X server and the built program in it, driven as a user would drive them."""

import os
import struct
import subprocess
import tempfile
import time
import zlib

from Xlib import X, display, protocol


class XServer:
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
        self.name = f":{number}"
        self.display = display.Display(self.name)

    def close(self):
        self.display.close()
        self.process.terminate()
        self.process.wait(10)

    def windows(self):
        return self.display.screen().root.query_tree().children

    def title(self, window):
        name = window.get_full_property(self.display.intern_atom("_NET_WM_NAME"),
                                        self.display.intern_atom("UTF8_STRING"))
        return name.value.decode() if name else ""

    def wait_for_window(self, title, timeout=20):
        """The mapped top-level window with this title, once it is there."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for window in self.windows():
                try:
                    if (window.get_attributes().map_state == X.IsViewable
                            and self.title(window) == title):
                        return window
                except Exception:  # the window went away while we looked
                    continue
            time.sleep(0.05)
        raise AssertionError(f"no window titled {title!r} within {timeout} s")

    def geometry(self, window):
        geometry = window.get_geometry()
        return geometry.x, geometry.y, geometry.width, geometry.height

    def screenshot(self, path, window=None):
        """Writes what the screen (or one window) shows as a PNG file."""
        window = window or self.display.screen().root
        _, _, width, height = self.geometry(window)
        image = window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
        pixels = image.data  # BGRX, four bytes a pixel
        rows = b"".join(
            b"\0" + bytes(pixels[(y * width + x) * 4 + c] for x in range(width) for c in (2, 1, 0))
            for y in range(height))

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data
                    + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        with open(path, "wb") as file:
            file.write(b"\x89PNG\r\n\x1a\n"
                       + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                       + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))

    def close_window(self, window):
        """Asks the window to close, as a window manager does for its close button."""
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(
            window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self.display.flush()


class Program:
    """The program started in a fresh, empty working folder on the given X server."""

    def __init__(self, executable, server):
        self.folder = tempfile.TemporaryDirectory()
        env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
        env.update(DISPLAY=server.name, QT_QPA_PLATFORM="xcb")
        self.process = subprocess.Popen([os.path.abspath(executable)], cwd=self.folder.name, env=env)

    def config(self):
        with open(os.path.join(self.folder.name, "config.txt"), "rb") as file:
            return file.read()

    def wait(self, timeout=10):
        return self.process.wait(timeout)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.folder.cleanup()
