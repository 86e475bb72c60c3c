#!/usr/bin/python3
"""Listens, as a screen reader does, to what the running Quendar tells AT-SPI.

    atspi_listen.py PID SECONDS

Waits (up to 120 s) for the application with process id PID on the
accessibility bus and prints, one per line, with line breaks inside texts
written as "\\n":

    button<TAB>name<TAB>description<TAB>key binding    every push button
    ready                                              listening from now on
    EVENT<TAB>role<TAB>name<TAB>detail                 each event of the program

where EVENT is "focused" (object:state-changed:focused, gained), "focus",
"shown" (object:state-changed:showing, gained: how a notification is
read) or "active-descendant", and detail is the active descendant's name,
for a focused combo box the text of its entry, and for a focused list item
the name of its list.  Ends after SECONDS.  Exit status 0, or 1 when the
program did not appear.
"""
import sys
import time

import pyatspi
from gi.repository import GLib

from atspi_common import application, flat, walk


def say(*fields):
    print("\t".join(flat(str(f)) for f in fields), flush=True)


def entry_text(node):
    """The text of a combo box's entry (the picker's digits)."""
    for child in walk(node):
        try:
            text = child.queryText()
        except NotImplementedError:
            continue
        return text.getText(0, -1)
    return ""


def main():
    pid, seconds = int(sys.argv[1]), float(sys.argv[2])
    deadline = time.monotonic() + 120
    app = None
    while app is None and time.monotonic() < deadline:
        try:
            app = application(pid)
        except Exception:  # the bus is still coming up
            app = None
        if app is None:
            time.sleep(0.2)
    if app is None:
        print(f"no accessible application for process {pid}", file=sys.stderr)
        return 1
    for node in walk(app):
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
            try:
                binding = node.queryAction().getKeyBinding(0)
            except NotImplementedError:
                binding = ""
            say("button", node.name, node.description, binding)

    def ours(source):
        try:
            return source.get_application().get_process_id() == pid
        except Exception:
            return False

    def heard(event):
        source = event.source
        if not ours(source):
            return
        kind, detail = None, ""
        if event.type.startswith("object:state-changed:focused"):
            if event.detail1 != 1:
                return
            kind = "focused"
        elif event.type.startswith("focus"):
            kind = "focus"
        elif event.type.startswith("object:state-changed:showing"):
            if event.detail1 != 1:
                return
            kind = "shown"
        elif event.type.startswith("object:active-descendant-changed"):
            kind, detail = "active-descendant", event.any_data.name if event.any_data else ""
        if kind is None:
            return
        role = source.getRoleName()
        if kind in ("focused", "focus") and source.getRole() == pyatspi.ROLE_COMBO_BOX:
            detail = entry_text(source)
        elif kind in ("focused", "focus") and source.getRole() == pyatspi.ROLE_LIST_ITEM:
            detail = source.parent.name if source.parent else ""
        say(kind, role, source.name, detail)

    pyatspi.Registry.registerEventListener(
        heard, "object:state-changed:focused", "focus:", "object:state-changed:showing",
        "object:active-descendant-changed")
    # As Orca does: the name changes keep the client's cache of names fresh.
    pyatspi.Registry.registerEventListener(lambda event: None, "object:property-change:accessible-name")
    say("ready")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
