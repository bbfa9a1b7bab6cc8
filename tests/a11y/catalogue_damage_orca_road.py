# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
"""The catalogue on a collection with a damaged record, heard through the real Orca screen
reader, keyboard only: the status bar says how many are damaged and what to do, the damaged row
says it is damaged, and File, Repair says what it did. Orca and the program are started by
orca_road.py's run_road.

Usage: catalogue_damage_orca_road.py PROGRAM WORKDIR   (inside an X display and a D-Bus session)
Prints each step's speech; exits 1 if any step missed what it must say.
"""

import os
import sys

from catalogue_orca_road import TITLE, record
from orca_road import keys, run_road

# Four videos; the second one's title block does not end in its zero bytes (byte 39 is 1).
DAMAGED = bytearray(record("AMELIE", "ANNA", 2, 2, 0, 2001) +
                    record("ALIEN", "BOB", 1, 57, 0, 1979) +
                    record("HEAT", "CHLOE", 2, 50, 0, 1995) +
                    record("BRAZIL", "ANNA", 2, 22, 0, 1985))
DAMAGED[108 + 39] = 1


def road(orca, step, start):
    step("the catalogue starts on the damaged collection",
         lambda: orca.wait_for_log("table with 4 rows"), TITLE, offset=start)
    # In the search box, where a keypad Enter that Orca lets through changes nothing.
    step("Ctrl+F: the search box", lambda: keys("ctrl+f"), "Find")
    step("read status bar: how many are damaged and what to do",
         lambda: keys("Insert+KP_Enter", "Insert+KP_Enter"),
         "1 damaged record, marked: File, Repair makes it whole")
    step("Escape: back to the table", lambda: keys("Escape"), "Videos")
    step("Down and Left: the damaged video's number says so", lambda: keys("Down", "Left"),
         "2, damaged")
    step("Alt+F, then A: Repair, and what it did to which video", lambda: keys("alt+f", "a"),
         "1 damaged record repaired; the file before is kept as videos.dat~",
         "Video 2: the title \"ALIEN\" kept")
    step("Return: the message closes", lambda: keys("Return"), TITLE)


if __name__ == "__main__":
    sys.exit(run_road(os.path.abspath(sys.argv[1]), sys.argv[2], road, args=["videos.dat"],
                      files=[("videos.dat", bytes(DAMAGED))]))
