#!/bin/bash
# End-to-end test of the Quendar window on a virtual X server, driven like a
# user with xdotool and checked on screenshots.
#
#   test_window.sh QUENDAR SHEET_CHECK PICTURE_SHEET
#
# QUENDAR is the program, SHEET_CHECK the helper that compares a screenshot
# with the pictures the astronomy selects for a month, PICTURE_SHEET the 1x
# picture sheet (ui/sheet/moon_phases.pgm).  Needs Xvfb, openbox (for activation
# and the close command), xdotool, xwininfo and xprop (x11-utils), import
# (imagemagick), and for what a screen reader reads dbus-run-session
# (dbus-daemon), the AT-SPI bus (at-spi2-core) and Debian's python3 with
# pyatspi.  Set QUENDAR_E2E_SHOTS to a directory to keep the screenshots.
# Exit status 0 on success, 77 when a tool is missing outside CI.
set -u
# Berlin's clock for the phase line, here and in the program.
export TZ=Europe/Berlin

quendar=$1
sheet_check=$2
picture_sheet=$3
atspi_read=$(dirname "$0")/atspi_read.py
source "$(dirname "${BASH_SOURCE[0]}")/e2e_session.sh"

need_tools Xvfb openbox xdotool xwininfo xprop import
atspi_session "$@"
scratch_dir quendar_pid

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

step "virtual X server and window manager"
start_x11_session || fail "$x11_error"
echo "display $DISPLAY"

step "start the program"
# German short date format, so that the typed date below is "dd.MM.yyyy".
# Accessible as if a screen reader were running.
env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u LANGUAGE -u LC_TIME \
    LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$quendar" </dev/null >"$work/quendar.log" 2>&1 &
quendar_pid=$!
await_window "$quendar_pid" "$work/quendar.log"

step "client area and window hints"
window_size "$wid"
[ "$width" = 865 ] && [ "$height" = 622 ] || fail "client area is ${width}x$height, not 865x622"
hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
grep -q 'minimum size: 865 by 622' <<<"$hints" && grep -q 'maximum size: 865 by 622' <<<"$hints" ||
    fail "the window is resizable: $hints"
# _MOTIF_WM_HINTS: flags, functions, decorations.  No minimise (functions
# 0x08, decorations 0x20) and no maximise (0x10, 0x40); close (0x20) and the
# system menu (decorations 0x10) are there.
read -r mwm_flags mwm_functions mwm_decorations < <(xprop -id "$wid" _MOTIF_WM_HINTS |
    sed -n 's/.*= *\([^,]*\), *\([^,]*\), *\([^,]*\),.*/\1 \2 \3/p')
[ -n "${mwm_flags:-}" ] || fail "no _MOTIF_WM_HINTS on the window"
(( (mwm_flags & 3) == 3 && (mwm_functions & 0x18) == 0 && (mwm_functions & 0x20) != 0 &&
   (mwm_decorations & 0x60) == 0 && (mwm_decorations & 0x10) != 0 )) ||
    fail "title bar functions $mwm_functions / decorations $mwm_decorations offer minimise or maximise"

# shows_month FILE YEAR MONTH: screenshot the client area and check it.
shows_month() {
    import -window "$wid" "png:$work/$1" 2>/dev/null &&
        "$sheet_check" "$work/$1" "$picture_sheet" "$2" "$3" >"$work/check.log" 2>&1
}
expect_month() {
    if ! wait_for 120 shows_month "$@"; then
        cat "$work/check.log"
        fail "the sheet does not show $2-$3"
    fi
    cat "$work/check.log"
}

step "the sheet shows today's month"
# The date is read at every try, in case the month turns over meanwhile.
shows_today() { shows_month today.png "$(date +%Y)" "$(date +%-m)"; }
if ! wait_for 120 shows_today; then
    cat "$work/check.log"
    fail "the sheet does not show the current month"
fi
cat "$work/check.log"

step "type a date into the picker"
xdotool windowactivate --sync "$wid" || fail "cannot activate the window"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 '15.03.2003'
xdotool key Return
expect_month typed.png 2003 3

step "a screen reader reads the title, a day and the phase line (AT-SPI)"
timeout 180 /usr/bin/python3 "$atspi_read" "$quendar_pid" 15 >"$work/atspi.txt" 2>&1
status=$?
cat "$work/atspi.txt"
[ "$status" = 0 ] || fail "AT-SPI did not deliver the sheet and the phase line (status $status)"
read_as() { grep -Eq "^$1"$'\t'"$2\$" "$work/atspi.txt" || fail "AT-SPI: no $1 matching '$2'"; }
read_as title 'März 2003'
read_as day 'Samstag, 15\. März 2003\. Zunehmender Mond, Mondalter [0-9]+,[0-9] Tage, 12 Uhr\. Zu [0-9]+ % beleuchtet, [0-9.]+ km entfernt\. Mond(auf|unter)gang [0-9:]+, .*, Berlin, MEZ\.'
read_as phases 'Mondphasen März 2003'
read_as phase 'Neumond: Montag, 3\. März 2003, 03:3[45] MEZ\.'
read_as phase 'Vollmond: Dienstag, 18\. März 2003, 11:3[45] MEZ\.'
[ "$(grep -c $'^phase\t' "$work/atspi.txt")" = 4 ] || fail "AT-SPI: the phase line of March 2003 has not 4 entries"

step "navigate: PageDown, PageUp, the wheel, a click on a day, Heute"
# Client coordinates: the sheet above y 581, the panel below; the picker's
# day field near (193, 601), the "Heute" button near (345, 601).  The
# pointer leaves the window after each mouse action so that no tooltip lies
# over the sheet in the screenshots.
park() { xdotool mousemove 1 1; }
xdotool key Next
expect_month pagedown.png 2003 4
xdotool key Prior
expect_month pageup.png 2003 3
# Button 5 rolls the wheel towards the user: the next month; 4 the other way.
xdotool mousemove --window "$wid" 430 300 click 5 && park
expect_month wheel_next.png 2003 4
xdotool mousemove --window "$wid" 430 300 click 4 && park
expect_month wheel_previous.png 2003 3
# March 2003 begins on a Saturday, so the 31st is in row 5, column 1.  After
# a click on it, Up in the picker's day field gives 1 April (from any other
# day it would stay in March).
xdotool mousemove --window "$wid" 216 521 click 1 && park
expect_month clicked_31.png 2003 3
xdotool mousemove --window "$wid" 193 601 click 1 && park
xdotool key Up
expect_month day_after_31.png 2003 4
# Today's month, read at every try in case the month turns over meanwhile.
shows_this_month() { shows_month "$1" "$(date +%Y)" "$(date +%-m)"; }
expect_this_month() {
    wait_for 120 shows_this_month "$1" || { cat "$work/check.log"; fail "$2 does not show today's month"; }
    cat "$work/check.log"
}
xdotool mousemove --window "$wid" 345 601 click 1 && park
expect_this_month heute_click.png "Heute"
xdotool key Next
next_month=$(date -d "$(date +%Y-%m-15) +1 month" '+%Y %-m')
expect_month heute_away.png $next_month
xdotool key alt+h
expect_this_month heute_alt_h.png "Alt+H"

step "type whole dates after a click, Home and a double-click"
# The picker's month field lies near (216, 601), its day field near (193,
# 601).  After a click into the month, the day typed first must not land in
# the month; after a field has moved on by itself, the dot typed next is
# that move.
xdotool mousemove --window "$wid" 216 601 click 1 && park
xdotool type --delay 40 '31.01.2031'
xdotool key Return
expect_month click_month_typed.png 2031 1
xdotool mousemove --window "$wid" 193 601 click 1 && park
xdotool type --delay 40 '28.02.2030'
xdotool key Return
expect_month click_day_typed.png 2030 2
xdotool key Home
xdotool type --delay 40 '01.01.2000'
xdotool key Return
expect_month home_typed.png 2000 1
xdotool mousemove --window "$wid" 193 601 click --repeat 2 --delay 80 1 && park
xdotool type --delay 40 '01.12.2026'
xdotool key Return
expect_month double_click_typed.png 2026 12
# Without Enter: a complete date is taken as soon as no key can extend it.
xdotool mousemove --window "$wid" 216 601 click 1 && park
xdotool type --delay 40 '15062001'
expect_month click_typed_no_enter.png 2001 6

# Back to the typed date, with the year field current, for the next step.
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 '15.03.2003'
xdotool key Return
expect_month typed_again.png 2003 3

step "step the year 200 times with the arrow key"
rss_before=$(rss_kb "$quendar_pid")
xdotool key --delay 10 --repeat 200 Up
expect_month stepped.png 2203 3
running "$quendar_pid" || fail "the program died while stepping"
rss_after=$(rss_kb "$quendar_pid")
echo "RSS $rss_before kB before, $rss_after kB after"
(( rss_after - rss_before < 10240 )) || fail "RSS grew by $((rss_after - rss_before)) kB"

step "close the window"
close_window "$wid" "$quendar_pid" 120 || fail "the program is still running 120 s after the close"
quendar_pid=
echo "exited after $close_ms ms with status $close_status"
[ "$close_status" = 0 ] || fail "exit status $close_status; program output: $(cat "$work/quendar.log")"
echo "PASS"
