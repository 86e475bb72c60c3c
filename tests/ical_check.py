#!/usr/bin/python3
"""The exported iCalendar file, read by a real parser (Debian's python3-icalendar).

    ical_check.py EXPORT_ICS

EXPORT_ICS writes the file as the program's export does (tests/export_ics.cpp).
Checks the phases of 2026 (Berlin's years): 50 events, the full moon of
24 December 2026 at 01:28 UTC, UIDs that stay the same in a second export, the
line ends and the folding; and across 2199/2200 the change to all-day events
with their folded, escaped description.  Exit status 0 on success, 77 when
python3-icalendar is missing outside CI.
"""
import datetime
import os
import subprocess
import sys
import tempfile

try:
    import icalendar
except ImportError:
    if os.environ.get("CI") == "true":
        sys.exit("FAIL: python3-icalendar is not installed")
    print("SKIP: python3-icalendar is not installed")
    sys.exit(77)

export_ics = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def export(first, last, path):
    subprocess.run([export_ics, str(first), str(last), "Europe/Berlin", path], check=True)
    with open(path, "rb") as f:
        return f.read()


def check_lines(name, raw):
    """CRLF after every line and nothing else; at most 75 octets a line."""
    check(raw.endswith(b"\r\n"), f"{name}: does not end with CRLF")
    lines = raw.split(b"\r\n")[:-1]
    for number, line in enumerate(lines, 1):
        check(b"\r" not in line and b"\n" not in line, f"{name}: line {number} has a bare CR or LF")
        check(len(line) <= 75, f"{name}: line {number} has {len(line)} octets")
        line.decode("utf-8")  # every piece on its own: no cut inside a character
    return lines


def events(raw):
    calendar = icalendar.Calendar.from_ical(raw)
    return calendar, [c for c in calendar.walk() if c.name == "VEVENT"]


utc = datetime.timezone.utc
quarters = {"🌑 Neumond", "🌓 Erstes Viertel", "🌕 Vollmond", "🌗 Letztes Viertel"}

with tempfile.TemporaryDirectory() as scratch:
    first = export(2026, 2026, os.path.join(scratch, "first.ics"))
    second = export(2026, 2026, os.path.join(scratch, "second.ics"))
    far = export(2199, 2200, os.path.join(scratch, "far.ics"))

check_lines("2026", first)
calendar, phases = events(first)
for key, value in [("VERSION", "2.0"), ("CALSCALE", "GREGORIAN"), ("X-WR-CALNAME", "Mondphasen")]:
    check(str(calendar.get(key)) == value, f"{key} is {calendar.get(key)!r}, not {value!r}")
check("Quendar" in str(calendar.get("PRODID")), f"PRODID {calendar.get('PRODID')!r} does not name Quendar")
check(len(phases) == 50, f"{len(phases)} events in 2026, not 50")

starts = {}
for event in phases:
    summary = str(event.get("SUMMARY"))
    check(summary in quarters, f"unexpected SUMMARY {summary!r}")
    check("DTEND" not in event and "DURATION" not in event, f"{summary}: has an end")
    check(str(event.get("TRANSP")) == "TRANSPARENT", f"{summary}: not TRANSPARENT")
    check("DTSTAMP" in event and "UID" in event, f"{summary}: no DTSTAMP or UID")
    start = event.decoded("DTSTART")
    check(isinstance(start, datetime.datetime) and start.utcoffset() == datetime.timedelta(0),
          f"{summary}: DTSTART {start!r} is not a UTC time")
    check(start.second == 0 and start.microsecond == 0, f"{summary}: DTSTART {start} not to the minute")
    starts[start.astimezone(utc).replace(tzinfo=None)] = summary
check(starts.get(datetime.datetime(2026, 12, 24, 1, 28)) == "🌕 Vollmond",
      "no full moon on 2026-12-24 at 01:28 UTC; December: "
      + ", ".join(f"{s} {t:%d. %H:%M}" for t, s in sorted(starts.items()) if t.month == 12))

uids = [str(e.get("UID")) for e in phases]
check(len(set(uids)) == len(uids), "UIDs repeat within one export")
_, again = events(second)
check(uids == [str(e.get("UID")) for e in again], "UIDs differ between two exports")

# 2199 keeps its times; from 2200 on the phases are all-day events whose
# description (longer than a line, with a comma and two lines) says why.
far_lines = check_lines("2199-2200", far)
check(any(line.startswith(b" ") for line in far_lines), "2199-2200: no line is folded")
_, far_phases = events(far)
timed = [e for e in far_phases if isinstance(e.decoded("DTSTART"), datetime.datetime)]
untimed = [e for e in far_phases if not isinstance(e.decoded("DTSTART"), datetime.datetime)]
check(timed and all(e.decoded("DTSTART").year == 2199 for e in timed), "timed events are not those of 2199")
check(untimed and all(e.decoded("DTSTART").year == 2200 for e in untimed), "all-day events are not those of 2200")
check(all("DESCRIPTION" not in e for e in timed), "a timed event has a description")
for event in untimed:
    description = str(event.get("DESCRIPTION"))
    check(description.startswith("Ohne Uhrzeit: So weit voraus sind die Erdrotation (ΔT)")
          and ", darum" in description and description.endswith("\nDer Tag gilt in der Zeitzone Europe/Berlin."),
          f"all-day description is {description!r}")

for failure in failures:
    print("FAIL:", failure)
if failures:
    sys.exit(1)
print(f"PASS: {len(phases)} events in 2026; {len(timed)} timed in 2199, {len(untimed)} all-day in 2200")
