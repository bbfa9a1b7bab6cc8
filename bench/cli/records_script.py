#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
"""The companion's export and import done the short way, with struct and csv: the baseline of
the companion's benchmark.

  records_script.py export FILE > CSV
  records_script.py import CSV FILE

The conversions are the companion's: texts up to the first zero byte, UTF-8 when valid, else
Latin-1; on import every field filled in, integers with an optional sign in the 32-bit range, the
length clamped, texts upper-cased (a to z only) and cut at a character boundary. The import
checks every row first, then makes one write and one sync under the program's write lock.
"""
import csv
import fcntl
import io
import os
import re
import struct
import sys

RECORD = struct.Struct("<40s52s4i")
COLUMNS = ("title", "owner", "hours", "minutes", "seconds", "year")
INTEGER = re.compile(r"[+-]?[0-9]+\Z")
CHUNK = RECORD.size * 4096


def text(field):
    field = field.split(b"\0", 1)[0]
    try:
        return field.decode("utf-8")
    except UnicodeDecodeError:
        return field.decode("latin-1")


def export(name):
    out = io.TextIOWrapper(sys.stdout.buffer, encoding="utf-8", newline="", write_through=False)
    writer = csv.writer(out, lineterminator="\r\n")
    writer.writerow(COLUMNS)
    with open(name, "rb") as records:
        whole = os.fstat(records.fileno()).st_size // RECORD.size * RECORD.size
        while whole > 0:
            chunk = records.read(min(CHUNK, whole))
            whole -= len(chunk)
            for title, owner, hours, minutes, seconds, year in RECORD.iter_unpack(chunk):
                writer.writerow((text(title), text(owner), hours, minutes, seconds, year))
    out.flush()


def fail(message):
    sys.exit("records_script.py: " + message)


def number(textual, where):
    if not INTEGER.match(textual):
        fail(f"{where}: '{textual}' is not a valid integer value")
    value = int(textual)
    if not -2**31 <= value < 2**31:
        fail(f"{where}: '{textual}' is not a valid integer value")
    return value


def cut(data, limit):
    if len(data) <= limit:
        return data
    end = limit
    while end > 0 and limit - end < 3 and data[end] & 0xC0 == 0x80:
        end -= 1
    return data[:end]


def import_rows(csv_name, name):
    with open(csv_name, newline="", encoding="utf-8-sig", errors="strict") as source:
        rows = csv.reader(source, strict=True)
        header = [column.lower() for column in next(rows)]
        if sorted(header) != sorted(COLUMNS):
            fail("line 1: the header must name " + ", ".join(COLUMNS))
        at = [header.index(column) for column in COLUMNS]
        packed = []
        for line, row in enumerate(rows, 2):
            if not row:
                continue
            if len(row) != len(COLUMNS):
                fail(f"line {line}: {len(row)} fields where the header has {len(COLUMNS)}")
            title, owner, hours, minutes, seconds, year = (row[i] for i in at)
            for value in (title, owner, year, hours, minutes, seconds):
                if not value or "\0" in value:
                    fail(f"line {line}: an empty field or a zero byte")
            year = number(year, f"line {line}")
            hours = number(hours, f"line {line}")
            minutes = number(minutes, f"line {line}")
            seconds = number(seconds, f"line {line}")
            packed.append(RECORD.pack(
                cut(title.encode("utf-8").upper(), 38), cut(owner.encode("utf-8").upper(), 49),
                hours if hours <= 23 else 0, minutes if minutes <= 59 else 0,
                seconds if seconds <= 59 else 0, year))
    fd = os.open(name, os.O_WRONLY | os.O_APPEND | os.O_CREAT, 0o666)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX)
        size = os.fstat(fd).st_size
        os.ftruncate(fd, size - size % RECORD.size)
        data = memoryview(b"".join(packed))
        while data:
            data = data[os.write(fd, data):]
        os.fdatasync(fd)
    finally:
        os.close(fd)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "export":
        export(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "import":
        import_rows(sys.argv[2], sys.argv[3])
    else:
        fail("usage: export FILE | import CSV FILE")
