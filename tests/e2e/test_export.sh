#!/bin/bash
# End-to-end test of "Mondphasen exportieren…" on a virtual X server, driven
# from the keyboard alone with xdotool: Ctrl+E, Enter on the shown year, then
# in the save dialog Enter on the default name, or a typed path and Enter;
# the file appears and Debian's python3-icalendar reads it.  Saving over that
# file again brings the save dialog's question, whose default keeps the file;
# a refused range keeps the years' dialog open, and a cancelled long export
# writes nothing.  Qt's file dialog keeps no state under the home
# (~/.config/QtProject.conf): Quendar keeps one setting, and none here.
#
#   test_export.sh QUENDAR
#
# Needs Xvfb, openbox, xdotool, import (imagemagick) and python3-icalendar.
# Set QUENDAR_E2E_SHOTS to a directory to keep the screenshots.  Exit status
# 0 on success, 77 when a tool is missing outside CI.
set -u

quendar=$1
source "$(dirname "${BASH_SOURCE[0]}")/e2e_session.sh"

need_tools Xvfb openbox xdotool xwininfo xprop import
/usr/bin/python3 -c 'import icalendar' 2>/dev/null || missing python3-icalendar

export TZ=Europe/Berlin
scratch_dir quendar_pid

# A home of its own, with the documents folder the save dialog starts in.
home=$work/home
mkdir -p "$home/Documents" "$work/out"

shot() { import -window root "png:$work/$1" 2>/dev/null; }
# window_named TITLE: sets dialog to the visible window of the program whose
# title begins with TITLE (Qt adds " — Quendar").
window_named() {
    dialog=$(xdotool search --all --onlyvisible --pid "$quendar_pid" --name "^$1" 2>/dev/null | tail -n1)
    [ -n "$dialog" ]
}
window_gone() { ! window_named "$1"; }
windows() { xdotool search --all --onlyvisible --pid "$quendar_pid" --name '.' 2>/dev/null | wc -l; }
more_windows_than() { [ "$(windows)" -gt "$1" ]; }

# check_file FILE: the phases of 2026 as python3-icalendar reads them.
check_file() {
    /usr/bin/python3 - "$1" <<'EOF'
import datetime, sys, icalendar
calendar = icalendar.Calendar.from_ical(open(sys.argv[1], "rb").read())
events = [c for c in calendar.walk() if c.name == "VEVENT"]
starts = {e.decoded("DTSTART").astimezone(datetime.timezone.utc).replace(tzinfo=None): str(e.get("SUMMARY"))
          for e in events}
assert str(calendar.get("X-WR-CALNAME")) == "Mondphasen", calendar.get("X-WR-CALNAME")
phases = [e for e in events if str(e.get("UID")).startswith("mondphase-")]
assert len(phases) == 50, f"{len(phases)} phases"
assert starts.get(datetime.datetime(2026, 12, 24, 1, 28)) == "🌕 Vollmond", "no full moon on 24 December 01:28 UTC"
# Beside them, by default, the eclipses Berlin sees, each from its first to
# its last contact: the Sun's of 12 August and the Moon's of 28 August.
eclipses = {str(e.get("UID")).split("@")[0]: e for e in events if "finsternis-" in str(e.get("UID"))}
assert sorted(eclipses) == ["mondfinsternis-20260828", "sonnenfinsternis-20260812"], sorted(eclipses)
for uid, e in eclipses.items():
    assert e.decoded("DTEND") > e.decoded("DTSTART"), uid
assert str(eclipses["sonnenfinsternis-20260812"].get("SUMMARY")) == "Partielle Sonnenfinsternis in Berlin"
print(f"{sys.argv[1]}: {len(phases)} phases, full moon 2026-12-24 01:28 UTC, eclipses {sorted(eclipses)}")
EOF
}

# open_save_dialog: Ctrl+E in the main window, the years' dialog with the
# shown year, Enter, the save dialog.
open_save_dialog() {
    xdotool windowactivate --sync "$wid" >/dev/null 2>&1
    xdotool key --clearmodifiers ctrl+e
    wait_for 120 window_named "Mondphasen exportieren" || { xdotool search --all --pid "$quendar_pid" --name . | while read -r w; do xdotool getwindowname "$w"; done; fail "Ctrl+E opened no dialog"; }
    wait_for 120 window_active "$dialog" || fail "the years' dialog did not get the keyboard"
    shot "years$1.png"
    xdotool key Return
    wait_for 120 window_named 'Mondphasen speichern' || fail "Enter in the years' dialog opened no save dialog"
    save_dialog=$dialog
    wait_for 120 window_active "$save_dialog" || fail "the save dialog did not get the keyboard"
    shot "save$1.png"
}

step "virtual X server and window manager"
start_x11_session || fail "$x11_error"
echo "display $DISPLAY"

step "start the program"
# On one core, so that the thousand years below take seconds on any machine
# (about 7 s of one core's time with the eclipses and apsides) and Escape
# comes while they are computed.
taskset -c 0 env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u LANGUAGE -u LC_TIME -u XDG_DOCUMENTS_DIR \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 QT_QPA_PLATFORM=xcb \
    "$quendar" </dev/null >"$work/quendar.log" 2>&1 &
quendar_pid=$!
await_window "$quendar_pid" "$work/quendar.log"

step "show a day of 2026"
xdotool windowactivate --sync "$wid" || fail "cannot activate the window"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 '15.03.2026'
xdotool key Return

step "a year outside the calendar is refused with the reason, the dialog stays"
xdotool key --clearmodifiers ctrl+e
wait_for 120 window_named 'Mondphasen exportieren' || fail "Ctrl+E opened no dialog"
wait_for 120 window_active "$dialog" || fail "the years' dialog did not get the keyboard"
years_dialog=$dialog
window_size "$years_dialog"
short=$height
xdotool type --delay 40 1700
xdotool key Return
# The reason shows below the boxes: the dialog grows once Enter is handled.
grown() { window_size "$years_dialog" && (( height > short )); }
wait_for 120 grown || fail "no reason shown for 1700"
shot refused.png
# Had Enter accepted 1700, the save dialog's window would have been made
# before the dialog grew: mapped or not, there is none.
[ -z "$(xdotool search --all --pid "$quendar_pid" --name '^Mondphasen speichern' 2>/dev/null)" ] ||
    fail "a save dialog opened for 1700"
window_named 'Mondphasen exportieren' || fail "the years' dialog closed on 1700"
xdotool key Escape
wait_for 120 window_gone 'Mondphasen exportieren' || fail "Escape did not close the years' dialog"

step "Ctrl+E, Enter, Enter: the default name in the documents folder"
open_save_dialog 1
xdotool key Return
default_file=$home/Documents/Mondphasen-2026.ics
wait_for 120 test -s "$default_file" || fail "no $default_file; program output: $(cat "$work/quendar.log")"
wait_for 120 window_gone 'Mondphasen speichern' || fail "the save dialog is still open"
check_file "$default_file" || fail "the default file does not read as the phases and eclipses of 2026"

step "Ctrl+E, Enter, a typed path, Enter"
typed_file=$work/out/Phasen.ics
open_save_dialog 2
xdotool type --delay 30 "$typed_file"
shot typed.png
xdotool key Return
wait_for 120 test -s "$typed_file" || fail "no $typed_file; program output: $(cat "$work/quendar.log")"
check_file "$typed_file" || fail "the typed file does not read as the phases and eclipses of 2026"
[ "$(ls "$work/out")" = Phasen.ics ] || fail "more than the file in its folder: $(ls -A "$work/out")"

step "the same path again: the question before replacing, answered with its default"
touch -d '2001-01-01' "$typed_file"
before=$(stat -c %Y "$typed_file")
open_save_dialog 3
count=$(windows)
xdotool type --delay 30 "$typed_file"
xdotool key Return
wait_for 120 more_windows_than "$count" || fail "no question before replacing $typed_file"
question=$(xdotool search --all --onlyvisible --pid "$quendar_pid" --name '.' 2>/dev/null | grep -vx "$save_dialog" |
           grep -vx "$wid" | tail -n1)
wait_for 120 window_active "$question" || fail "the question did not get the keyboard"
shot overwrite.png
xdotool key Return
# The answer closes the question and gives the keyboard back to the save
# dialog, which Escape then closes.
wait_for 120 window_active "$save_dialog" || fail "the save dialog did not get the keyboard back"
xdotool key Escape
wait_for 120 window_gone 'Mondphasen speichern' || fail "the save dialog is still open"
[ "$(stat -c %Y "$typed_file")" = "$before" ] || fail "the file was replaced without a yes"

step "a thousand years take a while: the progress shows, Escape cancels, nothing is written"
# The program runs on one core: the thousand years with the eclipses and
# apsides take seconds of its time on any machine (about 7 s here).  Escape
# comes once the export has had half a second of CPU time, while the
# progress shows; then the program must stop computing at once (its CPU time
# after Escape stays below what it had spent until then, where an export
# that went on would spend seconds more) and write nothing.
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+e
wait_for 120 window_named 'Mondphasen exportieren' || fail "Ctrl+E opened no dialog"
wait_for 120 window_active "$dialog" || fail "the years' dialog did not get the keyboard"
xdotool type --delay 40 2000
xdotool key Tab
xdotool type --delay 40 2999
xdotool key alt+p
xdotool key Return
wait_for 120 window_named 'Mondphasen speichern' || fail "Enter in the years' dialog opened no save dialog"
wait_for 120 window_active "$dialog" || fail "the save dialog did not get the keyboard"
long_file=$home/Documents/Mondphasen-2000-2999.ics
started=$(cpu_ticks "$quendar_pid")
xdotool key Return
wait_for 120 window_gone 'Mondphasen speichern' || fail "the save dialog is still open"
wait_for 120 window_named 'Mondphasen exportieren' || fail "no progress for a thousand years"
progress=$dialog
wait_for 120 window_active "$progress" || fail "the progress did not get the keyboard"
computed_a_while() { (( $(cpu_ticks "$quendar_pid") - started >= 50 )) || ! window_named 'Mondphasen exportieren'; }
wait_for 120 computed_a_while || fail "the program computed nothing for 120 s"
window_named 'Mondphasen exportieren' && [ ! -e "$long_file" ] ||
    fail "the thousand years were done in $(( $(cpu_ticks "$quendar_pid") - started )) ticks, before the test could cancel them"
shot progress.png
escaped=$(cpu_ticks "$quendar_pid")
xdotool key Escape
wait_for 120 window_gone 'Mondphasen exportieren' || fail "Escape did not cancel the export"
wait_for 120 idle "$quendar_pid" || fail "the program still computes 120 s after Escape"
before=$((escaped - started)) after=$(($(cpu_ticks "$quendar_pid") - escaped))
echo "CPU time: $before ticks computing before Escape, $after after it"
[ -e "$long_file" ] && fail "a cancelled export wrote its file"
(( after < before )) || fail "the export went on after Escape ($after ticks after it, $before before)"
[ "$(ls -A "$home/Documents")" = Mondphasen-2026.ics ] || fail "a cancelled export left $(ls -A "$home/Documents")"

step "Qt's save dialog left no state of its own: nothing but the exports under the home"
left=$(cd "$home" && find . -type f | sort)
[ "$left" = "./Documents/Mondphasen-2026.ics" ] || fail "files under the home besides the export: $left"

step "close the window"
close_window "$wid" "$quendar_pid" 120 || fail "the program is still running 120 s after the close"
quendar_pid=
[ "$close_status" = 0 ] || fail "exit status $close_status; program output: $(cat "$work/quendar.log")"
echo "PASS"
