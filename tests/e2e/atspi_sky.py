#!/usr/bin/python3
"""Reads the window "Am Himmel" of the running Quendar over AT-SPI.

    atspi_sky.py PID

Prints, one per line, with line breaks inside names written as "\\n":

    label<TAB>name<TAB>description
                            every label of the window (the title, the
                            cursor's line, the facts), in tree order
    table<TAB>name<TAB>rows the plot as a table and its number of rows

Exit status 0 when the window is there and showing, 1 otherwise (also while
the application is not yet on the bus: the caller waits and asks again).
"""
import sys

import pyatspi

from atspi_common import application, flat, walk


def main():
    pid = int(sys.argv[1])
    try:
        app = application(pid)
        if app is None:
            return 1
        for frame in app:
            if frame.name != "Am Himmel" or not frame.getState().contains(pyatspi.STATE_SHOWING):
                continue
            for node in walk(frame):
                role = node.getRole()
                if role == pyatspi.ROLE_LABEL:
                    print(f"label\t{flat(node.name)}\t{flat(node.description)}")
                elif role == pyatspi.ROLE_TABLE:
                    print(f"table\t{flat(node.name)}\t{node.queryTable().nRows}")
            return 0
    except Exception as error:  # the tree changed under the walk: the caller asks again
        print(f"retrying after: {error}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
