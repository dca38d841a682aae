# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
"""Ostrevi and the two floor programs side by side in one Xvfb; see bench/run."""

import argparse
import glob
import os
import re
import select
import statistics
import subprocess
import tempfile
import time

from harness.sessions import XServer
from harness.waiting import until
from Xlib import X, display

# The function each program runs once per tick, to count ticks in callgrind's output.
TICK = {"ostrevi": "ostrevi::StopWatch::Tick::timerEvent(QTimerEvent*)",
        "floor": "(anonymous namespace)::Floor::timerEvent(QTimerEvent*)",
        "xfloor": "floor_tick"}
NAMES = {"ostrevi": "Ostrevi", "floor": "Qt floor", "xfloor": "xcb floor"}


class Instance:
    """One program started in its own empty folder; start-up measured to its first map."""

    def __init__(self, name, executable, server, wrapper=()):
        self.name = name
        self.folder = tempfile.TemporaryDirectory()
        events = display.Display(server.name)
        events.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        events.sync()
        env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
        env.update(DISPLAY=server.name, QT_QPA_PLATFORM="xcb")
        started = time.perf_counter()
        self.process = subprocess.Popen([*wrapper, executable], cwd=self.folder.name, env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = None
        deadline = started + 120
        while self.window is None:
            if not events.pending_events():
                select.select([events.fileno()], [], [], max(0.0, deadline - time.perf_counter()))
                if time.perf_counter() > deadline:
                    raise RuntimeError(f"{name}: no window")
            while events.pending_events():
                event = events.next_event()
                if event.type == X.MapNotify:
                    self.startup = time.perf_counter() - started
                    self.window = server.display.create_resource_object("window", event.window.id)
                    break
        events.close()
        self.started = started
        self.server = server

    def start_working(self):
        """For Ostrevi: press 开始工作, and see the display count."""
        if self.name != "ostrevi":
            return
        self.server.press(self.window, "start")
        before = self.display_pixels()
        if not until(lambda: self.display_pixels() != before, 30, 0.2):
            raise RuntimeError("the stopwatch did not start")

    def display_pixels(self):
        return self.window.get_image(165, 55, 120, 16, X.ZPixmap, 0xFFFFFFFF).data

    def memory(self):
        """RSS and PSS in MB."""
        values = {}
        with open(f"/proc/{self.process.pid}/smaps_rollup") as rollup:
            for line in rollup:
                key, _, rest = line.partition(":")
                if key in ("Rss", "Pss"):
                    values[key] = int(rest.split()[0]) / 1024
        return values["Rss"], values["Pss"]

    def cpu_and_switches(self):
        """Seconds on a CPU and context switches, summed over the threads."""
        cpu, switches = 0, 0
        for task in glob.glob(f"/proc/{self.process.pid}/task/*"):
            try:
                with open(f"{task}/schedstat") as stat:
                    cpu += int(stat.read().split()[0])
                with open(f"{task}/status") as status:
                    for line in status:
                        if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                            switches += int(line.split()[1])
            except FileNotFoundError:
                continue
        return cpu / 1e9, switches

    def stop(self):
        self.process.kill()
        self.process.wait()
        self.folder.cleanup()


def pin(instance, cpu):
    """Every thread of an instance onto one CPU, and those it starts later with them."""
    for task in glob.glob(f"/proc/{instance.process.pid}/task/*"):
        os.sched_setaffinity(int(os.path.basename(task)), {cpu})


def wait_until(moment):
    time.sleep(max(0.0, moment - time.perf_counter()))


def measure_side_by_side(programs, runs, long_seconds):
    """Start-ups one after the other, then all instances tick together until the long memory
    check, their CPU taken over all that time: from one minute to the next an instance's CPU
    moves by up to a tenth, several times the difference to be told. The programs of one run
    share a CPU, each run its own: the same program costs up to 8 % more on one CPU than on
    another. On a shared CPU their timers fall due together, and they wake in the order they
    started: the first pays about 2 % more for bringing the libraries they share back into the
    caches. So the order is reversed every other run, and the runs are even in number."""
    server = XServer(1024, 768)
    instances = []
    cpus = sorted(os.sched_getaffinity(0))
    try:
        for run in range(runs):
            order = programs if run % 2 == 0 else programs[::-1]
            cpu = cpus[run % len(cpus)]
            for name, executable in order:
                instance = Instance(name, executable, server)
                instance.start_working()
                pin(instance, cpu)
                instances.append(instance)
                time.sleep(1)
        for instance in instances:
            wait_until(instance.started + 10)
            instance.rss10, instance.pss10 = instance.memory()
        ticking = {id(i): (time.perf_counter(), *i.cpu_and_switches()) for i in instances}
        for instance in instances:
            wait_until(instance.started + long_seconds)
            instance.rss_long, instance.pss_long = instance.memory()
            since, cpu_before, switches_before = ticking[id(instance)]
            cpu, switches = instance.cpu_and_switches()
            seconds = time.perf_counter() - since
            instance.cpu = (cpu - cpu_before) * 60 / seconds
            instance.wakeups = (switches - switches_before) / seconds
        return instances
    finally:
        for instance in instances:
            instance.stop()
        server.close()


def calls_and_total(path, function):
    """Calls to function and the total instructions in a callgrind output file."""
    names, calls, total = {}, 0, 0
    callee = None
    with open(path) as out:
        for line in out:
            match = re.match(r"c?fn=\((\d+)\)(?: (.*))?", line)
            if match:
                number, name = match.groups()
                if name:
                    names[number] = name.strip()
                callee = names.get(number) if line.startswith("cfn=") else None
            elif line.startswith("calls=") and callee == function:
                calls += int(line.split()[0][6:])
            elif line.startswith("summary:") or line.startswith("totals:"):
                total = int(line.split()[1])
    return calls, total


def instructions_per_tick(name, executable, stretch=10):
    server = XServer(1024, 768)
    out = tempfile.mkdtemp()
    pattern = os.path.join(out, "callgrind.out")
    instance = None
    try:
        instance = Instance(name, executable, server, [
            "valgrind", "--tool=callgrind", "--instr-atstart=no", f"--callgrind-out-file={pattern}"])
        instance.start_working()
        time.sleep(2)
        pid = str(instance.process.pid)
        subprocess.run(["callgrind_control", "--instr=on", pid], check=True,
                       capture_output=True)
        time.sleep(stretch)
        subprocess.run(["callgrind_control", "--dump", pid], check=True, capture_output=True)
        dumps = sorted(glob.glob(pattern + ".*"))
        calls, total = calls_and_total(dumps[-1], TICK[name])
        return total / calls
    finally:
        if instance:
            instance.stop()
        server.close()


def summary(values):
    return statistics.median(values), min(values), max(values)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("ostrevi")
    parser.add_argument("floor")
    parser.add_argument("xfloor")
    parser.add_argument("--runs", type=int, default=4)
    parser.add_argument("--long-seconds", type=float, default=600)
    args = parser.parse_args()
    if args.runs < 2 or args.runs % 2:
        parser.error("--runs must be even, for each program to start first as often as last")
    programs = [("ostrevi", args.ostrevi), ("floor", args.floor), ("xfloor", args.xfloor)]

    instances = measure_side_by_side(programs, args.runs, args.long_seconds)
    results = {name: {} for name, _ in programs}
    for name, _ in programs:
        mine = [i for i in instances if i.name == name]
        for key in ("startup", "rss10", "pss10", "rss_long", "pss_long", "cpu", "wakeups"):
            results[name][key] = [getattr(i, key) for i in mine]
    for run in range(args.runs):
        for name, executable in (programs if run % 2 == 0 else programs[::-1]):
            results[name].setdefault("instructions", []).append(
                instructions_per_tick(name, executable))

    long_label = f"{args.long_seconds / 60:g} min"
    rows = [("start-up to first map", "startup", "s", 3),
            ("RSS after 10 s", "rss10", "MB", 1), ("PSS after 10 s", "pss10", "MB", 1),
            (f"RSS after {long_label}", "rss_long", "MB", 1),
            (f"PSS after {long_label}", "pss_long", "MB", 1),
            ("CPU per 60 s of ticking", "cpu", "s", 3), ("wake-ups per second", "wakeups", "", 1),
            ("instructions per tick", "instructions", "", 0)]
    print(f"{args.runs} runs each, median [min-max]; a ratio is one of medians")
    print(f"{'':24}" + "".join(f"{NAMES[name]:>24}" for name, _ in programs)
          + f"{'/ Qt floor':>11}{'/ xcb floor':>12}")
    ratios = {"floor": {}, "xfloor": {}}
    for label, key, unit, digits in rows:
        cells = []
        for name, _ in programs:
            median, low, high = summary(results[name][key])
            cells.append(f"{median:.{digits}f} [{low:.{digits}f}-{high:.{digits}f}] {unit}".strip())
        mine = statistics.median(results["ostrevi"][key])
        for floor in ratios:
            ratios[floor][key] = mine / statistics.median(results[floor][key])
        print(f"{label:24}" + "".join(f"{cell:>24}" for cell in cells)
              + f"{ratios['floor'][key]:>11.2f}{ratios['xfloor'][key]:>12.2f}")

    def line(floor):
        r = ratios[floor]
        return (f"startup={r['startup']:.2f} rss={r['rss10']:.2f} cpu={r['cpu']:.2f} "
                f"instructions={r['instructions']:.2f}")
    # No target against the floor without a toolkit: there to show what the toolkit costs.
    print(f"ratios to the xcb floor: {line('xfloor')}")
    print(f"ratios: {line('floor')}")


if __name__ == "__main__":
    main()
