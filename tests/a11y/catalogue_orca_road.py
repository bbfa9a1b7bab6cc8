# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
"""A blind user's road through the catalogue with the real Orca screen reader, keyboard only: the
table and its headers, the search and its totals, the status bar, the change dialog, a delete
with its question, and undo. Orca and the program are started by orca_road.py's run_road.

Usage: catalogue_orca_road.py PROGRAM WORKDIR   (inside an X display and a D-Bus session)
Prints each step's speech; exits 1 if any step missed what it must say.
"""

import os
import struct
import sys

from orca_road import keys, run_road, type_text

TITLE = "videos.dat \u2013 Video Records Catalogue"


def record(title, owner, hours, minutes, seconds, year):
    return (title.encode().ljust(40, b"\0") + owner.encode().ljust(52, b"\0") +
            struct.pack("<4i", hours, minutes, seconds, year))


# The file the catalogue opens: four videos, two of them of one title that "amelie" finds.
VIDEOS = (record("AM\u00e9LIE", "ANNA", 2, 2, 0, 2001) + record("ALIEN", "BOB", 1, 57, 0, 1979) +
          record("AM\u00e9LIE", "CHLO\u00e9", 1, 0, 5, 1979) +
          record("BRAZIL", "ANNA", 2, 22, 0, 1985))

# A sheet typed in a spreadsheet, to import.
SHEET = b"Title,Owner,Length,Year\nDune,Dan,2:17:00,1984\nHeat,Bob,2:50:00,1995\n"


def road(orca, step, start):
    """The catalogue's road, on VIDEOS."""

    def read_status_bar():
        keys("Insert+KP_Enter", "Insert+KP_Enter")

    step("the catalogue starts on videos.dat", lambda: orca.wait_for_log("table with 4 rows"),
         TITLE, "Videos", "table with 4 rows 5 columns", offset=start)
    step("Down: the next video", lambda: keys("Down"), "ALIEN")
    step("Right: its owner, with the column's header", lambda: keys("Right"), "Owner", "BOB")
    step("Ctrl+F: the search box", lambda: keys("ctrl+f"), "Find")
    step("type amelie: the totals of what is shown",
         lambda: type_text("amelie"), "2 videos of 4 shown, total length 3 hours, 2 minutes")
    # In the search box, where a keypad Enter that Orca lets through changes nothing.
    step("read status bar: the totals", read_status_bar,
         "2 videos of 4 shown, total length 3 hours, 2 minutes")
    step("Escape: back to the table, every video", lambda: keys("Escape"), "Videos")
    step("Return: the change dialog of the video selected before the search",
         lambda: keys("Return"), "Change Video 2 dialog", "Title:")
    step("Escape: the dialog closes", lambda: keys("Escape"), TITLE)
    step("Delete: the question names the video", lambda: keys("Delete"),
         "Delete 1 video from videos.dat?", "ALIEN (BOB, 1979, 1:57:00)")
    step("Return: deleted, and said so", lambda: keys("Return"),
         "1 video deleted; the file before is kept as videos.dat~")
    step("Ctrl+Z: undone, and said so", lambda: keys("ctrl+z"), "Delete of 1 video undone")
    step("Ctrl+T: the statistics, their numbers as text", lambda: keys("ctrl+t"),
         "Statistics of videos.dat", "All 4 videos of the collection, total length 7 hours")
    step("Tab: the numbers as a table", lambda: keys("Tab"), "Videos per decade and per owner")
    step("Escape: back to the catalogue", lambda: keys("Escape"), TITLE)
    step("Ctrl+I: the file dialog for a sheet", lambda: keys("ctrl+i"), "Import Videos")
    step("sheet.csv, Return: the import's preview", lambda: (type_text("sheet.csv"),
                                                              keys("Return")),
         "Import sheet.csv", "2 videos will be stored in videos.dat.")
    step("Return: imported, and said so", lambda: keys("Return"),
         "2 videos from sheet.csv imported; the file before is kept as videos.dat~")
    step("Ctrl+Z: the whole import undone", lambda: keys("ctrl+z"),
         "Import of 2 videos from sheet.csv undone")


if __name__ == "__main__":
    sys.exit(run_road(os.path.abspath(sys.argv[1]), sys.argv[2], road, args=["videos.dat"],
                      files=[("videos.dat", VIDEOS), ("sheet.csv", SHEET)]))
