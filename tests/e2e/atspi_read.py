#!/usr/bin/python3
"""Reads what a screen reader gets from the running Quendar over AT-SPI.

    atspi_read.py PID DAY

Waits (up to 120 s) for the application with process id PID on the
accessibility bus, finds the month sheet (the list whose items are the days)
and the phase line (the list named "Mondphasen ..."), and prints, one per
line, with line breaks inside names written as "\\n":

    title<TAB>the sheet's name, the month's title
    day<TAB>the name of day DAY of the sheet
    phases<TAB>the phase line's name
    phase<TAB>the name of each entry of the phase line, in order

Exit status 0 when all were found, 1 otherwise.
"""
import sys
import time

import pyatspi

from atspi_common import application, flat, walk


def read(app, day):
    sheet = line = None
    for node in walk(app):
        if node.getRole() != pyatspi.ROLE_LIST:
            continue
        if node.name.startswith("Mondphasen"):
            line = node
        elif node.childCount >= 28:
            sheet = node
    if sheet is None or line is None or day > sheet.childCount:
        return None
    rows = [("title", sheet.name), ("day", sheet[day - 1].name), ("phases", line.name)]
    rows += [("phase", entry.name) for entry in line]
    return rows


def main():
    pid, day = int(sys.argv[1]), int(sys.argv[2])
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        try:
            app = application(pid)
            rows = read(app, day) if app is not None else None
        except Exception as error:  # the tree changed under the walk: try again
            print(f"retrying after: {error}", file=sys.stderr)
            rows = None
        if rows:
            for key, value in rows:
                print(f"{key}\t{flat(value)}")
            return 0
        time.sleep(0.2)
    print(f"no accessible Quendar sheet and phase line for process {pid}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
