#!/usr/bin/python3
"""Prints the notifications in the running Quendar's tree of accessible
objects, one per line: "notification<TAB>name<TAB>showing" (or "hidden").

    atspi_notifications.py PID

Exit status 0, whether there are any or not; 1 when the program is not on
the accessibility bus.
"""
import sys

import pyatspi

from atspi_common import application, flat, walk


def main():
    app = application(int(sys.argv[1]))
    if app is None:
        print(f"no accessible application for process {sys.argv[1]}")
        return 1
    for node in walk(app):
        if node.getRole() == pyatspi.ROLE_NOTIFICATION:
            showing = node.getState().contains(pyatspi.STATE_SHOWING)
            print(f"notification\t{flat(node.name)}\t{'showing' if showing else 'hidden'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
