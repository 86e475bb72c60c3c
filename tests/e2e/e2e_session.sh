# What every end-to-end script under tests/e2e begins with: reporting, the
# checks for the tools it needs, a private session bus for the accessibility
# bus, and a scratch directory that is cleaned up when the script ends.  It
# also sources tests/x11_session.sh, the virtual X server and its helpers.
#
# A script sets its own arguments and, if it wants another virtual screen,
# x11_screen before sourcing this file; then, in this order:
#
#   need_tools Xvfb openbox ...   each tool on PATH, or skip
#   atspi_session "$@"            what a screen reader needs, or skip; then
#                                 the script again on a private session bus
#   scratch_dir quendar_pid ...   sets work and empties the named variables;
#                                 at exit the processes whose ids they then
#                                 hold are ended
#
# Skipping is exit status 77, which ctest reports as skipped; in CI (CI=true)
# a missing tool fails instead.

source "$(dirname "${BASH_SOURCE[0]}")/../x11_session.sh"

fail() { echo "FAIL: $*"; exit 1; }
step() { echo "--- $*"; }
# missing WHAT: WHAT is not installed.
missing() {
    [ "${CI:-}" = true ] && fail "$1 is not installed"
    echo "SKIP: $1 is not installed"
    exit 77
}

# need_tools TOOL...: each is a command on PATH.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing "$tool"
    done
}

# await_window PID LOG: waits up to two minutes for the Quendar window of
# process PID and sets wid to it; fails without one, with the program's
# output (LOG) and what tells why (window_report).
await_window() {
    wait_for 120 find_window "$1" && return 0
    echo "no Quendar window of process $1 after 120 s"
    window_report "$1"
    fail "no Quendar window; program output: $(cat "$2")"
}

# atspi_session ARGS...: what reads the program as a screen reader does is
# there (dbus-run-session, the accessibility bus's launcher and Debian's
# python3 with pyatspi); unless it runs under one already, the script runs
# again with ARGS on a session bus of its own, on which the accessibility bus
# starts when asked for, and which ends with the test.  Call it before
# scratch_dir: the first run ends here without its EXIT trap.
atspi_session() {
    need_tools dbus-run-session dbus-update-activation-environment
    [ -x /usr/libexec/at-spi-bus-launcher ] || missing at-spi2-core
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || missing python3-pyatspi
    if [ -z "${QUENDAR_E2E_SESSION_BUS:-}" ]; then
        QUENDAR_E2E_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
    fi
}

# scratch_dir [PID_VARIABLE...]: sets work to a new scratch directory and
# the named variables, for the ids of the processes the script starts, to
# empty, and makes $work/home the home folder (private_home).  When the
# script ends, the processes whose ids they hold then are ended with the X
# session, the screenshots (*.png) are copied to QUENDAR_E2E_SHOTS if that
# names a directory to keep them in, and the directory is removed.
#
# On the private session bus the script also gets a runtime directory of its
# own (XDG_RUNTIME_DIR), also for what the bus starts: without one the
# accessibility bus puts its socket under ~/.cache/at-spi, where the bus of
# another test running at the same time takes its place, and the program's
# screen reader clients fail to connect.
scratch_dir() {
    local name
    work=$(mktemp -d)
    e2e_pid_variables=("$@")
    for name in "$@"; do printf -v "$name" ''; done
    trap e2e_cleanup EXIT
    private_home "$work/home"
    if [ -n "${QUENDAR_E2E_SESSION_BUS:-}" ]; then
        export XDG_RUNTIME_DIR=$work/runtime
        mkdir -m 700 "$XDG_RUNTIME_DIR" || fail "cannot make $XDG_RUNTIME_DIR"
        dbus-update-activation-environment XDG_RUNTIME_DIR ||
            fail "the session bus did not take XDG_RUNTIME_DIR"
    fi
}
e2e_cleanup() {
    local name pids=()
    for name in "${e2e_pid_variables[@]}"; do
        [ -n "${!name:-}" ] && pids+=("${!name}")
    done
    stop_x11_session "${pids[@]}"
    if [ -n "${QUENDAR_E2E_SHOTS:-}" ]; then
        mkdir -p "$QUENDAR_E2E_SHOTS" && cp "$work"/*.png "$QUENDAR_E2E_SHOTS"/ 2>/dev/null
    fi
    rm -rf "$work"
}
