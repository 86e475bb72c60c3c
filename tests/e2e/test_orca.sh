#!/bin/bash
# End-to-end test with the real screen reader: Debian's Orca reads the
# program on a virtual X server, keys are pressed with xdotool, and what Orca
# speaks is read from its debug log ("SPEECH OUTPUT"), step by step, against
# a table of what must and must not be spoken.
#
#   test_orca.sh QUENDAR
#
# Orca runs as on a desktop, but private to the test: on the test's own
# session bus and accessibility bus (dbus-run-session, at-spi-bus-launcher),
# with the bus's ScreenReaderEnabled set as desktops do, in a home directory
# of the test with speech-dispatcher's sound going to ALSA's null device,
# and with German messages (a de_DE.UTF-8 locale made with localedef into
# the test's directory where the system has none).  Quendar starts after
# Orca, without QT_LINUX_ACCESSIBILITY_ALWAYS_ON: it finds the screen reader
# on the bus, as it would for a user.
#
# Needs Xvfb, openbox, xdotool, orca, speech-dispatcher, localedef with the
# locales' sources (locales), dbus-send, dbus-run-session, the AT-SPI bus
# (at-spi2-core) and Debian's python3 with pyatspi.  Set QUENDAR_E2E_ORCA_LOG
# to a file to keep Orca's debug log in, and QUENDAR_E2E_ORCA_LEVEL to ALL to
# have every event in it.  Exit status 0 on success, 77 when a tool is
# missing outside CI.
set -u

quendar=$1
here=$(dirname "$0")
source "$here/e2e_session.sh"

need_tools Xvfb openbox xdotool xwininfo orca speech-dispatcher localedef dbus-send
[ -d /usr/share/i18n/locales ] || missing locales
atspi_session "$@"
export TZ=Europe/Berlin

scratch_dir quendar_pid orca_pid

# --- a private desktop for the screen reader ---------------------------------
# Orca, speech-dispatcher and the accessibility bus that the session bus
# starts keep their settings and sockets here, not in the user's home; GLib's
# settings stay in memory.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
       XDG_CACHE_HOME=$work/home/.cache GSETTINGS_BACKEND=memory
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
# Speech goes to the sound card, which is ALSA's null device here.
printf 'AudioOutputMethod "alsa"\n' >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME GSETTINGS_BACKEND ||
    fail "the session bus did not take the environment"

# speech-dispatcher, which Orca starts, runs on after it: ended at exit.
stop_speech_dispatcher() {
    local pid
    pid=$(cat "$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid" 2>/dev/null) &&
        [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "${QUENDAR_E2E_ORCA_LOG:-}" ] && cp "$work/orca.log" "$QUENDAR_E2E_ORCA_LOG"
    e2e_cleanup
}
trap stop_speech_dispatcher EXIT

step "German messages"
if locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "the system has de_DE.UTF-8"
else
    mkdir -p "$work/locale"
    localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" >"$work/localedef.log" 2>&1 ||
        fail "localedef: $(cat "$work/localedef.log")"
    export LOCPATH=$work/locale
fi
export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8
unset LANGUAGE LC_TIME QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_LINUX_ACCESSIBILITY_ALWAYS_ON

step "virtual X server and window manager"
start_x11_session || fail "$x11_error"

step "Orca, as the desktop starts it"
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true >/dev/null ||
    fail "cannot tell the accessibility bus that a screen reader runs"
log=$work/orca.log
/usr/bin/python3 "$here/orca_launch.py" "$log" "${QUENDAR_E2E_ORCA_LEVEL:-INFO}" </dev/null >"$work/orca.out" 2>&1 &
orca_pid=$!
orca_started() { grep -q "SPEECH OUTPUT" "$log" 2>/dev/null; }
wait_for 120 orca_started || fail "Orca did not start: $(cat "$work/orca.out")"
running "$orca_pid" || fail "Orca ended: $(cat "$work/orca.out")"

# said STEP ARGS...: what Orca has spoken since the last step reads right
# (orca_speech.py's --must, --never, --once and --never-sent); prints it.
mark=0
said() {
    local name=$1
    shift
    echo "--- $name"
    /usr/bin/python3 "$here/orca_speech.py" "$log" "$mark" "$@" \
        --never-sent 'Mittelpunkt' --never '·' || fail "Orca: $name"
    mark=$(stat -c %s "$log")
}
next_step() { mark=$(stat -c %s "$log"); }
key() { xdotool key --clearmodifiers "$@"; }

# The texts of a day as read aloud: date, phase and age, lit part and
# distance, rise and set at Berlin, then any eclipse, perigee or apogee, as
# sentences.
day() { echo "$1\\. [^.]*, Mondalter [0-9]+,[0-9] Tage[^.]*\\. Zu [0-9]+ % beleuchtet, [0-9.]+ km entfernt\\. .*Berlin, MEZ\\.( .*)?"; }
# The month's announcement: the title, then the phases.
month() { echo "$1\\. (Neumond|Erstes Viertel|Vollmond|Letztes Viertel) [0-9]+\\. .*\\."; }
months=(Januar Februar März April Mai Juni Juli August September Oktober November Dezember)

step "start Quendar"
next_step
env "$quendar" </dev/null >"$work/quendar.log" 2>&1 &
quendar_pid=$!
await_window "$quendar_pid" "$work/quendar.log"
# Today, read after the start (the test may run across midnight: then the
# window shows the day before, which the pattern allows).
today_title="${months[$(($(date +%-m) - 1))]} $(date +%Y)"
said "start: the window, the picker with today's date and its month, once" \
    --must 'Quendar\.' --must 'Gregorianischer Kalender Bearbeitbares Auswahlfeld\.' \
    --must '[0-9]{2}\.[0-9]{2}\.[0-9]{4}\.' --must "$(month "$today_title")" \
    --never '^Benachrichtigung'

step "the picker"
# Typed as people type, four keys a second.  (Orca 43 drops a notification
# while more than 50 events wait in its queue, as when keys come faster than
# it reads them: each key typed into the picker makes seven, and Orca takes
# some 25 ms for each on the development machine.)
key ctrl+a
xdotool type --delay 250 '15.11.2026'
said "a typed date: its month is announced, once" \
    --must "Benachrichtigung $(month 'November 2026')" --once "Benachrichtigung .*"
key Next
said "PageDown in the picker: the next month is announced" \
    --must "Benachrichtigung Dezember 2026\\. Letztes Viertel 1\\. Dezember 07:09, Neumond 9\\. Dezember 01:52, Erstes Viertel 17\\. Dezember 06:43, Vollmond 24\\. Dezember 02:28, Letztes Viertel 30\\. Dezember 19:59\\."

step "the sheet"
key End Tab
said "End and Tab into the sheet: the month's list, then the day" \
    --must 'Dezember 2026\.' --must 'Liste mit 31 Einträgen\.' \
    --must "$(day 'Dienstag, 15\. Dezember 2026')"
key Right
said "Right: the next day, nothing of the picker" \
    --must "$(day 'Mittwoch, 16\. Dezember 2026')" --never '2026$' --never 'ausgewählt' --never '^Benachrichtigung'
key Next
said "PageDown in the sheet: the new month's list, then the new day" \
    --must 'Januar 2027\.' --must 'Liste mit 31 Einträgen\.' --must "$(day 'Samstag, 16\. Januar 2027')" \
    --never 'ausgewählt' --never '^Benachrichtigung'
key Prior
said "PageUp in the sheet" \
    --must 'Dezember 2026\.' --must 'Liste mit 31 Einträgen\.' --must "$(day 'Mittwoch, 16\. Dezember 2026')" \
    --never '^Benachrichtigung'
key ctrl+Next
said "Ctrl+PageDown in the sheet: a year on" \
    --must 'Dezember 2027\.' --must 'Liste mit 31 Einträgen\.' --must "$(day 'Donnerstag, 16\. Dezember 2027')" \
    --never '^Benachrichtigung'
key ctrl+Prior
said "Ctrl+PageUp in the sheet" \
    --must 'Dezember 2026\.' --must "$(day 'Mittwoch, 16\. Dezember 2026')"
key End
said "End: the month's last day, in the same list" \
    --must "$(day 'Donnerstag, 31\. Dezember 2026')" --never 'Liste mit'
key Next
said "PageDown from the 31st: the 31st of January" \
    --must 'Januar 2027\.' --must 'Liste mit 31 Einträgen\.' --must "$(day 'Sonntag, 31\. Januar 2027')"

step "no notification of an earlier month stays in the tree"
# December 2026 was announced from the picker; the sheet has shown other
# months since.
stale=$(/usr/bin/python3 "$here/atspi_notifications.py" "$quendar_pid") || fail "AT-SPI: $stale"
[ -z "$stale" ] || fail "notifications in the tree: $stale"

step "the phase line"
key Tab
said "Tab to the phase line: its list, then the entry, once" \
    --must 'Mondphasen Januar 2027\.' --must 'Liste mit 4 Einträgen\.' \
    --must 'Neumond: Donnerstag, 7\. Januar 2027, 21:24 MEZ\.'
key shift+Tab
said "Shift+Tab: back in the sheet" --must 'Januar 2027\.' --must "$(day 'Sonntag, 31\. Januar 2027')"
key shift+Tab
said "Shift+Tab: the picker with its date and month" \
    --must 'Gregorianischer Kalender Bearbeitbares Auswahlfeld\.' --must '31\.01\.2027\.' --must "$(month 'Januar 2027')"

step "the dialog \"Ort\""
key alt+o
said "Alt+O: the dialog" --must 'Ort Dialog( .*)?\.'
xdotool type --delay 60 'Wien'
# The matches are searched off the main thread: the step below waits until
# they are listed, so that what is read of them falls into it.
wait_for 120 /usr/bin/python3 "$here/atspi_matches.py" "$quendar_pid" Wien || fail "no match for Wien"
# The field alone has the focus: each letter typed is echoed, and the list of
# matches below it, which shows its selection without claiming the focus,
# is not read over it.
said "Wien typed: the letters echoed" --must 'W ?' --must 'i ?' --must 'e ?' --must 'n ?' --never 'Liste mit'
key Tab
# Tab into the matches: after the list, the match that Enter takes.
said "Tab: the list, then the match Enter takes" --must 'Gefundene Orte\.' --must 'Wien, Österreich\.'
key Return
said "Enter: the new place is confirmed, the unchanged month is not announced" \
    --must 'Quendar\.' --must 'Benachrichtigung Ort: Wien, .*Österreich\.' \
    --never '^Benachrichtigung Januar'

step "the export dialog"
key ctrl+e
said "Ctrl+E: the dialog" --must 'Mondphasen exportieren Dialog.*'
key Escape
said "Escape: back in the window" --must 'Quendar\.' --must 'Gregorianischer Kalender Bearbeitbares Auswahlfeld\.'
key ctrl+p
said "Ctrl+P: the print dialog and its chosen range, with the month it prints" \
    --must 'Drucken Dialog.*' --must 'Monat: Januar 2027\.' --must 'ausgewählt Radioknopf'
key Down
said "Down: the year, with the year it prints" --must 'Jahr: 2027\.'
key Escape
said "Escape: back in the window" --must 'Quendar\.'

step "a month with eclipses in the phase line"
# An entry with an eclipse is read as a sentence too: the eclipse after a
# comma, never as "Mittelpunkt" (the check of every step).
key ctrl+a
xdotool type --delay 250 '12.08.2026'
said "a typed date: August 2026 is announced" --must "Benachrichtigung $(month 'August 2026')"
key Tab
said "Tab: the sheet" --must 'August 2026\.'
key Tab
said "Tab: the phase line and its first entry" --must 'Mondphasen August 2026\.' \
    --must 'Letztes Viertel: [A-Za-z]+, [0-9]+\. August 2026, [0-9]{2}:[0-9]{2} MESZ\.'
key Tab
said "Tab: the new moon, with its solar eclipse" \
    --must 'Neumond: Mittwoch, 12\. August 2026, [0-9]{2}:[0-9]{2} MESZ, [^.]*Sonnenfinsternis[^.]*\.'
key Tab Tab
said "Tab twice: the full moon, with its lunar eclipse" \
    --must 'Vollmond: Freitag, 28\. August 2026, [0-9]{2}:[0-9]{2} MESZ, [^.]*Mondfinsternis[^.]*\.'

step "Am Himmel"
# Back to the sheet (the phase line's four entries lie after it), Enter:
# the window of the day's sky, its focused plot read as a table; the
# cursor's moves are announced; Escape returns to the sheet.
key shift+Tab shift+Tab shift+Tab shift+Tab
said "Shift+Tab: back in the sheet" --must 'August 2026\.'
key Return
said "Enter: the window \"Am Himmel\" and its plot" --must 'Am Himmel\.' \
    --must 'Höhe des Mondes und der Sonne\.' --must 'Tabelle mit 25 Zeilen 4 Spalten\.' --never 'Schichtleiste'
key Right
said "Right: the cursor 10 minutes on, announced" --must 'Benachrichtigung 00:10 MESZ, Mond 27° unter dem Horizont, NNW, 344°, Sonne −26°\.'
key Escape
said "Escape: back in the window" --must 'Quendar\.'

step "close the window"
close_window "$wid" "$quendar_pid" 120 || fail "the program is still running 120 s after the close"
quendar_pid=
[ "$close_status" = 0 ] || fail "exit status $close_status; program output: $(cat "$work/quendar.log")"
running "$orca_pid" || fail "Orca ended during the test: $(cat "$work/orca.out")"
echo "PASS"
