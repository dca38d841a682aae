# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
"""What a desktop runs beside its window manager, as a user's session has it: an input method,
a sound server, an XSettings manager and a screen reader."""

import functools
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from harness.desktops import private_runtime, stop
from harness.waiting import until


class InputMethod:
    """fcitx5 with pinyin, as a Chinese user types, on desktop's display and the session bus
    at bus_address, with a home of its own; the programs it serves need QT_IM_MODULE=fcitx."""

    PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
"""

    def __init__(self, desktop, bus_address):
        self.desktop = desktop
        self.home = tempfile.mkdtemp()
        os.makedirs(os.path.join(self.home, ".config/fcitx5"))
        with open(os.path.join(self.home, ".config/fcitx5/profile"), "w") as profile:
            profile.write(self.PROFILE)
        self.environment = {**desktop.environment, "DBUS_SESSION_BUS_ADDRESS": bus_address,
                            "HOME": self.home, "XDG_CONFIG_HOME": f"{self.home}/.config",
                            "LANG": "C.UTF-8"}
        # Only X11 and its D-Bus front end for Qt; nothing that looks for a Wayland compositor,
        # a tray or the clipboard.
        self.process = subprocess.Popen(
            ["fcitx5", "--disable=wayland,waylandim,xim,kimpanel,notificationitem,clipboard"],
            env=self.environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Asked for before it owns its name, the bus would start another fcitx5 of its own.
        assert until(self.on_the_bus), "fcitx5 did not start"

    def on_the_bus(self):
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
             "string:org.fcitx.Fcitx5"],
            env=self.environment, capture_output=True, text=True)
        return "boolean true" in reply.stdout

    def remote(self, *args):
        return subprocess.run(["fcitx5-remote", *args], env=self.environment,
                              capture_output=True, text=True)

    def switch_on(self):
        """Pinyin on, for the window that has the keyboard, as Ctrl+Space would."""
        self.remote("-o")
        assert until(lambda: self.remote().stdout.strip() == "2"), "pinyin did not come on"

    def candidates_shown(self):
        """Whether its window of candidates is on screen."""
        return bool(self.desktop.x11.windows_titled("Fcitx5 Input Window"))

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        shutil.rmtree(self.home, ignore_errors=True)


class SoundServer:
    """PipeWire, headless, as Debian's desktops run it: with its session manager and its
    PulseAudio server, on a session bus of its own, and one sink, a null one, that every stream
    plays to. Programs find it through PULSE_SERVER in environment."""

    def __init__(self):
        self.runtime = private_runtime()
        self.processes = []
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         {"PATH": os.environ["PATH"]}, stdout=subprocess.PIPE, text=True)
        self.environment = {"PATH": os.environ["PATH"], "HOME": self.runtime,
                            "XDG_RUNTIME_DIR": self.runtime,
                            "DBUS_SESSION_BUS_ADDRESS": bus.stdout.readline().strip()}
        bus.stdout.close()
        self.start(["pipewire"], self.environment)
        # Started before PipeWire answers, wireplumber gives up at once (exit status 69), and
        # no stream is ever linked: a program's sound then waits for good. Seen on two cores.
        assert until(lambda: subprocess.run(["pw-cli", "info", "0"], env=self.environment,
                                            capture_output=True, timeout=20).returncode == 0,
                     20), "PipeWire did not start"
        for command in (["wireplumber"], ["pipewire-pulse"]):
            self.start(command, self.environment)
        socket = os.path.join(self.runtime, "pulse", "native")
        self.address = f"unix:{socket}"
        self.environment["PULSE_SERVER"] = self.address
        assert until(lambda: self.pactl("info").returncode == 0, 20), "pipewire-pulse did not start"
        assert self.pactl("load-module", "module-null-sink", "sink_name=ostrevi").returncode == 0
        # The default is kept in wireplumber's metadata: once it reads back, wireplumber is up.
        assert until(lambda: self.pactl("set-default-sink", "ostrevi").returncode == 0 and
                     self.pactl("get-default-sink").stdout.strip() == b"ostrevi", 20), \
            "wireplumber did not start"
        self.recorder = None
        self.recording = os.path.join(self.runtime, "recording.raw")

    def start(self, command, environment, **popen):
        popen.setdefault("stdout", subprocess.DEVNULL)
        process = subprocess.Popen(command, env=environment, stderr=subprocess.DEVNULL, **popen)
        self.processes.append(process)
        return process

    def pactl(self, *args):
        return subprocess.run(["pactl", *args], env=self.environment, capture_output=True,
                              timeout=20)

    def record(self):
        """From now on, what the sink plays: 8 kHz, one channel, 16 bits; what was recorded
        before is dropped."""
        if self.recorder:
            self.recorder.terminate()
            self.recorder.wait(10)
            os.remove(self.recording)
        self.recorder = self.start(
            ["parec", "--device=ostrevi.monitor", "--format=s16le", "--rate=8000",
             "--channels=1", "--latency-msec=20", "--file-format=wav", self.recording],
            self.environment)
        # parec makes its file as its stream starts.
        assert until(lambda: os.path.exists(self.recording), 10), "parec did not start"

    def samples(self):
        with open(self.recording, "rb") as file:
            data = file.read()[44:]  # the WAV header
        return memoryview(data[:len(data) // 2 * 2]).cast("h")

    def loudest(self):
        """The loudest sample recorded so far, of 32767."""
        return max((abs(sample) for sample in self.samples()), default=0)

    def audible(self, level):
        """For how long, in seconds, what was recorded so far was heard: the 10 ms stretches
        with a sample of at least level."""
        samples = self.samples()
        stretch = 80  # 10 ms at 8 kHz
        return sum(0.01 for start in range(0, len(samples), stretch)
                   if max(abs(s) for s in samples[start:start + stretch]) >= level)

    def close(self):
        stop(self.processes)
        shutil.rmtree(self.runtime, ignore_errors=True)


class XSettingsManager:
    """xsettingsd on desktop's display, publishing the settings given ({name: value}) as a
    desktop's settings daemon does."""

    def __init__(self, desktop, settings):
        self.folder = tempfile.mkdtemp()
        config = os.path.join(self.folder, "xsettingsd.conf")
        with open(config, "w") as file:
            for name, value in settings.items():
                file.write(f"{name} {json.dumps(value)}\n")
        display = desktop.x11.display
        selection = display.intern_atom("_XSETTINGS_S0")
        self.process = subprocess.Popen(["xsettingsd", "-c", config],
                                        env={**os.environ, **desktop.environment},
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def owned():
            owner = display.get_selection_owner(selection)
            return getattr(owner, "id", owner) != 0
        assert until(owned), "xsettingsd did not take the selection"

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        shutil.rmtree(self.folder, ignore_errors=True)


@functools.cache
def namespace_of_its_own():
    """The command that runs a program in a PID namespace of its own, where it sees no process
    but its own, or None where none can be made: as root a PID namespace, otherwise one inside
    a user namespace of the user's (where the system lets users make them)."""
    for command in (["unshare", "--pid", "--fork", "--mount-proc", "--kill-child"],
                    ["unshare", "--user", "--map-current-user", "--pid", "--fork",
                     "--mount-proc", "--kill-child"]):
        if subprocess.run([*command, "true"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=20).returncode == 0:
            return command
    return None


class ScreenReader:
    """Orca, as a blind user runs it, on a desktop and an accessibility bus, without a voice.
    It writes what it says to its debug log, which is whole only once it has ended.
    Orca will not start beside another Orca of the same user's (it looks for one by its name
    among the user's processes), and the user may run one of their own: the test's runs in a
    PID namespace of its own, where the user's is not to be seen and goes on undisturbed."""

    def __init__(self, desktop, bus):
        alone = namespace_of_its_own()
        if alone is None:
            raise unittest.SkipTest("no PID namespace can be made here for a screen reader of "
                                    "the test's own, and Orca will not start beside the user's")
        self.folder = tempfile.mkdtemp()
        # Orca logs what it would say whether or not it has a voice to say it in: it is given
        # none. speech-dispatcher 0.12, even with a module that makes no sound, has held Orca
        # here in its first words, so that it heard nothing more and hung as it shut down.
        # Where the library finds no server it would start one of its own, with its sound
        # and its voices; SPEECHD_CMD names none to start.
        nowhere = os.path.join(self.folder, "no-speech")
        # Orca speaks only to a bus that says accessibility is on.
        subprocess.run(["dbus-send", "--session", "--type=method_call", "--dest=org.a11y.Bus",
                        "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                        "string:org.a11y.Status", "string:IsEnabled", "variant:boolean:true"],
                       check=True)
        environment = {**os.environ, **desktop.environment, "HOME": self.folder,
                       "LANG": "C.UTF-8", "SPEECHD_ADDRESS": f"unix_socket:{nowhere}",
                       "SPEECHD_CMD": nowhere, "GDK_BACKEND": "x11"}
        self.log = os.path.join(self.folder, "orca.log")
        preferences = os.path.join(self.folder, "orca")
        os.makedirs(preferences)
        # unshare keeps Orca as its child, and ends it if it is itself ended.
        self.orca = subprocess.Popen([*alone, "orca", "-u", preferences,
                                      f"--debug-file={self.log}"],
                                     env=environment, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)

        def listening():
            desk = bus.atspi.get_desktop(0)
            return any((desk.get_child_at_index(i) or desk).get_name() == "orca"
                       for i in range(desk.get_child_count()))
        assert until(listening, 30), "Orca did not come up on the accessibility bus"

    def stop(self):
        """Everything Orca said, as (seconds since midnight, text)."""
        if self.orca.poll() is None:
            # Orca itself is asked to end, as it writes out its log only then: unshare, which
            # waits for it, lets no signal through. Nothing a test starts outlives it; what
            # Orca said is then not all there.
            with open(f"/proc/{self.orca.pid}/task/{self.orca.pid}/children") as file:
                for child in file.read().split():
                    try:
                        os.kill(int(child), signal.SIGTERM)
                    except ProcessLookupError:
                        pass
            try:
                self.orca.wait(30)
            except subprocess.TimeoutExpired:
                self.orca.kill()
                self.orca.wait()
            self.said = []
            with open(self.log, errors="replace") as file:
                for line in file:
                    found = re.match(
                        r"(\d+):(\d+):([\d.]+) - SPEECH OUTPUT: '(.*?)' ?(\{|$)", line)
                    if found:
                        hours, minutes, seconds, text, _ = found.groups()
                        self.said.append(
                            (int(hours) * 3600 + int(minutes) * 60 + float(seconds), text))
            shutil.rmtree(self.folder, ignore_errors=True)
        return self.said


def seconds_since_midnight(moment):
    local = time.localtime(moment)
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + moment % 1
