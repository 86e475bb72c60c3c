#!/bin/bash
# End-to-end test of "Am Himmel" as a user opens and uses it, on a virtual X
# server: Enter on a day of the sheet opens the window beside the main one,
# Right moves its cursor, PageDown in the sheet moves the day it shows, Escape
# closes it.  What the window shows is read over AT-SPI (atspi_sky.py), as a
# screen reader reads it.
#
#   test_skyview.sh QUENDAR
#
# Needs Xvfb, openbox, xdotool, xwininfo and xprop (x11-utils), import
# (imagemagick), dbus-run-session, the AT-SPI bus (at-spi2-core) and Debian's
# python3 with pyatspi.  Set QUENDAR_E2E_SHOTS to a directory to keep the
# screenshots.  Exit status 0 on success, 77 when a tool is missing outside
# CI.
set -u

quendar=$1
read_sky=$(dirname "$0")/atspi_sky.py
source "$(dirname "${BASH_SOURCE[0]}")/e2e_session.sh"

need_tools Xvfb openbox xdotool xwininfo xprop import
atspi_session "$@"
export TZ=Europe/Berlin

scratch_dir quendar_pid

# sky_shows REGEX: the window "Am Himmel" is showing and a line of what it
# reads matches (the output is kept in $work/sky.txt).
sky_shows() { /usr/bin/python3 "$read_sky" "$quendar_pid" >"$work/sky.txt" 2>>"$work/read.log" && grep -Eq "$1" "$work/sky.txt"; }
sky_closed() { ! xdotool search --all --onlyvisible --pid "$quendar_pid" --name '^Am Himmel$' >/dev/null 2>&1; }
cursor_line() { grep -E $'^label\t[0-9][0-9]:[0-9][0-9] .*Mond.*Sonne' "$work/sky.txt"; }

step "virtual X server and window manager"
start_x11_session || fail "$x11_error"

step "start the program"
mkdir -p "$work/home"
env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u LANGUAGE -u LC_TIME -u XDG_CONFIG_HOME \
    HOME="$work/home" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$quendar" </dev/null >"$work/quendar.log" 2>&1 &
quendar_pid=$!
await_window "$quendar_pid" "$work/quendar.log"
main_wid=$wid
xdotool windowactivate --sync "$main_wid" || fail "cannot activate the window"

step "24 December 2026, Enter on the day in the sheet"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 24.12.2026
xdotool key Return Tab Return
wait_for 30 sky_shows $'^label\tBerlin · Donnerstag, 24\\. Dezember 2026' ||
    fail "no window \"Am Himmel\" for 24 December: $(cat "$work/sky.txt" "$work/read.log")"
cat "$work/sky.txt"
grep -Eq $'^table\t.*\t25$' "$work/sky.txt" || fail "the plot is no table of 25 hourly rows"
grep -Eq $'^label\t.*\t.*Höchster Stand 01:0[0-9], 6[0-9]° hoch, S, 18[0-9]°' "$work/sky.txt" ||
    fail "no culmination near 01:06 in the south"
sky_wid=$(xdotool search --all --onlyvisible --pid "$quendar_pid" --name '^Am Himmel$' | head -n1)
sleep_until_drawn() { import -window "$sky_wid" "png:$work/sky_1x.png" 2>/dev/null; }
wait_for 20 sleep_until_drawn || fail "no screenshot of the window"

step "Right moves the cursor by 10 minutes"
before=$(cursor_line) || fail "no cursor line"
echo "$before"
xdotool windowactivate --sync "$sky_wid" || fail "cannot activate the window \"Am Himmel\""
xdotool key Right
moved() { sky_shows . && [ "$(cursor_line)" != "$before" ]; }
wait_for 20 moved || fail "the cursor line did not change: $before"
cursor_line
cursor_line | grep -q $'^label\t00:10 MEZ' || fail "the cursor is not at 00:10"

step "PageDown in the sheet: the window follows"
xdotool windowactivate --sync "$main_wid" || fail "cannot activate the main window"
xdotool key Next
wait_for 30 sky_shows $'^label\tBerlin · Sonntag, 24\\. Januar 2027' ||
    fail "the window did not follow to 24 January 2027: $(cat "$work/sky.txt")"

step "Escape closes it"
xdotool windowactivate --sync "$sky_wid" || fail "cannot activate the window \"Am Himmel\""
xdotool key Escape
wait_for 20 sky_closed || fail "the window \"Am Himmel\" is still open after Escape"
running "$quendar_pid" || fail "the program ended with the window \"Am Himmel\""

step "a double click on a day opens it again"
# 10 January 2027, a Sunday: the first column of the sheet's third row (its
# cells 108 x 77 pixels from (54, 98)).
xdotool windowactivate --sync "$main_wid" || fail "cannot activate the main window"
xdotool mousemove --window "$main_wid" 108 290 click --repeat 2 --delay 80 1
wait_for 30 sky_shows $'^label\tBerlin · Sonntag, 10\\. Januar 2027' ||
    fail "a double click on the 10th did not open its sky: $(cat "$work/sky.txt")"

step "closing the main window closes it and ends the program"
close_window "$main_wid" "$quendar_pid" 5 || fail "the program is still running 5 s after the close"
quendar_pid=
[ "$close_status" = 0 ] || fail "exit status $close_status; program output: $(cat "$work/quendar.log")"
echo "PASS"
