#!/usr/bin/python3
"""Checks what Orca has spoken, from its debug log, for one step of a test.

    orca_speech.py LOG OFFSET [--must REGEX]... [--never REGEX]...
                   [--never-sent REGEX]... [--once REGEX]... [--seconds N]

Reads the utterances ("SPEECH OUTPUT" records) that Orca has logged in LOG
from byte OFFSET on, waiting (up to N seconds, 120 by default: a bound for a hang) until the
--must patterns have been spoken in the order given, each matching a whole
utterance, and then until Orca has been silent for 2 s.  Then checks
that no utterance matches a --never pattern, that no text sent to the
speech server (the log's "Speaking" records, after Orca's own replacement
of symbols by their names) matches a --never-sent pattern, that each --once
pattern matches one utterance at most, and that no text comes twice (but
a key's echo or one of Orca's short messages).  Prints the utterances, one per line (line breaks within
them written as "\\n"), and on failure what is wrong.

Exit status 0 when the step reads right, 1 otherwise.
"""
import argparse
import re
import sys
import time

RECORD_START = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ", re.M)
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*[\[{].*\Z", re.S)
SENT = re.compile(r"SPEECH DISPATCHER: Speaking '(.*)'", re.S)
# Orca reads an event within a few hundred milliseconds of it on an idle
# machine, and within a second or so on a loaded one; so long without a new
# utterance, once the step's texts have come, ends a step.  (It decides only
# when to stop listening for speech that must not come, never whether what
# must come came: that is waited for up to --seconds.)
QUIET_SECONDS = 2.0


def records(text):
    """The log's records: a line with a time stamp and the lines after it."""
    starts = [m.start() for m in RECORD_START.finditer(text)]
    for begin, end in zip(starts, starts[1:] + [len(text)]):
        yield text[begin:end].rstrip("\n")


def read(path, offset):
    """(utterances, texts sent to the speech server) since offset.  A record
    that Orca is still writing does not match yet."""
    with open(path, "rb") as log:
        log.seek(offset)
        text = log.read().decode("utf-8", errors="replace")
    said, sent = [], []
    for record in records(text):
        body = RECORD_START.sub("", record, count=1)
        if match := SPOKEN.match(body):
            said.append(match.group(1))
        elif match := SENT.match(body):
            sent.append(match.group(1))
    return said, sent


def in_order(said, patterns):
    """Whether the patterns match utterances of said in that order."""
    at = 0
    for pattern in patterns:
        while at < len(said) and not pattern.fullmatch(said[at]):
            at += 1
        if at == len(said):
            return False
        at += 1
    return True


def is_text(utterance):
    """Whether an utterance is a text of the program rather than a key's echo
    (Orca says a key's name with a space after it, "Bild ab ") or one of
    Orca's short messages ("ausgewählt")."""
    return not utterance.endswith(" ") and len(utterance) > 12


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("offset", type=int)
    parser.add_argument("--must", action="append", default=[])
    parser.add_argument("--never", action="append", default=[])
    parser.add_argument("--never-sent", action="append", default=[])
    parser.add_argument("--once", action="append", default=[])
    parser.add_argument("--seconds", type=float, default=120)
    args = parser.parse_args()
    must = [re.compile(p, re.S) for p in args.must]

    deadline = time.monotonic() + args.seconds
    said, sent = read(args.log, args.offset)
    while not in_order(said, must) and time.monotonic() < deadline:
        time.sleep(0.1)
        said, sent = read(args.log, args.offset)
    # Then until Orca has been silent for a while.
    quiet_since, count = time.monotonic(), len(said)
    while time.monotonic() - quiet_since < QUIET_SECONDS and time.monotonic() < deadline + 5:
        time.sleep(0.1)
        said, sent = read(args.log, args.offset)
        if len(said) != count:
            quiet_since, count = time.monotonic(), len(said)

    for utterance in said:
        print("  " + utterance.replace("\n", "\\n"))
    faults = []
    if not in_order(said, must):
        faults.append("not spoken, in this order: " + " | ".join(args.must))
    for pattern in args.never:
        faults += [f"spoken: {u!r} (matches {pattern!r})" for u in said if re.search(pattern, u, re.S)]
    for pattern in args.never_sent:
        faults += [f"sent to the speech server: {s!r}" for s in sent if re.search(pattern, s, re.S)]
    for pattern in args.once:
        hits = [u for u in said if re.fullmatch(pattern, u, re.S)]
        if len(hits) > 1:
            faults.append(f"spoken {len(hits)} times: {hits[0]!r}")
    texts = [u for u in said if is_text(u)]
    faults += [f"spoken twice: {u!r}" for u in sorted(set(texts)) if texts.count(u) > 1]
    for fault in faults:
        print("FAULT: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
