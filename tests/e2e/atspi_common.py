"""What atspi_read.py and atspi_listen.py share: finding the running program
on the accessibility bus and walking its tree of accessible objects."""
import pyatspi


def flat(text):
    """A text on one line, its line breaks written as "\\n"."""
    return (text or "").replace("\n", "\\n")


def application(pid):
    """The accessible application of process PID, or None while there is none."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(node, depth=0):
    """NODE and its descendants, depth first, at most 12 levels deep."""
    if node is None or depth > 12:
        return
    yield node
    for child in node:
        yield from walk(child, depth + 1)
