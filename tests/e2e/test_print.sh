#!/bin/bash
# End-to-end test of "Drucken…" on a virtual X server, driven from the
# keyboard with xdotool, against a real CUPS: a cupsd of the test's own (its
# configuration, spool, logs and socket in the scratch directory; the
# system's cupsd and its configuration are not touched) with a cups-pdf
# queue as its default printer.  cups-pdf reads its configuration from a
# fixed path, so the test's cupsd runs in a private mount namespace in which
# the test's configuration is mounted over that path, and its PDFs go to the
# scratch directory.
#
# The month: Ctrl+P, Enter ("Drucken…"), Enter (Qt's print dialog, the
# default printer): a one-page PDF comes out of the queue.  The year: Ctrl+P,
# Down ("Jahr"), Enter, and in Qt's print dialog the PDF file with a typed
# name.  The PDFs are read back with poppler's pdftotext and pdftoppm: the
# month's title and its principal phases on Berlin's clock as the library
# computes them, the number of pages, and the sheet's picture on the page
# against the window's own.  Cancelled dialogs print nothing.
#
#   test_print.sh QUENDAR PRINT_CHECK
#
# Needs root (the private mount), Xvfb, openbox, xdotool, imagemagick, cups,
# printer-driver-cups-pdf and poppler-utils.  Set QUENDAR_E2E_SHOTS to a
# directory to keep the screenshots.  Exit status 0 on success, 77 when
# something is missing outside CI.
set -u

quendar=$1
print_check=$2
source "$(dirname "${BASH_SOURCE[0]}")/e2e_session.sh"

need_tools Xvfb openbox xdotool xwininfo xprop import cupsd lpadmin lpstat pdftotext pdftoppm pdfinfo unshare gs
[ -x /usr/lib/cups/backend/cups-pdf ] || missing printer-driver-cups-pdf
cups_pdf_ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd
[ -r "$cups_pdf_ppd" ] || missing printer-driver-cups-pdf
[ "$(id -u)" = 0 ] || missing "root (for the private mount of cups-pdf's configuration)"

export TZ=Europe/Berlin
scratch_dir quendar_pid cupsd_pid
# cupsd's filters run as the user lp: they pass through the scratch
# directory to their temporary folder.
chmod 711 "$work"
home=$work/home
cups=$work/cups
mkdir -p "$home" "$work/out" "$cups/etc/ppd" "$cups/cache" "$cups/state" "$cups/spool" "$cups/log" "$cups/pdf-spool"
mkdir -m 1777 "$cups/tmp"
chmod 755 "$cups" "$cups/etc" "$work/out"

shot() { import -window root "png:$work/$1" 2>/dev/null; }
# The file name field of Qt's print dialog completes paths in a popup list,
# a window of the program's own directly under the root; while it is shown
# it takes Return for itself.  completer_settled: the list has not been on
# the screen for a second, checked every tenth of one (the program has
# caught up with the typed name, which matches no file).
completer_shown() {
    local id
    for id in $(xwininfo -root -children | awk '/\("quendar" "Quendar"\)/ {print $1}'); do
        xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && return 0
    done
    return 1
}
completer_settled() {
    local i
    for i in $(seq 10); do
        completer_shown && return 1
        sleep 0.1
    done
}
window_named() {
    dialog=$(xdotool search --all --onlyvisible --pid "$quendar_pid" --name "^$1" 2>/dev/null | tail -n1)
    [ -n "$dialog" ]
}
window_gone() { ! window_named "$1"; }
# another_window_named TITLE ID: a visible window titled TITLE other than ID,
# and other than the progress of the pages, titled alike, which a slow or
# loaded machine shows before Qt's print dialog comes (its window role tells
# it apart): the keys meant for the print dialog would cancel it.
another_window_named() {
    local w
    for w in $(xdotool search --all --onlyvisible --pid "$quendar_pid" --name "^$1" 2>/dev/null); do
        [ "$w" != "$2" ] || continue
        xprop -id "$w" WM_WINDOW_ROLE 2>/dev/null | grep -q '"progress"' && continue
        dialog=$w
        return 0
    done
    return 1
}
window_closed() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
pdfs() { ls "$work/out" | grep -c '\.pdf$'; }
some_pdf() { [ "$(pdfs)" -ge 1 ]; }
queue_empty() { [ -z "$(lpstat -o 2>/dev/null)" ]; }

step "a cupsd of the test's own with a cups-pdf queue"
cat >"$cups/etc/cups-files.conf" <<EOF
ServerRoot $cups/etc
RequestRoot $cups/spool
CacheDir $cups/cache
StateDir $cups/state
TempDir $cups/tmp
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
User lp
Group lp
SystemGroup root
Printcap $cups/printcap
EOF
cat >"$cups/etc/cupsd.conf" <<EOF
LogLevel info
Listen $cups/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$cups/etc/cups-pdf.conf" <<EOF
Out $work/out
AnonDirName $work/out
Spool $cups/pdf-spool
Log $cups/log
Label 0
Grp root
UserUMask 0022
EOF
export CUPS_SERVER=$cups/cups.sock
unshare --mount --propagation private sh -c \
    'mount --bind "$1" /etc/cups/cups-pdf.conf && exec cupsd -f -c "$2" -s "$3"' \
    sh "$cups/etc/cups-pdf.conf" "$cups/etc/cupsd.conf" "$cups/etc/cups-files.conf" >"$cups/log/cupsd.out" 2>&1 &
cupsd_pid=$!
cupsd_running() { [ -S "$CUPS_SERVER" ] && lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; }
wait_for 120 cupsd_running || fail "cupsd did not start: $(cat "$cups/log/cupsd.out" "$cups/log/error_log" 2>/dev/null)"
lpadmin -p Quendar-PDF -v cups-pdf:/ -P "$cups_pdf_ppd" -o PageSize=A4 -E 2>"$cups/log/lpadmin.out" ||
    fail "lpadmin could not add the queue: $(cat "$cups/log/lpadmin.out")"
# cups-pdf makes its PDF from PostScript: the PostScript of cairo keeps the
# fonts' map to the characters, so that pdftotext reads the page's texts
# (ghostscript's, CUPS's default, draws them as glyphs without one).
lpadmin -p Quendar-PDF -o pdftops-renderer-default=pdftocairo || fail "lpadmin could not set the queue's renderer"
lpadmin -d Quendar-PDF || fail "lpadmin could not make the queue the default"
lpstat -d | grep -q Quendar-PDF || fail "the queue is not the default: $(lpstat -d)"

step "virtual X server and window manager"
start_x11_session || fail "$x11_error"

step "start the program in Berlin's zone, on 15 December 2026"
env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u LANGUAGE -u LC_TIME -u LC_PAPER \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 QT_QPA_PLATFORM=xcb \
    "$quendar" </dev/null >"$work/quendar.log" 2>&1 &
quendar_pid=$!
await_window "$quendar_pid" "$work/quendar.log"
main=$wid
xdotool windowactivate --sync "$main" || fail "cannot activate the window"
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 '15.12.2026'
xdotool key Return
# The window's sheet, for the comparison with the printed one.
sheet_shown() {
    import -window "$main" "png:$work/window.png" 2>/dev/null &&
        [ "$(convert "$work/window.png" -crop 200x40+60+24 +repage -format '%c' histogram:info:- | grep -c 'FFFFA0')" -gt 0 ]
}
wait_for 120 sheet_shown || fail "no sheet in the window"
main_named() { [ -n "$(xdotool getwindowname "$main" 2>/dev/null)" ]; }
wait_for 120 main_named || fail "the window has no title"

step "Ctrl+P, Escape: nothing is printed"
xdotool key --clearmodifiers ctrl+p
wait_for 120 window_named Drucken || fail "Ctrl+P opened no dialog; program output: $(cat "$work/quendar.log")"
choice=$dialog
wait_for 120 window_active "$choice" || fail "the choice window did not get the keyboard"
shot choice.png
xdotool key Escape
wait_for 120 window_closed "$choice" || fail "Escape did not close the dialog"

step "Ctrl+P, Enter, Escape in the print dialog: nothing is printed"
xdotool windowactivate --sync "$main" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+p
wait_for 120 window_named Drucken || fail "Ctrl+P opened no dialog"
choice=$dialog
wait_for 120 window_active "$choice" || fail "the choice window did not get the keyboard"
xdotool key Return
wait_for 120 another_window_named Drucken "$choice" || fail "Enter opened no print dialog; program output: $(cat "$work/quendar.log")"
printing=$dialog
wait_for 120 window_active "$printing" || fail "the printing window did not get the keyboard"
wait_for 120 window_closed "$choice" || fail "the choice stayed open"
shot print_dialog.png
xdotool key Escape
wait_for 120 window_closed "$printing" || fail "Escape did not close the print dialog"

step "Ctrl+P, Enter, Enter: the month to the default printer"
xdotool windowactivate --sync "$main" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+p
wait_for 120 window_named Drucken || fail "Ctrl+P opened no dialog"
choice=$dialog
wait_for 120 window_active "$choice" || fail "the choice window did not get the keyboard"
xdotool key Return
wait_for 120 another_window_named Drucken "$choice" || fail "Enter opened no print dialog"
printing=$dialog
wait_for 120 window_active "$printing" || fail "the printing window did not get the keyboard"
wait_for 120 window_closed "$choice" || fail "the choice stayed open"
xdotool key Return
wait_for 120 window_closed "$printing" || fail "Enter did not print"
wait_for 120 some_pdf || fail "no PDF came out of the queue; cupsd: $(tail -5 "$cups/log/error_log"; cat "$cups"/log/cups-pdf*_log; ls -la "$work/out")"
wait_for 120 queue_empty || fail "the job stayed in the queue: $(lpstat -o)"
[ "$(pdfs)" = 1 ] || fail "not one PDF: $(ls "$work/out")"
month_pdf=$work/out/$(ls "$work/out" | grep '\.pdf$')

# check_texts PDF: the title and the principal phases of December 2026 on
# Berlin's clock, as the library computes them.
check_texts() {
    local text expected name day time
    text=$(pdftotext -layout "$1" - 2>/dev/null | tr -s ' ')
    grep -q 'Hauptphasen' <<<"$text" || fail "no Hauptphasen in $1"
    grep -q 'Berlin · Mitteleuropäische Zeit' <<<"$text" || fail "no footer with the place in $1"
    expected=$("$print_check" phases 2026 12 Europe/Berlin 2>/dev/null)
    [ "$(wc -l <<<"$expected")" = 5 ] || fail "the library gives not five phases: $expected"
    while read -r line; do
        time=${line##* } && line=${line% *}
        day=${line##* } && name=${line% *}
        day=$(date -d "$(sed -E 's/(..)\.(..)\.(....)/\3-\2-\1/' <<<"$day")" +%-d)
        grep -Eq "$name .*, $day\. Dezember 2026 $time MEZ" <<<"$text" ||
            fail "$1 lacks $name on $day December at $time MEZ"
    done <<<"$expected"
}

step "the month's page: one page, its texts, its sheet"
[ "$(pdfinfo "$month_pdf" | awk '/^Pages:/ {print $2}')" = 1 ] || fail "the month is not one page"
check_texts "$month_pdf"
grep -q 'Mondaufgang und Monduntergang in Berlin' <<<"$(pdftotext "$month_pdf" -)" || fail "no rise and set table"
# The sheet is drawn as an image: its title is in the picture, not the text.
pdftoppm -r 150 -png -singlefile "$month_pdf" "$work/month_page"
"$print_check" sheet "$work/month_page.png" "$work/window.png" || fail "the printed sheet is not the window's"

step "Ctrl+P, Down, Enter: the year into a PDF file in Qt's print dialog"
year_pdf=$work/Jahr-2026.pdf
xdotool windowactivate --sync "$main" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+p
wait_for 120 window_named Drucken || fail "Ctrl+P opened no dialog"
choice=$dialog
wait_for 120 window_active "$choice" || fail "the choice window did not get the keyboard"
xdotool key Down
xdotool key Return
wait_for 120 another_window_named Drucken "$choice" || fail "Enter opened no print dialog"
printing=$dialog
wait_for 120 window_active "$printing" || fail "the printing window did not get the keyboard"
wait_for 120 window_closed "$choice" || fail "the choice stayed open"
# The printer's box has the focus: End picks its last entry, the PDF file;
# Alt+D ("Ausgabe&datei") goes to the field of its name, which proposes the
# document's name.
xdotool key End
xdotool key alt+d
xdotool key ctrl+a
xdotool type --delay 20 "$year_pdf"
wait_for 120 completer_settled || fail "the completion list of $year_pdf stayed open"
shot print_file_named.png
xdotool key Return
wait_for 120 window_closed "$printing" || fail "Enter did not print the year"
wait_for 120 test -s "$year_pdf" || fail "no $year_pdf; program output: $(cat "$work/quendar.log")"
[ "$(pdfinfo "$year_pdf" | awk '/^Pages:/ {print $2}')" = 2 ] || fail "the year is not two pages"
# The fonts' ligature "ﬁ" is read as one character: a reader sees "fi".
year_text=$(pdftotext -layout "$year_pdf" - | tr -s ' ' | sed 's/ﬁ/fi/g')
grep -q 'Mondkalender 2026' <<<"$year_text" || fail "no title on the year's first page"
grep -q 'Mondphasen 2026' <<<"$year_text" || fail "no table of the year's phases"
grep -q 'Do 24.12. 02:28 MEZ' <<<"$year_text" || fail "no full moon of 24 December at 02:28 MEZ in the year"
grep -q 'Partielle Sonnenfinsternis in Berlin' <<<"$year_text" || fail "no solar eclipse of August in the year"
[ "$(pdfs)" = 1 ] || fail "the file went to the printer too"

step "Ctrl+P, Alt+V: Qt's print preview, Escape: nothing is printed"
xdotool windowactivate --sync "$main" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+p
wait_for 120 window_named Drucken || fail "Ctrl+P opened no dialog"
choice=$dialog
wait_for 120 window_active "$choice" || fail "the choice window did not get the keyboard"
xdotool key alt+v
wait_for 120 window_named Druckvorschau || fail "Alt+V opened no preview"
preview=$dialog
wait_for 120 window_active "$preview" || fail "the preview window did not get the keyboard"
shot preview.png
xdotool key Escape
wait_for 120 window_closed "$preview" || fail "Escape did not close the preview"

step "a PDF file in a folder that is not there: Qt's dialog says so and stays, and no file is made"
missing_pdf=$work/fehlt/Jahr.pdf
xdotool windowactivate --sync "$main" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+p
wait_for 120 window_named Drucken || fail "Ctrl+P opened no dialog"
choice=$dialog
wait_for 120 window_active "$choice" || fail "the choice window did not get the keyboard"
xdotool key Return
wait_for 120 another_window_named Drucken "$choice" || fail "Enter opened no print dialog"
printing=$dialog
wait_for 120 window_active "$printing" || fail "the printing window did not get the keyboard"
wait_for 120 window_closed "$choice" || fail "the choice stayed open"
xdotool key End
xdotool key alt+d
xdotool key ctrl+a
xdotool type --delay 20 "$missing_pdf"
wait_for 120 completer_settled || fail "the completion list of $missing_pdf stayed open"
xdotool key Return
wait_for 120 another_window_named Drucken "$printing" || fail "no message for $missing_pdf"
message=$dialog
wait_for 120 window_active "$message" || fail "the message window did not get the keyboard"
shot missing_folder.png
xdotool key Return
wait_for 120 window_closed "$message" || fail "the message stayed"
xwininfo -id "$printing" 2>/dev/null | grep -q IsViewable || fail "the print dialog closed on $missing_pdf"
xdotool key Escape
wait_for 120 window_closed "$printing" || fail "Escape did not close the print dialog"
[ -e "$work/fehlt" ] && fail "a folder or file was made for $missing_pdf"
[ "$(pdfs)" = 1 ] && queue_empty || fail "something was printed: $(ls "$work/out"; lpstat -o)"

step "close the window; cupsd is stopped by the cleanup"
close_window "$main" "$quendar_pid" 120 || fail "the program is still running 120 s after the close"
quendar_pid=
[ "$close_status" = 0 ] || fail "exit status $close_status; program output: $(cat "$work/quendar.log")"
echo "PASS"
