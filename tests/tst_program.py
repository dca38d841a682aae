# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
"""The built program in a real X server, started and closed as a user would."""

import sys
import unittest

from xsession import Program, XServer

EXECUTABLE = sys.argv.pop(1)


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


if __name__ == "__main__":
    unittest.main(verbosity=2)
