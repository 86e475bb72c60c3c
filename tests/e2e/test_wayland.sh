#!/bin/bash
# End-to-end test of the window made larger than its one size: on a real
# Wayland compositor, Debian's weston (its X11 backend, inside Xvfb),
# maximized by weston's key, and on X11 without a window manager,
# where the X server gives the window any size, as a window manager that
# ignores the size hints does.  The program must live, draw the month sheet at
# its size in the middle of the larger window, and be as before once the
# window has its size again.
#
#   test_wayland.sh QUENDAR SHEET_CHECK PICTURE_SHEET
#
# QUENDAR is the program, SHEET_CHECK the helper that compares a screenshot
# of the client area with the pictures the astronomy selects for a month,
# PICTURE_SHEET the 1x picture sheet (ui/sheet/moon_phases.pgm).  Needs Xvfb,
# xdotool, xwininfo, import, convert and compare (imagemagick), weston and
# Qt's Wayland platform (qt6-wayland).  Set QUENDAR_E2E_SHOTS to a directory
# to keep the screenshots.  Exit status 0 on success, 77 when a tool is
# missing outside CI.
set -u

quendar=$1
sheet_check=$2
picture_sheet=$3
source "$(dirname "${BASH_SOURCE[0]}")/e2e_session.sh"

need_tools Xvfb xdotool xwininfo import convert compare weston
compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so' >/dev/null || missing qt6-wayland
export TZ=Europe/Berlin

scratch_dir quendar_pid weston_pid
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR" || fail "cannot make $XDG_RUNTIME_DIR"

# sheet_at FILE: sets x and y to where the client area of the Quendar window
# lies in the screenshot FILE, found by the inside of the title band (pale
# yellow, 755 x 34 at 55, 25 of the client area at 1x); fails without one.
sheet_at() {
    local found
    found=$(convert "$1" -fill black +opaque '#FFFFA0' -fill white -opaque '#FFFFA0' -trim \
        -format '%w %h %X %Y' info: 2>/dev/null) || return 1
    read -r band_width band_height x y <<<"$found"
    [ "$band_width" = 755 ] && [ "$band_height" = 34 ] || return 1
    x=$((x - 55)) y=$((y - 25))
}
# shows_month FILE YEAR MONTH: the screenshot holds the month's sheet.
shows_month() {
    sheet_at "$1" || { echo "no sheet in $1" >"$work/check.log"; return 1; }
    convert "$1" -crop "865x581+$x+$y" +repage "$work/client.png" &&
        "$sheet_check" "$work/client.png" "$picture_sheet" "$2" "$3" >"$work/check.log" 2>&1
}
# white_at FILE X Y: the pixel is the window's white background.
white_at() {
    [ "$(convert "$1" -format "%[hex:p{$2,$3}]" info:)" = FFFFFF ]
}
year=$(date +%Y) month=$(date +%-m)
# expect_sheet NAME: a screenshot of the root window, NAME.png, shows this
# month's sheet (waiting up to 120 s); sets x and y to its place.
expect_sheet() {
    root_shows() { import -window root "$work/$1.png" 2>/dev/null && shows_month "$work/$1.png" "$year" "$month"; }
    wait_for 120 root_shows "$1" || {
        cat "$work/check.log"
        fail "$1: the sheet is not drawn; weston: $(tail -n 5 "$work/weston.log"); Quendar: $(cat "$work/quendar.log")"
    }
    cat "$work/check.log"
    echo "sheet at $x, $y"
}

step "virtual X server"
# No window manager: weston's output window needs none (and openbox, taking
# over the screen, at times leaves a window mapped meanwhile unmanaged and
# unseen), and without one the X server gives the X11 window any size asked
# for, as a window manager that ignores the size hints does.
start_x11_session no_window_manager || fail "$x11_error"

step "weston, with its X11 backend"
weston --backend=x11-backend.so --use-pixman --width=1280 --height=1000 --socket=quendar-wayland \
    --idle-time=0 --log="$work/weston.log" </dev/null >"$work/weston.out" 2>&1 &
weston_pid=$!
wait_for 120 test -S "$XDG_RUNTIME_DIR/quendar-wayland" ||
    fail "weston did not start: $(cat "$work/weston.out" "$work/weston.log")"

step "Quendar as a Wayland client"
# The pointer, which weston draws into its output, away from the sheet.
xdotool mousemove 4 990
env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS LC_ALL=C QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=quendar-wayland \
    "$quendar" </dev/null >"$work/quendar.log" 2>&1 &
quendar_pid=$!
expect_sheet wayland_normal
normal_x=$x normal_y=$y
running "$quendar_pid" || fail "Quendar ended: $(cat "$work/quendar.log")"

step "maximize by weston's key (Super+Shift+M)"
# By the key rather than a click on Qt's title bar: weston's X11 backend
# places its pointer by the motion it has seen, which lags the X pointer
# that xdotool warps by an amount that depends on the pointer's earlier
# moves, so that a click aimed at the maximize button may land beside it.
xdotool mousemove 4 990 key super+shift+m
moved() { import -window root "$work/wayland_maximized.png" 2>/dev/null && sheet_at "$work/wayland_maximized.png" &&
          [ "$x,$y" != "$normal_x,$normal_y" ]; }
wait_for 120 moved || { cat "$work/quendar.log"; running "$quendar_pid" || fail "Quendar died: $(cat "$work/quendar.log")"
                       fail "the window was not maximized"; }
# The window's white reaches beyond the content on both sides, once the
# maximized window's first whole frame is drawn.
around() {
    white_at "$work/wayland_maximized.png" $((x - 20)) $((y + 300)) &&
        white_at "$work/wayland_maximized.png" $((x + 865 + 20)) $((y + 300))
}
maximized_drawn() {
    import -window root "$work/wayland_maximized.png" 2>/dev/null &&
        shows_month "$work/wayland_maximized.png" "$year" "$month" && around
}
wait_for 120 maximized_drawn || { cat "$work/check.log"; fail "the maximized window does not lie around the sheet"; }
cat "$work/check.log"
echo "sheet at $x, $y"
running "$quendar_pid" || fail "Quendar died: $(cat "$work/quendar.log")"

step "back by weston's key (Super+Shift+M)"
xdotool mousemove 4 990 key super+shift+m
back() { import -window root "$work/wayland_restored.png" 2>/dev/null && sheet_at "$work/wayland_restored.png" &&
         [ "$x,$y" = "$normal_x,$normal_y" ]; }
wait_for 120 back || fail "the window did not go back to its size (sheet at $x, $y)"
expect_sheet wayland_restored
running "$quendar_pid" || fail "Quendar died: $(cat "$work/quendar.log")"
grep -i 'error' "$work/quendar.log" && fail "Quendar reports an error"
kill "$quendar_pid" && wait "$quendar_pid" 2>/dev/null
quendar_pid=
kill "$weston_pid" && wait "$weston_pid" 2>/dev/null
weston_pid=

step "X11: made larger, the size hints ignored"
env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS LC_ALL=C QT_QPA_PLATFORM=xcb \
    "$quendar" </dev/null >"$work/quendar-x11.log" 2>&1 &
quendar_pid=$!
await_window "$quendar_pid" "$work/quendar-x11.log"
client_shows() { import -window "$wid" "png:$work/$1.png" 2>/dev/null && shows_month "$work/$1.png" "$year" "$month"; }
wait_for 120 client_shows x11_normal || { cat "$work/check.log"; fail "the sheet is not drawn"; }
[ "$x,$y" = "0,0" ] || fail "the sheet is at $x, $y of the client area"
xdotool windowmove --sync "$wid" 0 0 windowsize --sync "$wid" 1201 901
window_size "$wid"
[ "$width" = 1201 ] && [ "$height" = 901 ] || fail "the window is ${width}x$height"
# In the middle: (1201 - 865) / 2, (901 - 622) / 2.
centred() { client_shows x11_larger && [ "$x,$y" = "168,139" ]; }
wait_for 120 centred || { cat "$work/check.log"; fail "the sheet is at $x, $y, not in the middle (168, 139)"; }
echo "window ${width}x$height, sheet at $x, $y"
white_at "$work/x11_larger.png" 100 300 && white_at "$work/x11_larger.png" 1100 300 ||
    fail "the larger window's background is not white"
xdotool windowsize --sync "$wid" 865 622
# The sheet pixel for pixel as before.
sheet_of() { convert "$work/$1.png" -crop 865x581+0+0 +repage "$work/$1-sheet.png"; }
same_as_before() { import -window "$wid" "png:$work/x11_again.png" 2>/dev/null && sheet_of x11_again &&
                   compare -metric AE "$work/x11_normal-sheet.png" "$work/x11_again-sheet.png" null: 2>/dev/null; }
sheet_of x11_normal
wait_for 120 same_as_before || fail "back at its size, the sheet differs from before"
running "$quendar_pid" || fail "Quendar died: $(cat "$work/quendar-x11.log")"
echo "PASS"
