# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
"""The program under valgrind's memcheck for a minute of ticking, with a reminder raised and
left open, then closed: no memory of its own may be definitely lost."""

import os
import re
import sys
import tempfile
import time
import unittest

from harness.sessions import Program, XServer

EXECUTABLE = sys.argv.pop(1)
TICKING_SECONDS = 60
SOURCES = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
SUPPRESSIONS = os.path.join(SOURCES, "tests", "valgrind.supp")
ALLOCATOR = re.compile(r"vgpreload|operator new|malloc|calloc|realloc")


def is_ours(record):
    """Whether the program's own code is in the stack. main stands under everything the event
    loop does, so it counts only where it allocated the block itself."""
    frames = record[1:]
    allocated_by = next((f for f in frames if not ALLOCATOR.search(f)), "")
    main = f"({SOURCES}/app/main.cpp:"
    return main in allocated_by or any(
        "ostrevi::" in f or (f"({SOURCES}/" in f and main not in f) for f in frames)


def definite_leaks(log):
    """Each definitely lost record, as its lines."""
    records, current = [], None
    for line in log.splitlines():
        text = re.sub(r"^==\d+== ?", "", line)
        if "definitely lost in loss record" in text:
            current = [text]
            records.append(current)
        elif current is not None:
            if text.strip():
                current.append(text)
            else:
                current = None
    return records


class Memcheck(unittest.TestCase):
    def test_a_minute_of_ticking_leaks_nothing_of_ours(self):
        server = XServer()
        self.addCleanup(server.close)
        log = tempfile.NamedTemporaryFile(suffix=".log", delete=False)
        self.addCleanup(os.unlink, log.name)
        program = Program(EXECUTABLE, server, config=b"0", wrapper=[
            "valgrind", "--leak-check=full", "--show-leak-kinds=definite", "--num-callers=40",
            "--fullpath-after=", f"--suppressions={SUPPRESSIONS}",
            f"--log-file={log.name}"])
        self.addCleanup(program.close)

        window = server.wait_for_window("Ostrevi", timeout=120)
        server.press(window, "break")  # re-arms with the start-up interval, 0
        server.press(window, "start")  # the first tick raises a reminder
        server.wait_for_window("休息提醒", timeout=120)
        time.sleep(TICKING_SECONDS)
        server.close_window(window)
        self.assertEqual(program.wait(timeout=120), 0)

        with open(log.name) as file:
            report = file.read()
        self.assertTrue("LEAK SUMMARY" in report or "no leaks are possible" in report,
                        "valgrind did not check for leaks")
        ours = ["\n".join(record) for record in definite_leaks(report) if is_ours(record)]
        self.assertEqual(ours, [], "\n\n".join(ours))


if __name__ == "__main__":
    unittest.main(verbosity=2)
