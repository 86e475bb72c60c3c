#!/usr/bin/python3
"""Starts Debian's Orca (/usr/bin/orca) as a test needs it.

    orca_launch.py DEBUG_FILE [LEVEL] [ORCA ARGUMENTS...]

What /usr/bin/orca does with --debug-file, with two differences:

- the debug file is written line by line, so that a test can read what
  Orca has spoken so far (Orca opens it with Python's default buffering and
  writes it in blocks of 8 KiB);
- another Orca of the same user, such as a test running beside this one,
  does not keep this one from starting.  Orca looks for others by process
  name (pgrep -x orca) across the whole machine, not on its session bus,
  and ends with "Another Orca process is already running" when it finds one.

LEVEL is the debug level by name (INFO, the default, logs what is spoken;
ALL logs every event as well).
"""
import sys

ORCA = "/usr/bin/orca"


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    debug_path = sys.argv[1]
    level = sys.argv[2] if len(sys.argv) > 2 else "INFO"
    sys.argv = [ORCA] + sys.argv[3:]

    with open(ORCA, encoding="utf-8") as source:
        code = compile(source.read(), ORCA, "exec")
    orca = {"__name__": "orca_launch", "__file__": ORCA}
    exec(code, orca)  # defines Orca's main() and its helpers, runs nothing

    from orca import debug
    debug.debugLevel = getattr(debug, "LEVEL_" + level)
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(debug_path, "w", buffering=1, encoding="utf-8")
    orca["otherOrcas"] = lambda: []
    return orca["main"]()


if __name__ == "__main__":
    sys.exit(main())
