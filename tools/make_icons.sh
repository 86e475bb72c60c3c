#!/usr/bin/env bash
# make_icons.sh: renders Quendar's application icon, the full Moon, in the
# hicolor sizes from the picture sheet's own full-Moon picture.  Run by hand
# from the repository's top directory; the output is kept in the repository:
#
#   tools/make_icons.sh [SHEET2X [OUTDIR]]
#
# SHEET2X defaults to ui/moon_phases@2x.png and OUTDIR to packaging/icons;
# the icons go to OUTDIR/hicolor/<n>x<n>/apps/quendar.png.  Needs ImageMagick 6
# (Debian's imagemagick).
#
# Picture 14 (the full Moon) sits in the 2x sheet at (36, 344), 104 x 104,
# with a disc 92 pixels across centred in it on black.  Every icon is drawn
# from that picture, downscaled or upscaled: it carries four times the samples
# of the 1x picture, so even the small sizes come out sharper from it.
#
# The sheet's limb is antialiased against black, which would leave a dark rim
# once the black turns transparent, and an upscaled limb would be soft.  So
#  1. the grey is carried radially outward from just inside the limb, which
#     gives a picture with no black at all (the grey at radius r > 44 is the
#     grey at radius 44 in the same direction);
#  2. that picture is resampled to the icon's size with a Lanczos filter
#     (upscaled sizes get a light unsharp mask against the filter's blur);
#  3. the alpha channel is the exact coverage of the disc at the icon's own
#     size (a circle drawn 8 times larger and averaged down), so the limb is
#     crisp and antialiased at every size.
# The disc fills 92 % of the icon: the 100 x 100 square around the disc.
#
# The output is deterministic (metadata and time stamps are stripped).
set -euo pipefail

sheet=${1:-ui/moon_phases@2x.png}
outdir=${2:-packaging/icons}
sizes=(16 22 24 32 48 64 128 256)

# Picture 14 in the 2x sheet: column 14 mod 7 = 0, row 14 div 7 = 2.
pic_left=$(( (14 % 7) * 86 * 2 + 36 ))
pic_top=$(( (14 / 7) * 79 * 2 + 28 ))
pic_size=104
disc_radius=46   # 46 px in the 1x sheet is the diameter: 92 px here
inner_radius=44  # fully covered, clear of the antialiased limb
frame=100        # the square around the disc that becomes the icon

command -v convert >/dev/null || { echo "make_icons: ImageMagick's convert is missing" >&2; exit 1; }
[ -r "$sheet" ] || { echo "make_icons: cannot read $sheet" >&2; exit 1; }
read -r sheet_w sheet_h < <(identify -format '%w %h\n' "$sheet")
if [ "$sheet_w" != 1204 ] || [ "$sheet_h" != 630 ]; then
    echo "make_icons: $sheet is ${sheet_w}x$sheet_h, expected the 1204x630 sheet" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

png_out=(-strip -define png:exclude-chunks=date,time,tIME)

# 1. The picture, and its grey carried outward past the limb.  In -fx, (i, j)
# is the pixel, its centre at (i + 0.5, j + 0.5); the disc's centre is at
# (52, 52).  p{} samples with bilinear interpolation.  (r, g, b and the like
# name channels in -fx, hence xx, yy and rr.)
c=$(( pic_size / 2 ))
convert "$sheet" -crop "${pic_size}x${pic_size}+${pic_left}+${pic_top}" +repage \
    -colorspace Gray -interpolate bilinear \
    -fx "xx = i + 0.5 - $c; yy = j + 0.5 - $c; rr = hypot(xx, yy);
         rr <= $inner_radius ? u :
             u.p{$c + xx * $inner_radius / rr - 0.5, $c + yy * $inner_radius / rr - 0.5}" \
    -crop "${frame}x${frame}+$(( (pic_size - frame) / 2 ))+$(( (pic_size - frame) / 2 ))" +repage \
    "$work/grey.png"

for n in "${sizes[@]}"; do
    dir="$outdir/hicolor/${n}x${n}/apps"
    mkdir -p "$dir"

    # 2. The grey at the icon's size.
    sharpen=()
    [ "$n" -gt "$frame" ] && sharpen=(-unsharp 0x1+0.6+0)
    convert "$work/grey.png" -filter Lanczos -resize "${n}x${n}!" "${sharpen[@]}" \
        "$work/grey_$n.png"

    # 3. The disc's coverage at the icon's size: radius 46/100 of the icon.
    big=$(( n * 8 ))
    centre=$(awk -v b="$big" 'BEGIN { printf "%.3f", b / 2 - 0.5 }')
    edge=$(awk -v b="$big" -v r="$disc_radius" -v f="$frame" 'BEGIN { printf "%.3f", b / 2 - 0.5 + b * r / f }')
    convert -size "${big}x${big}" xc:black -fill white \
        -draw "circle $centre,$centre $edge,$centre" \
        -filter Box -resize "${n}x${n}!" "$work/alpha_$n.png"

    convert "$work/grey_$n.png" "$work/alpha_$n.png" -alpha off -compose CopyOpacity -composite \
        -depth 8 "${png_out[@]}" "PNG32:$dir/quendar.png"
    echo "$dir/quendar.png"
done
