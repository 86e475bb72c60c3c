#!/bin/bash
# The exported phases imported into a real calendar program, calcurse, in two
# time zones: the same UTC instant must land on each zone's own day and clock.
# calcurse converts to local time when it imports, so each zone gets its own
# import into its own scratch directory.
#
#   test_calcurse.sh EXPORT_ICS
#
# EXPORT_ICS writes the file as the program's export does
# (tests/export_ics.cpp).  Exit status 0 on success, 77 when calcurse is
# missing outside CI.
set -u

export_ics=$1
source "$(dirname "${BASH_SOURCE[0]}")/e2e_session.sh"

need_tools calcurse
scratch_dir

# The exporting place's zone only decides the years and the days of all-day
# events; the timed events are UTC.
"$export_ics" 2018 2019 Europe/Berlin "$work/phases.ics" || fail "export of 2018-2019 failed"
"$export_ics" 2200 2200 America/New_York "$work/untimed.ics" || fail "export of 2200 failed"

# import ZONE DIR FILE: calcurse's import into DIR under ZONE; the report must
# skip nothing.
import() {
    mkdir -p "$2"
    TZ=$1 calcurse -D "$2" -i "$3" >"$work/import.log" 2>&1 || fail "calcurse -i $3 failed: $(cat "$work/import.log")"
    cat "$work/import.log"
    grep -q ' 0 skipped' "$work/import.log" || fail "calcurse skipped events of $3"
}
# shows ZONE DIR FROM DAYS EXPECTED: calcurse's listing of DAYS days from FROM
# (mm/dd/yyyy) is EXPECTED.
shows() {
    local listing
    listing=$(TZ=$1 calcurse -D "$2" -Q --from "$3" --days "$4" 2>&1)
    echo "$1, from $3:"
    echo "$listing"
    [ "$listing" = "$5" ] || fail "$1: expected
$5"
}

import America/New_York "$work/new_york" "$work/phases.ics"
shows America/New_York "$work/new_york" 07/31/2019 2 "$(printf '07/31/19:\n - 23:12 -> 23:12\n\t🌑 Neumond')"

import Europe/Berlin "$work/berlin" "$work/phases.ics"
shows Europe/Berlin "$work/berlin" 07/31/2019 2 "$(printf '08/01/19:\n - 05:12 -> 05:12\n\t🌑 Neumond')"

# From 2200 on an all-day event on the exporting zone's day, the same day in
# any zone it is opened in: the full moon of 30 January 2200 in New York
# (31 January in Tokyo) stays on the 30th in Tokyo.
import Asia/Tokyo "$work/tokyo" "$work/untimed.ics"
grep -q ' 50 events ' "$work/import.log" || fail "2200 did not import as 50 all-day events"
shows Asia/Tokyo "$work/tokyo" 01/30/2200 2 "$(printf '01/30/00:\n * 🌕 Vollmond')"
# The eclipses Berlin sees, from first to last contact, and the apsides,
# beside the phases.
# The Sun sets in Berlin during the eclipse of 12 August 2026: the event
# ends at sunset, 20:38, before the last contact at 20:59.
"$export_ics" 2026 2026 Europe/Berlin "$work/sky.ics" 52.52437 13.41053 Berlin || fail "export of 2026 with the sky failed"
import Europe/Berlin "$work/sky" "$work/sky.ics"
shows Europe/Berlin "$work/sky" 08/12/2026 1 \
    "$(printf '08/12/26:\n - 19:15 -> 20:38\n\tPartielle Sonnenfinsternis in Berlin\n - 19:36 -> 19:36\n\t🌑 Neumond')"
shows Europe/Berlin "$work/sky" 12/24/2026 1 \
    "$(printf '12/24/26:\n - 02:28 -> 02:28\n\t🌕 Vollmond\n - 09:34 -> 09:34\n\tPerigäum, 356.651 km')"
echo PASS
