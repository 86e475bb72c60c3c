#!/usr/bin/env bash
# screenshot.sh: takes a screenshot of Quendar's window, as docs/screenshot.png
# shows it.  Run by hand from the repository's top directory after a build;
# the output is kept in the repository:
#
#   tools/screenshot.sh [OUT [SCALE [X Y]]]
#
# OUT defaults to docs/screenshot.png.  SCALE (QT_SCALE_FACTOR, default 1)
# gives the window at higher density.  With X Y (logical pixels in the
# client area) the pointer rests there until a tooltip shows, and the shot
# is of the screen around the window, tooltip included.  The program runs on
# a virtual X server (Xvfb with openbox) in German, on Berlin's clock, on
# today's month (SHOT_TZ gives another clock and place, SHOT_DATE, typed into
# the picker as dd.mm.yyyy, another month).  Needs Xvfb, openbox, xdotool, xprop and import (imagemagick).
set -euo pipefail

out=${1:-docs/screenshot.png}
scale=${2:-1}
quendar=${QUENDAR:-build/ui/quendar}

work=$(mktemp -d)
quendar_pid=''
cleanup() {
    stop_x11_session $quendar_pid
    rm -rf "$work"
}
trap cleanup EXIT
# Room for the window at twice the density, with its tooltip.
x11_screen=2600x1600x24
source "$(dirname "${BASH_SOURCE[0]}")/../tests/x11_session.sh"
start_x11_session || { echo "$x11_error" >&2; exit 1; }

# A home of its own: a place the user has picked would stand in for SHOT_TZ's.
private_home "$work/home"
env -u LANGUAGE -u LC_TIME TZ="${SHOT_TZ:-Europe/Berlin}" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 \
    QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" "$quendar" </dev/null >/dev/null 2>&1 &
quendar_pid=$!
wait_for 20 find_window "$quendar_pid" || { echo "no Quendar window" >&2; exit 1; }
xdotool windowactivate --sync "$wid"
sleep 1  # the first paint and the picker's cursor
if [ -n "${SHOT_DATE:-}" ]; then
    # Another month: the date typed over the picker's whole text, as a user would.
    xdotool key --window "$wid" ctrl+a
    xdotool type --window "$wid" --delay 40 "$SHOT_DATE"
    xdotool key --window "$wid" Return
    sleep 1
fi

if [ $# -ge 4 ]; then
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    x=$((X + $3 * scale)) y=$((Y + $4 * scale))
    # Qt shows a tooltip after the pointer has moved onto the widget and rested.
    xdotool mousemove "$((x - 1))" "$y" sleep 0.2 mousemove "$x" "$y"
    sleep 2
    import -window root -crop "$((WIDTH + 320 * scale))x$((HEIGHT + 80 * scale))+$X+$Y" +repage "$out"
else
    import -window "$wid" "$out"
fi
echo "$out: $(identify -format '%wx%h' "$out")"
