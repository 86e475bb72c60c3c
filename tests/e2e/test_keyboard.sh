#!/bin/bash
# End-to-end test of the keyboard and of what a screen reader hears, on a
# virtual X server: keys are pressed with xdotool, an AT-SPI listener
# (atspi_listen.py) records what the program tells assistive technologies,
# and screenshots show the focus ring at 1x and 2x.
#
#   test_keyboard.sh QUENDAR
#
# Needs Xvfb, openbox, xdotool, xwininfo and xprop (x11-utils), import and
# convert (imagemagick), dbus-run-session, the AT-SPI bus (at-spi2-core) and
# Debian's python3 with pyatspi.  Set QUENDAR_E2E_SHOTS to a directory to
# keep the screenshots.  Exit status 0 on success, 77 when a tool is missing
# outside CI.
set -u

quendar=$1
listen=$(dirname "$0")/atspi_listen.py
# The window at 2x is larger than the usual virtual screen.
x11_screen=2000x1500x24
source "$(dirname "${BASH_SOURCE[0]}")/e2e_session.sh"

need_tools Xvfb openbox xdotool xwininfo xprop import convert
atspi_session "$@"
export TZ=Europe/Berlin

scratch_dir listen_pid quendar_pid

# start_quendar SCALE: starts the program, German, accessible as if a screen
# reader ran, at a scale factor; sets quendar_pid and wid.
start_quendar() {
    env -u QT_SCREEN_SCALE_FACTORS -u LANGUAGE -u LC_TIME \
        LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        QT_SCALE_FACTOR="$1" "$quendar" </dev/null >"$work/quendar-$1.log" 2>&1 &
    quendar_pid=$!
    await_window "$quendar_pid" "$work/quendar-$1.log"
    xdotool windowactivate --sync "$wid" || fail "cannot activate the window"
}

# type_date DATE: types a whole date into the picker, which has the focus,
# and leaves the cursor in its last field.
type_date() {
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 40 "$1"
    xdotool key Return End
}

# heard KIND ROLE NAME-REGEX [DETAIL-REGEX]: the listener has printed such an
# event (waiting up to 120 s: a bound for a hang, not a speed).
heard_now() { grep -Eq "^$1"$'\t'"$2"$'\t'"$3"$'\t'"${4:-.*}\$" "$work/heard.txt"; }
heard() { wait_for 120 heard_now "$@" || { cat "$work/heard.txt"; fail "AT-SPI: no $1 event of a $2 named '$3' ${4:+with '$4'}"; }; }

# ring_pixels FILE SCALE COLUMN ROW: the number of pixels of the focus
# ring's amber in that cell of the sheet in a screenshot of the client area.
ring_pixels() {
    local s=$2
    convert "$1" -crop "$((108 * s))x$((77 * s))+$(((54 + 108 * $3) * s))+$(((98 + 77 * $4) * s))" +repage \
        -depth 8 txt:- | grep -ci '#FFC400'
}

step "virtual X server and window manager"
start_x11_session || fail "$x11_error"

step "start the program and listen to it over AT-SPI"
start_quendar 1
/usr/bin/python3 "$listen" "$quendar_pid" 1800 >"$work/heard.txt" 2>"$work/listen.log" &
listen_pid=$!
wait_for 120 grep -q '^ready$' "$work/heard.txt" || fail "the listener did not start: $(cat "$work/listen.log")"

step "\"Heute\" is exposed with its shortcut"
cat "$work/heard.txt"
grep -Eq $'^button\tHeute\t.*Alt\\+H.*\t' "$work/heard.txt" || fail "no button Heute described with Alt+H"
grep -Eq $'^button\tHeute\t.*\t(<Alt>|Alt\\+)[hH]$' "$work/heard.txt" || fail "no key binding Alt+H on Heute"

step "a typed date: the new month is announced"
type_date 15.03.2003
heard shown notification 'März 2003\. Neumond 3\. März 03:3[45], .*'

step "Tab from the picker to the sheet: the picked day is focused"
xdotool key Tab
heard focused 'list item' 'Samstag, 15\. März 2003\. .*' 'März 2003'
step "Right: the 16th"
xdotool key Right
heard focused 'list item' 'Sonntag, 16\. März 2003\. .*' 'März 2003'
# March 2003 begins on a Saturday: the 16th is in column 0 of row 3.  The
# ring is painted after the focus event: wait until a screenshot shows it.
rings_1x() {
    import -window "$wid" "png:$work/focused_1x.png" && rings=$(ring_pixels "$work/focused_1x.png" 1 0 3) &&
        (( rings > 500 ))
}
wait_for 120 rings_1x || fail "no focus ring on the 16th at 1x (${rings:-no} pixels)"
echo "$rings pixels of the ring in the 16th's cell"
(( $(ring_pixels "$work/focused_1x.png" 1 6 2) == 0 )) || fail "a ring on the 15th, too"

step "PageDown in the sheet: the day in the next month's list"
xdotool key Next
heard focused 'list item' 'Mittwoch, 16\. April 2003, Vollmond um 21:3[67] MESZ, Supermond\. .*' 'April 2003'

step "Shift+Tab back to the picker, which reads the new date"
xdotool key shift+Tab
heard focused 'combo box' '.*' '16\.04\.2003'

step "PageDown in the picker: the next month is announced"
xdotool key Next
heard shown notification 'Mai 2003\. .*'
[ "$(grep -c $'^shown\tnotification\tMai 2003\\.' "$work/heard.txt")" = 1 ] || fail "May 2003 was announced more than once"

step "close the window"
close_window "$wid" "$quendar_pid" 120 || fail "the program is still running 120 s after the close"
quendar_pid=
[ "$close_status" = 0 ] || fail "exit status $close_status; program output: $(cat "$work/quendar-1.log")"

step "the focus ring at 2x"
start_quendar 2
window_size "$wid"
[ "$width" = 1730 ] || fail "the window at 2x is $width wide, not 1730"
type_date 15.03.2003
xdotool key Tab Right
rings_2x() { import -window "$wid" "png:$work/focused_2x.png" && (( $(ring_pixels "$work/focused_2x.png" 2 0 3) > 2000 )); }
wait_for 120 rings_2x || fail "no focus ring on the 16th at 2x ($(ring_pixels "$work/focused_2x.png" 2 0 3) pixels)"
close_window "$wid" "$quendar_pid" 120 || fail "the program at 2x is still running 120 s after the close"
quendar_pid=
echo "PASS"
