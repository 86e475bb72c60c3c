#!/bin/bash
# The printed pages on A4 and Letter, portrait and landscape, read back with
# poppler: every word lies inside the paper's margins and no two words
# overlap (nothing cut, nothing drawn over), the month is one page and the
# year two, and the month's sheet is its lines at four times the window's
# pixels (461 pixels per inch across Letter's width in portrait, A4 476) and
# each day's photograph from the double-density picture sheet (231 and 238
# pixels per inch), all coded without loss.  The months are the ones
# with the most to hold: a solar eclipse's long line (August 2026), the
# change from summer time (October 2026), the midnight sun at Tromsø (June
# 2026), the southern sheet (Sydney) and no place at all.
#
#   print_pages.sh PRINT_PDF
#
# Needs poppler-utils and python3; exit status 77 when they are missing
# outside CI.
set -u
print_pdf=$1
for tool in pdftotext pdfimages pdfinfo python3; do
    if ! command -v "$tool" >/dev/null; then
        [ "${CI:-}" = true ] && { echo "FAIL: $tool is not installed"; exit 1; }
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work
failed=0

# name|range|month|zone|latitude longitude place (empty: none)
cases=(
  "berlin-dec|month|2026-12|Europe/Berlin|52.52 13.405 Berlin"
  "berlin-aug|month|2026-08|Europe/Berlin|52.52 13.405 Berlin"
  "berlin-oct|month|2026-10|Europe/Berlin|52.52 13.405 Berlin"
  "sydney-dec|month|2026-12|Australia/Sydney|-33.87 151.21 Sydney"
  "tromso-jun|month|2026-06|Europe/Oslo|69.65 18.96 Tromsø"
  "none-dec|month|2026-12|Europe/Berlin|"
  "berlin-2027|year|2027-01|Europe/Berlin|52.52 13.405 Berlin"
  "sydney-2026|year|2026-01|Australia/Sydney|-33.87 151.21 Sydney"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name range month zone place <<<"$c"
    for paper in a4 letter; do
        for orientation in portrait landscape; do
            pdf=$work/$name-$paper-$orientation.pdf
            # shellcheck disable=SC2086
            if ! "$print_pdf" "$range" "$month" "$zone" $place "$paper" "$orientation" "$pdf" 2>"$work/err"; then
                echo "FAIL: $name $paper $orientation: $(cat "$work/err")"
                failed=1
                continue
            fi
            pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
            want=1
            [ "$range" = year ] && want=2
            [ "$pages" = "$want" ] || { echo "FAIL: $name $paper $orientation: $pages pages"; failed=1; }
            pdftotext -bbox "$pdf" "$work/words.html"
            pdfimages -list "$pdf" >"$work/images.txt"
            /usr/bin/python3 - "$work/words.html" "$work/images.txt" "$range" "$name $paper $orientation" <<'EOF' || failed=1
import re, sys
words_file, images_file, kind, label = sys.argv[1:]
margin = 12.7 / 25.4 * 72 - 1  # points, a point of tolerance
ok = True
html = open(words_file, encoding="utf-8").read()
for page in re.finditer(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', html, re.S):
    width, height = float(page.group(1)), float(page.group(2))
    words = [(float(a), float(b), float(c), float(d), w) for a, b, c, d, w in
             re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>', page.group(3))]
    if not words:
        print(f"FAIL: {label}: a page without words"); ok = False
    for x0, y0, x1, y1, w in words:
        if x0 < margin or y0 < margin or x1 > width - margin or y1 > height - margin:
            print(f"FAIL: {label}: '{w}' at {x0:.1f},{y0:.1f}-{x1:.1f},{y1:.1f} beyond the margins of {width}x{height}")
            ok = False
    # Boxes of a line's words touch; overlapping by more than a fifth of a
    # word's height is text drawn over text.
    for i, a in enumerate(words):
        for b in words[i + 1:]:
            dx = min(a[2], b[2]) - max(a[0], b[0])
            dy = min(a[3], b[3]) - max(a[1], b[1])
            if dx > 0.5 and dy > 0.2 * min(a[3] - a[1], b[3] - b[1]):
                print(f"FAIL: {label}: '{a[4]}' and '{b[4]}' overlap"); ok = False
images = [line.split() for line in open(images_file).read().splitlines()[2:]]
if kind == "month":
    lines = [i for i in images if i[3:5] == ["3460", "2324"]]
    pictures = [i for i in images if i[3:5] == ["104", "104"]]
    if len(lines) != 1 or float(lines[0][12]) < 450 or not 28 <= len(pictures) <= 31 or \
            min(float(i[12]) for i in pictures) < 225 or any(i[8] == "jpeg" for i in images):
        print(f"FAIL: {label}: not the sheet's lines at 450 ppi or more and a photograph of 104 x 104 pixels "
              f"a day at 225 ppi or more, all without loss: {[' '.join(i[3:5] + i[8:9] + i[12:13]) for i in images]}")
        ok = False
else:
    if len([i for i in images if i[3:5] == ["865", "581"] and i[8] != "jpeg"]) != 12:
        print(f"FAIL: {label}: not twelve sheets of 865 x 581: {images}"); ok = False
sys.exit(0 if ok else 1)
EOF
        done
    done
done
[ "$failed" = 0 ] && echo PASS
exit "$failed"
