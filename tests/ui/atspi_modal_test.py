#!/usr/bin/python3
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
"""While the entry window is up, what a screen reader does to "activate" the main window's
buttons does nothing: "Display all" opens no browse window, "Quit" does not end the program.
Driven only through the AT-SPI bus, as an assistive technology drives it.

Usage: atspi_modal_test.py PROGRAM_PID   (in a folder where the program binds videos.dat)
"""
import os
import sys
import time

import pyatspi

MAIN = "Main Form of Final Death!"
ENTRY = "Get the happy, feel - nice data!"
BROWSE = "Display the super feel - nice data!"
LIMIT = 30  # seconds for any one wait


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe):
    """Polls probe until it gives something; fails after the limit."""
    deadline = time.monotonic() + LIMIT
    while time.monotonic() < deadline:
        try:
            found = probe()
        except Exception:  # the tree changes under us while windows come and go
            found = None
        if found:
            return found
        time.sleep(0.05)
    fail("waited in vain for " + what)


def windows():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)):
        if app is not None and app.name == "video-records":
            for window in (app.getChildAtIndex(i) for i in range(app.childCount)):
                if window is not None:
                    yield window


def showing(name):
    for window in windows():
        if window.name == name and window.getState().contains(pyatspi.STATE_SHOWING):
            return window
    return None


def control(window, name, role):
    found = pyatspi.findDescendant(window, lambda a: a.name == name and a.getRole() == role)
    if found is None:
        fail('no "%s" in "%s"' % (name, window.name))
    return found


def press(window, name):
    button = control(window, name, pyatspi.ROLE_PUSH_BUTTON)
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            action.doAction(i)
            return
    fail('"%s" offers no Press action' % name)


def text_of(window, name):
    edit = control(window, name, pyatspi.ROLE_TEXT).queryText()
    return edit.getText(0, edit.characterCount)


def running(pid):
    """Whether the process is there and not a zombie waiting for its parent."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def main():
    pid = int(sys.argv[1])
    window = wait_for("the main window", lambda: showing(MAIN))
    edit = control(window, "Enter File Name:", pyatspi.ROLE_TEXT)
    edit.queryEditableText().setTextContents("videos.dat")
    press(window, "Set File Name")
    wait_for("the file to be bound", lambda: os.path.exists("videos.dat"))
    wait_for('"Get Selection" to show', lambda: pyatspi.findDescendant(
        window, lambda a: a.name == "Get Selection"
        and a.getState().contains(pyatspi.STATE_SHOWING)))

    press(window, "Get Selection")
    entry = wait_for("the entry window", lambda: showing(ENTRY))
    press(window, "Display all")
    press(window, "Quit")
    # The entry window's own COUNT answers the same action, after the two presses above.
    press(entry, "COUNT")

    def counted():
        if not running(pid):
            fail('"Quit" ended the program while the entry window was up')
        if showing(BROWSE):
            fail('"Display all" opened the browse window over the entry window')
        return text_of(entry, "Video Count:") == "0"

    wait_for("COUNT to show 0", counted)

    press(entry, "CLOSE")
    wait_for("the entry window to close", lambda: not showing(ENTRY))
    press(window, "Quit")  # no longer blocked
    wait_for("the program to end", lambda: not running(pid))
    print("blocked presses did nothing; the unblocked Quit ended the program")


if __name__ == "__main__":
    main()
