# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
"""The end-to-end harness: real display servers and the built program in them (sessions), the
desktops a reminder has to reach (desktops), what runs beside them (services), their helper
programs (programs/), and the one way to wait for any of it (waiting). Used by the tests,
bench/run and scripts/screenshot, which find it through PYTHONPATH=tests."""
