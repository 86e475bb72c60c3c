# A virtual X server with a window manager, the helpers that wait for the
# Quendar window, measure it and close it as its close button does, and a
# home folder of a caller's own.  Sourced by the end-to-end tests (through
# tests/e2e/e2e_session.sh), the package test (tests/package/run) and
# tools/screenshot.sh; needs Xvfb, openbox, xdotool, xprop and xwininfo.
#
# The caller provides $work, a scratch directory for the logs and openbox's
# private configuration.  start_x11_session sets xvfb_pid and wm_pid and
# exports DISPLAY; stop_x11_session ends them again.

xvfb_pid='' wm_pid='' x11_error=''
# The virtual screen; a caller may set a larger one before starting.
x11_screen=${x11_screen:-1280x1024x24}

# wait_for SECONDS COMMAND...: retry COMMAND every 0.1 s until it succeeds.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

# window_active WID: the window manager has given that window the keyboard,
# so that the keys pressed next go to it.  A window that has just appeared
# may not have it yet: wait for this before typing into a new dialog.
window_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# cpu_ticks PID: the process's CPU time so far (user and system, all its
# threads), in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }
# idle PID: the process used (almost) no CPU time over a second: it has
# finished what it was computing.
idle() {
    local before
    before=$(cpu_ticks "$1") || return 1
    sleep 1
    (( $(cpu_ticks "$1") - before <= 2 ))
}

# running PID: the process is there and not a zombie.
running() { [ -e "/proc/$1" ] && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }
exited() { ! running "$1"; }

wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# start_x11_session [no_window_manager]: Xvfb on a free display, then
# openbox on it, unless asked for none.  Closing a window as its close button
# does takes a window manager: it asks the program to close
# (WM_DELETE_WINDOW) rather than destroying the window; openbox's stock key
# bindings, from a private configuration directory, give Alt+F4.
#
# The X server never resets (-noreset).  By default it resets whenever its
# last client leaves, and a client that connects meanwhile is refused ("could
# not connect to display", about one connection in 250 while another client
# connects and leaves in a loop): openbox, starting while xprop polls for it,
# and a program started right after the last one ended.
# On failure it returns 1 with the reason in x11_error.
start_x11_session() {
    Xvfb -displayfd 3 -screen 0 "$x11_screen" -nolisten tcp -noreset 3>"$work/display" </dev/null \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    if ! wait_for 120 test -s "$work/display"; then
        x11_error="Xvfb did not start: $(cat "$work/xvfb.log")"
        return 1
    fi
    export DISPLAY=":$(head -n1 "$work/display")"
    [ "${1:-}" = no_window_manager ] && return 0
    XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
        openbox --sm-disable </dev/null >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    wm_up() { wm_ready || ! running "$wm_pid"; }
    if ! wait_for 120 wm_up || ! wm_ready; then
        x11_error="openbox did not start on $DISPLAY: $(cat "$work/openbox.log");"
        x11_error+=" the X server $(running "$xvfb_pid" && echo runs || echo 'has ended'): $(cat "$work/xvfb.log")"
        return 1
    fi
}

# stop_x11_session [PID...]: ends the given processes, then openbox and Xvfb.
stop_x11_session() {
    local pid
    for pid in "$@" $wm_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
    for pid in "$@" $wm_pid $xvfb_pid; do wait "$pid" 2>/dev/null || true; done
    wm_pid='' xvfb_pid=''
}

# private_home DIR: makes DIR, created, the home folder of this shell and of
# what it starts, with the XDG folders under it rather than the caller's:
# what the user has picked (a place in the south turns the pictures) then
# changes nothing a test or a screenshot shows, and nothing they do changes
# the user's files.
private_home() {
    mkdir -p "$1"
    export HOME=$1
    unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
}

# find_window PID: sets wid to the visible window titled "Quendar" of that
# process; fails while there is none.
find_window() {
    wid=$(xdotool search --onlyvisible --pid "$1" --name '^Quendar$' 2>/dev/null | head -n1)
    [ -n "$wid" ]
}

# window_report PID: what a test that found no Quendar window of process PID
# needs to tell why (on standard output): whether the process runs and where
# its threads wait, the program's windows on the screen and their state,
# whether the window manager runs, its log and the X server's, and, where
# gdb is installed, the stacks of the process's threads.
window_report() {
    local pid=$1 task
    echo "process $pid: $(running "$pid" && echo running || echo 'not running')"
    if [ -r "/proc/$pid/status" ]; then
        for task in /proc/"$pid"/task/*; do
            echo "  thread $(cat "$task/comm" 2>/dev/null): state $(awk '{print $3}' "$task/stat" 2>/dev/null)," \
                "waits in $(cat "$task/wchan" 2>/dev/null)"
        done
    fi
    echo "windows of the screen named after the program (xwininfo -root -tree):"
    xwininfo -root -tree 2>&1 | grep -i quendar
    for task in $(xdotool search --pid "$pid" 2>/dev/null); do
        echo "window $task of the process: $(xwininfo -id "$task" 2>&1 | grep -E 'Map State|xwininfo:' | tr -s ' \n' ' ')"
    done
    echo "window manager: $([ -n "$wm_pid" ] && running "$wm_pid" && echo running || echo 'not running');" \
        "log: $(tail -n 20 "$work/openbox.log" 2>/dev/null)"
    echo "X server: $([ -n "$xvfb_pid" ] && running "$xvfb_pid" && echo running || echo 'not running');" \
        "log: $(tail -n 20 "$work/xvfb.log" 2>/dev/null)"
    if running "$pid" && command -v gdb >/dev/null; then
        timeout 120 gdb -p "$pid" -batch -nx -ex 'thread apply all bt 30' </dev/null 2>&1 |
            grep -E '^(Thread|#)' | head -n 200
    fi
}

# window_size WID: sets width and height to the size of the window's client
# area in pixels.
window_size() {
    local info
    info=$(xwininfo -id "$1")
    width=$(awk '/^ *Width:/ {print $2}' <<<"$info")
    height=$(awk '/^ *Height:/ {print $2}' <<<"$info")
}

# close_window WID PID SECONDS: activates the window and presses Alt+F4, then
# waits up to SECONDS for the process to end.  Sets close_ms to the time from
# the key to the end and close_status to the exit status; returns 1 (and
# leaves the process alone) when it still runs.
close_window() {
    local pid=$2 start
    close_ms='' close_status=''
    xdotool windowactivate --sync "$1" >/dev/null 2>&1
    start=$(date +%s%N)
    xdotool key --clearmodifiers alt+F4
    wait_for "$3" exited "$pid" || return 1
    close_ms=$(( ($(date +%s%N) - start) / 1000000 ))
    wait "$pid"
    close_status=$?
}
