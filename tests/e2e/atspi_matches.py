#!/usr/bin/python3
"""Whether the dialog "Ort" of the running Quendar lists a match of a name.

    atspi_matches.py PID NAME

The dialog searches off the main thread and fills its list ("Gefundene
Orte") when the search is done: a test waits for this before it takes a
match.  Exit status 0 when the list holds a city NAME ("NAME, ..."), 1 when
not (yet), or when the program is not on the accessibility bus.
"""
import sys

import pyatspi

from atspi_common import application, walk


def main():
    pid, name = int(sys.argv[1]), sys.argv[2]
    try:
        app = application(pid)
        if app is None:
            return 1
        for node in walk(app):
            if node.getRole() == pyatspi.ROLE_LIST and node.name == "Gefundene Orte":
                if any(item is not None and item.name.startswith(name + ",") for item in node):
                    return 0
    except Exception:  # the tree changed under the walk: not yet
        return 1
    return 1


if __name__ == "__main__":
    sys.exit(main())
