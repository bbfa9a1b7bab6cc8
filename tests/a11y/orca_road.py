# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
"""A blind user's road through the program with the real Orca screen reader, keyboard only.

Orca starts first, as on a desktop, under openbox; the program starts once Orca's log shows that
it listens. Each step waits until Orca's log has stopped growing, presses its keys (xdotool),
then takes what Orca says within a few seconds: the SPEECH OUTPUT lines of its debug log, key
echoes left out (Orca logs those in a form of their own). No speech server runs
(SPEECHD_CMD=/bin/false); Orca logs every utterance all the same.

Usage: orca_road.py PROGRAM WORKDIR   (inside an X display and a D-Bus session)
Prints each step's speech; exits 1 if any step missed what it must say.
"""

import os
import re
import subprocess
import sys
import time

SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'( ?)\{")
SETTLE = 0.8  # seconds without a new log line that count as "Orca has finished speaking"
HEAR = 6  # seconds within which a step's speech must come
LIMIT = 60  # seconds for anything else

MAIN = "Main Form of Final Death!"
ENTRY = "Get the happy, feel - nice data!"
BROWSE = "Display the super feel - nice data!"


class Orca:
    def __init__(self, work):
        self.log = os.path.join(work, "orca.log")
        # A copy of Orca's launcher that neither looks for nor ends other users' Orcas (other
        # runs may share this machine) and writes its log line by line.
        with open("/usr/bin/orca") as original:
            launcher = original.read()
        launcher = launcher.replace("    if otherOrcas():", "    if False:")
        launcher = launcher.replace("open(args.debug_file, 'w')",
                                    "open(args.debug_file, 'w', buffering=1)")
        path = os.path.join(work, "orca-launcher")
        with open(path, "w") as copy:
            copy.write(launcher)
        self.process = subprocess.Popen(
            ["/usr/bin/python3", path, "--debug", "--debug-file=" + self.log],
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "orca.err"), "w"))

    def text(self):
        try:
            with open(self.log, errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def size(self):
        try:
            return os.path.getsize(self.log)
        except FileNotFoundError:
            return 0

    def wait_for_log(self, needle):
        deadline = time.monotonic() + LIMIT
        while needle not in self.text():
            if time.monotonic() > deadline or self.process.poll() is not None:
                return False
            time.sleep(0.1)
        return True

    def settle(self):
        """Waits until the log has not grown for SETTLE seconds."""
        deadline = time.monotonic() + LIMIT
        last, since = self.size(), time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = self.size()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= SETTLE:
                return

    def speech_since(self, offset):
        with open(self.log, "rb") as f:
            f.seek(offset)
            lines = f.read().decode(errors="replace").splitlines()
        spoken = []
        for line in lines:
            match = SPEECH.search(line)
            if match and not match.group(2):  # an echo of a key has a blank before its brace
                spoken.append(match.group(1))
        return spoken


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "20", "--", text], check=True)


def make_step(orca, failed):
    """A step of a road: runs action once Orca is quiet; expected: texts each some utterance
    must hold. What is said is taken from offset in the log, by default from just before action.
    Prints the step's speech; a step that missed something is added to failed."""
    def step(name, action, *expected, offset=None):
        if offset is None:
            orca.settle()
            offset = orca.size()
        action()
        deadline = time.monotonic() + HEAR
        while time.monotonic() < deadline:
            spoken = orca.speech_since(offset)
            if all(any(e in s for s in spoken) for e in expected):
                break
            time.sleep(0.1)
        orca.settle()
        spoken = orca.speech_since(offset)
        missing = [e for e in expected if not any(e in s for s in spoken)]
        print("== %s%s" % (name, "" if not missing else "   FAIL: not said %r" % missing))
        for s in spoken:
            print("   SPEECH OUTPUT: %r" % s)
        if missing:
            failed.append(name)
    return step


def end(processes):
    """Ends each process still running, and reaps it."""
    for process in processes:
        if process is not None and process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def verdict(failed):
    if failed:
        print("%d step(s) missed what Orca must say: %s" % (len(failed), ", ".join(failed)))
        return 1
    print("Orca said what each step must say")
    return 0


def run_road(program, work, road, args=(), files=()):
    """Starts openbox, then Orca, and once Orca listens the program with args in WORK/data (where
    files, pairs of a name and its bytes, are written first) on X11, as on a desktop; then walks
    road(orca, step, start), start being where Orca's log stood as the program started. Ends them
    all; returns 1 if Orca did not start or a step missed what it must say, else 0."""
    openbox = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    orca = Orca(work)
    child = None
    failed = []
    try:
        if not orca.wait_for_log("Starting ATSPI registry"):
            print("FAIL Orca did not start; its log ends:\n" + orca.text()[-2000:])
            return 1
        data = os.path.join(work, "data")
        os.mkdir(data)
        for name, contents in files:
            with open(os.path.join(data, name), "wb") as f:
                f.write(contents)
        env = dict(os.environ, QT_QPA_PLATFORM="xcb")
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)  # Orca turns it on, as on a desktop
        orca.settle()
        start = orca.size()
        child = subprocess.Popen([program, *args], cwd=data, env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        road(orca, make_step(orca, failed), start)
    finally:
        end((child, orca.process, openbox))
    return verdict(failed)


def road(orca, step, start):
    """The windows' road: a file name too long and then a good one, a video stored and counted,
    and the browse window paged to its end."""

    def prepare(action):
        """Typing, not judged: what follows waits until Orca has caught up with every key,
        as a user does (behind a flood of keys, Orca drops what comes)."""
        orca.settle()
        action()
        orca.settle()

    def read_title():
        keys("Insert+KP_Enter")

    def read_status_bar():
        keys("Insert+KP_Enter", "Insert+KP_Enter")

    step("program starts", lambda: orca.wait_for_log("Enter File Name"), MAIN,
         "Enter File Name", offset=start)
    prepare(lambda: type_text("n" * 80))
    step("80-byte name, Alt+S", lambda: keys("alt+s"), "File Name is too long!")
    step("read title (Insert+KP_Enter)", read_title, MAIN)
    step("read status bar (Insert+KP_Enter twice)", read_status_bar,
         "File Name is too long! status")
    prepare(lambda: (keys("ctrl+a", "BackSpace"), type_text("videos.dat")))
    step("valid name, Alt+S", lambda: keys("alt+s"), "Get Selection push button")

    step("Alt+G: entry window", lambda: keys("alt+g"), ENTRY, "TITLE:")
    step("Tab x6 to SUBMIT, Space with empty boxes",
         lambda: keys(*["Tab"] * 6, "space"), "All data must be entered to Submit!")
    step("read title in the entry window", read_title, ENTRY)
    step("read status bar in the entry window", read_status_bar,
         "All data must be entered to Submit! status")
    prepare(lambda: (keys("Tab", "Tab", "Tab", "Tab"),  # COUNT, CLOSE, the count box, TITLE
                     type_text("Star Wars"), keys("Tab"), type_text("Alice Smith"),
                     keys("Tab"), type_text("1977"), keys("Tab"), type_text("2"), keys("Tab"),
                     type_text("1"), keys("Tab"), type_text("9"), keys("Tab")))
    step("one video typed, SUBMIT (Space)", lambda: keys("space"), "Video stored")
    # The focus went back to TITLE with the stored video: the first Tab is OWNER.
    step("Tab x7 to COUNT, Space", lambda: keys(*["Tab"] * 7, "space"), "OWNER: text",
         "Video Count 1")
    step("Tab to CLOSE, Space", lambda: keys("Tab", "space"), "Get Selection push button")

    step("Alt+D: browse window", lambda: keys("alt+d"), BROWSE)
    step("Shift+Tab x2 to OPEN FILE, Space; Shift+Tab to NEXT",
         lambda: keys("shift+Tab", "shift+Tab", "space", "shift+Tab"), "NEXT")
    step("NEXT (Space)", lambda: keys("space"),
         "Record 1: title STAR WARS, owner ALICE SMITH, year 1977, length 2:01:09")
    step("NEXT again at the end", lambda: keys("space"),
         "The end of the file has been reached!", "END")
    step("read title in the browse window", read_title, BROWSE)
    step("read status bar in the browse window", read_status_bar,
         "The end of the file has been reached! status")
    step("Tab x2 to the record number box", lambda: keys("Tab", "Tab"), "record number")


if __name__ == "__main__":
    sys.exit(run_road(os.path.abspath(sys.argv[1]), sys.argv[2], road))
