#!/bin/bash
# End-to-end test of the place on a virtual X server: the southern view and
# moonrise and moonset of the time zone's place, the dialog "Ort" driven with
# xdotool, and the one setting, written only when the user picks a place.
#
#   test_place.sh QUENDAR SHEET_CHECK PICTURE_SHEET
#
# The same tools as test_window.sh.  Exit status 0 on success, 77 when a tool
# is missing outside CI.
set -u

quendar=$1
sheet_check=$2
picture_sheet=$3
source "$(dirname "${BASH_SOURCE[0]}")/e2e_session.sh"

need_tools Xvfb openbox xdotool xwininfo xprop import
atspi_session "$@"
scratch_dir quendar_pid

step "virtual X server and window manager"
start_x11_session || fail "$x11_error"

# start ZONE HOME: the program on ZONE's clock with HOME as the user's home
# (and its standard locations inside it), accessible as if a screen reader ran.
start() {
    mkdir -p "$2"
    env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u LANGUAGE -u LC_TIME -u XDG_CONFIG_HOME \
        -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME \
        TZ="$1" HOME="$2" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 QT_QPA_PLATFORM=xcb \
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$quendar" </dev/null >"$work/quendar.log" 2>&1 &
    quendar_pid=$!
    await_window "$quendar_pid" "$work/quendar.log"
    xdotool windowactivate --sync "$wid" || fail "cannot activate the window"
}
stop() {
    close_window "$wid" "$quendar_pid" 120 || fail "the program is still running 120 s after the close"
    quendar_pid=
}
# Picks 15 December 2026, the month the checks below know.
december_2026() {
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 40 '15.12.2026'
    xdotool key Return
}
# read_day DAY: what a screen reader reads of that day of the sheet.
atspi_read=$(dirname "$0")/atspi_read.py
read_day() {
    timeout 180 /usr/bin/python3 "$atspi_read" "$quendar_pid" "$1" >"$work/atspi.txt" 2>&1 ||
        fail "AT-SPI did not deliver the sheet: $(cat "$work/atspi.txt")"
    grep $'^day\t' "$work/atspi.txt"
}
# day_reads DAY REGEX: what a screen reader reads of that day matches; the
# sheet may still show the month before the typed date is taken.
day_reads() { read_day "$1" | grep -Eq "$2"; }
# ort_dialog: Alt+O, and the window with the keyboard is the dialog "Ort".
ort_active() {
    ort=$(xdotool getactivewindow 2>/dev/null) && [[ "$(xdotool getwindowname "$ort" 2>/dev/null)" == Ort* ]]
}
ort_dialog() {
    xdotool key --clearmodifiers alt+o
    wait_for 120 ort_active || {
        import -window root "png:$work/no_ort.png" 2>/dev/null
        # With each window its state (a window the window manager kept from
        # the keyboard demands attention), its parent and its user time.
        fail "the dialog Ort does not have the keyboard; active: $(xdotool getactivewindow getwindowname 2>&1);" \
            "windows: $(xdotool search --onlyvisible --pid "$quendar_pid" --name . 2>/dev/null |
                        while read -r w; do echo -n "$w $(xdotool getwindowname "$w")" \
                            "$(xprop -id "$w" _NET_WM_STATE WM_TRANSIENT_FOR _NET_WM_USER_TIME | tr '\n' ' '); "; done)"
    }
}
# matches_shown NAME: the dialog's list of matches, filled off the main
# thread, holds a city of that name.
matches_shown() { /usr/bin/python3 "$(dirname "$0")/atspi_matches.py" "$quendar_pid" "$1"; }
# Files under a home, as "path" lines.
files_under() { (cd "$1" && find . -type f | sort); }

step "Sydney: the pictures are turned, and the days tell Sydney's rise and set in AEDT"
start Australia/Sydney "$work/sydney"
december_2026
shows_south() {
    import -window "$wid" "png:$work/sydney.png" 2>/dev/null &&
        "$sheet_check" "$work/sydney.png" "$picture_sheet" 2026 12 1 south >"$work/check.log" 2>&1
}
wait_for 120 shows_south || { cat "$work/check.log"; fail "the sheet does not show December 2026 turned"; }
cat "$work/check.log"
wait_for 120 day_reads 23 'Mond(auf|unter)gang [0-9]{2}:[0-9]{2}, .*, Sydney, AEDT\.$' ||
    fail "the 23rd has no rise and set of Sydney in AEDT: $(grep $'^day\t' "$work/atspi.txt")"
stop

step "Berlin with a fresh home: nothing is written under it"
home=$work/berlin
start Europe/Berlin "$home"
december_2026
wait_for 120 day_reads 23 ', Berlin, MEZ\.$' || fail "the 23rd has no rise and set of Berlin"
[ -z "$(files_under "$home")" ] || fail "files written under HOME: $(files_under "$home")"

step "Alt+O, Wien, Enter: Vienna's times, and the setting is written"
ort_dialog
import -window root "png:$work/dialog.png" 2>/dev/null
xdotool type --delay 60 'Wien'
wait_for 120 matches_shown Wien || fail "no match for Wien"
import -window root "png:$work/dialog_wien.png" 2>/dev/null
xdotool key Return
day_is_wien() { read_day 23 | grep -Eq ', Wien, MEZ\.$'; }
wait_for 120 day_is_wien || {
    import -window root "png:$work/after_enter.png" 2>/dev/null
    fail "the 23rd has no rise and set of Wien: $(grep $'^day\t' "$work/atspi.txt")"
}
setting=$home/.config/quendar/quendar.ini
[ -f "$setting" ] || fail "no setting at $setting; files: $(files_under "$home")"
grep -q '^zone=Europe/Vienna' "$setting" || fail "the setting does not hold Vienna: $(cat "$setting")"
[ "$(files_under "$home")" = "./.config/quendar/quendar.ini" ] ||
    fail "more than the setting under HOME: $(files_under "$home")"
stop

step "a restart shows Wien again"
start Europe/Berlin "$home"
december_2026
wait_for 120 day_reads 23 ', Wien, MEZ\.$' || fail "after a restart the 23rd is not Wien's"
stop

step "Alt+O, Koeln, Enter: Köln, with the setting's comments and other groups kept, and no error"
printf '; Notizen\n[Andere]\nfarbe=blau\n\n[Place]\n; bisher Wien\n' >"$setting"
start Europe/Berlin "$home"
december_2026
ort_dialog
xdotool type --delay 60 'Koeln'
wait_for 120 matches_shown Köln || fail "no match for Koeln"
xdotool key Return
day_is_koeln() { read_day 23 | grep -Eq 'Köln, MEZ\.'; }
wait_for 120 day_is_koeln || fail "the 23rd has no rise and set of Köln: $(grep $'^day\t' "$work/atspi.txt")"
windows=$(xdotool search --onlyvisible --pid "$quendar_pid" 2>/dev/null | wc -l)
[ "$windows" -eq 1 ] || {
    import -window root "png:$work/koeln.png" 2>/dev/null
    fail "$windows windows after the pick: an error where the setting was written?"
}
for kept in '; Notizen' '[Andere]' 'farbe=blau' '; bisher Wien' 'latitude=50.93333' 'zone=Europe/Berlin'; do
    grep -qxF "$kept" "$setting" || fail "the setting lacks \"$kept\": $(cat "$setting")"
done
[ "$(grep -c '^\[Place\]' "$setting")" -eq 1 ] || fail "not one [Place] group: $(cat "$setting")"
stop

# A setting that is no regular file: a named pipe (whose opening would block
# the start for ever) and a link to /dev/zero (endless).  The window comes,
# says once why the zone's place is used, and the file is left as it was.
for kind in fifo zero; do
    step "a setting that is a $kind: the window starts, says why, and leaves it"
    rm -f "$setting"
    if [ "$kind" = fifo ]; then mkfifo "$setting"; else ln -s /dev/zero "$setting"; fi
    start Europe/Berlin "$home"
    said_why() { xdotool search --onlyvisible --pid "$quendar_pid" --name '^Quendar$' | wc -l | grep -qx 2; }
    wait_for 120 said_why || {
        import -window root "png:$work/$kind.png" 2>/dev/null
        fail "no message about the $kind setting"
    }
    if [ "$kind" = fifo ]; then [ -p "$setting" ]; else [ -L "$setting" ]; fi || fail "the $kind setting was replaced"
    # The message does not take the keyboard (window/failure_report.h); the close
    # below takes it with the window.
    stop
done
echo "PASS"
