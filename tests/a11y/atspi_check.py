# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
"""The built program as a screen reader sees it, through the real AT-SPI bus: window roles and
names, status bars by role and text, and the notification each message and result is announced
by. Keys go in through the X server (xdotool); everything is read back through AT-SPI only.

Usage: atspi_check.py PROGRAM   (inside an X display and a D-Bus session)
"""

import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

LIMIT = 30  # seconds for any one wait
MAIN = "Main Form of Final Death!"
ENTRY = "Get the happy, feel - nice data!"
BROWSE = "Display the super feel - nice data!"

failures = []
heard = []  # names of notifications as they were shown


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(condition, what):
    deadline = time.monotonic() + LIMIT
    while time.monotonic() < deadline:
        pump()
        try:
            result = condition()
        except Exception:  # the tree changes under us while windows come and go
            result = None
        if result:
            return result
        time.sleep(0.02)
    check(False, "in time: " + what)
    return None


def on_showing(event):
    if event.detail1 and event.source.getRole() == pyatspi.ROLE_NOTIFICATION:
        heard.append(event.source.name)


def find(root, role, name=None):
    for node in pyatspi.findAllDescendants(root, lambda n: n.getRole() == role):
        if name is None or node.name == name:
            return node
    return None


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "video-records":
            return app
    return None


def window(role, name):
    app = application()
    if app is None:
        return None
    for top in app:
        if top.getRole() == role and top.name == name and \
                top.getState().contains(pyatspi.STATE_SHOWING):
            return top
    # A dialog belongs to its frame and is found below it as well.
    for top in app:
        found = find(top, role, name)
        if found is not None and found.getState().contains(pyatspi.STATE_SHOWING):
            return found
    return None


def keys(*names):
    subprocess.run(["xdotool", "key", "--clearmodifiers", "--delay", "40", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "5", "--", text], check=True)


def focus_window(title):
    ids = subprocess.run(["timeout", str(LIMIT), "xdotool", "search", "--sync", "--onlyvisible",
                          "--name", "^%s$" % title], capture_output=True, text=True).stdout
    if ids.split():
        subprocess.run(["xdotool", "windowfocus", "--sync", ids.split()[0]], check=True)


def announced(text, what):
    """Waits for text to be announced; it must be the one utterance of the action."""
    got = wait_for(lambda: heard, "announcement of %r (%s)" % (text, what))
    pump()
    check(got is not None and heard == [text], "%s announces %r (heard %r)" % (what, text, heard))
    heard.clear()


def focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def main(program):
    work = tempfile.mkdtemp()
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    child = subprocess.Popen([program], cwd=work, env=env)
    try:
        pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
        run(child)
    finally:
        if child.poll() is None:
            child.kill()
        child.wait()
        subprocess.run(["rm", "-rf", work])
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


def run(child):
    frame = wait_for(lambda: window(pyatspi.ROLE_FRAME, MAIN), "the main window as a frame")
    if frame is None:
        return
    check(frame.parent.getRole() == pyatspi.ROLE_APPLICATION, "the frame is a top-level window")
    bar = find(frame, pyatspi.ROLE_STATUS_BAR)
    check(bar is not None and bar.name.startswith("Student * "),
          "the main window's status bar is named by its credits line")
    edit = find(frame, pyatspi.ROLE_TEXT)
    check(edit is not None and edit.name == "Enter File Name:", "the file name box is labelled")
    focus_window(MAIN)

    # A message is announced as it appears, and the bar's name follows it.
    type_text("n" * 80)
    keys("alt+s")
    announced("File Name is too long!", "a name of 80 bytes")
    check(bar.name == "File Name is too long!", "the status bar's name is the message")

    # Binding moves the focus on to "Get Selection"; nothing else is said.
    keys("ctrl+a", "BackSpace")
    type_text("videos.dat")
    keys("alt+s")
    get = find(frame, pyatspi.ROLE_PUSH_BUTTON, "Get Selection")
    check(get is not None and wait_for(lambda: focused(get), "focus on Get Selection"),
          "after binding the focus is on Get Selection")
    check(heard == [], "binding announces nothing (heard %r)" % heard)

    # The entry window: a dialog of the main frame, with a status bar of its own.
    keys("alt+g")
    entry = wait_for(lambda: window(pyatspi.ROLE_DIALOG, ENTRY), "the entry window as a dialog")
    if entry is None:
        return
    check(entry.parent.name == MAIN and entry.parent.getRole() == pyatspi.ROLE_FRAME,
          "the entry window belongs to the main frame")
    entry_bar = find(entry, pyatspi.ROLE_STATUS_BAR)
    check(entry_bar is not None and entry_bar.name == "", "the entry window's status bar is blank")
    focus_window(ENTRY)
    title = find(entry, pyatspi.ROLE_TEXT, "TITLE:")
    wait_for(lambda: focused(title), "focus on the title box")
    keys(*["Tab"] * 6, "space")  # SUBMIT with nothing typed
    announced("All data must be entered to Submit!", "SUBMIT with empty boxes")
    check(entry_bar.name == "All data must be entered to Submit!",
          "the entry window's status bar is named by its message")
    keys("Tab", "space")  # COUNT
    announced("Video Count 0", "COUNT")
    keys("Tab", "space")  # CLOSE
    wait_for(lambda: window(pyatspi.ROLE_DIALOG, ENTRY) is None, "the entry window to close")

    # The browse window: every record, then the end, each one utterance.
    focus_window(MAIN)
    keys("alt+d")
    browse = wait_for(lambda: window(pyatspi.ROLE_DIALOG, BROWSE), "the browse window as a dialog")
    if browse is None:
        return
    focus_window(BROWSE)
    count = find(browse, pyatspi.ROLE_TEXT, "Video Count, record number")
    check(count is not None, "the browse window's number box is named as the record number")
    open_file = find(browse, pyatspi.ROLE_PUSH_BUTTON, "OPEN FILE")
    keys("shift+Tab", "shift+Tab")  # from CLOSE back past the number box
    check(wait_for(lambda: focused(open_file), "focus on OPEN FILE"), "OPEN FILE has the focus")
    keys("space")
    next_button = find(browse, pyatspi.ROLE_PUSH_BUTTON, "NEXT")
    wait_for(lambda: next_button.getState().contains(pyatspi.STATE_SHOWING), "NEXT to show")
    check(heard == [], "a successful OPEN FILE announces nothing (heard %r)" % heard)
    keys("shift+Tab")
    check(wait_for(lambda: focused(next_button), "focus on NEXT"), "NEXT has the focus")
    keys("space")  # on an empty file
    announced("The end of the file has been reached! Record number END", "NEXT at the end")

    keys("alt+F4")
    child.terminate()


if __name__ == "__main__":
    sys.exit(main(os.path.abspath(sys.argv[1])))
