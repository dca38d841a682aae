# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
"""Waiting for what a display server, a desktop or the program does in its own time: the one
way every test waits."""

import time


def until(condition, timeout=10, interval=0.1):
    """What condition() gives once it gives something true, within timeout seconds; otherwise
    its last answer, looked at once more as the time runs out."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        answer = condition()
        if answer:
            return answer
        time.sleep(interval)
    return condition()


def waited(condition, timeout, failure):
    """What until gives, where it must come: failure (an exception's message) raised as an
    AssertionError otherwise."""
    answer = until(condition, timeout)
    if not answer:
        raise AssertionError(failure)
    return answer


def settles(condition, timeout=10, held=1):
    """Whether condition() comes true within timeout seconds and then holds for held seconds
    without a break."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if until(condition, deadline - time.monotonic()) and not until(
                lambda: not condition(), held):
            return True
    return False
