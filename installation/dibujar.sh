#!/usr/bin/env bash
# Draws the placeholder artwork of the installation (icons and bitmaps) with
# ImageMagick. The results are committed; run this again only to change them.
#   iconos/   mirasol.ico, one flag per country, the predefined connections' icons
#             (16x16 and 32x32 in one file)
#   bitmaps/  per country: logo and about picture, 24-bit (msl200_, acerca_)
#             and 16-colour 4-bit (msl16_, acerca16_)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
im=/usr/bin/convert # the real one: a stand-in may sit earlier on PATH
font=DejaVu-Sans-Bold
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# icono NAME DRAW...: one icon drawn at 32x32 and scaled down to 16x16.
icono() {
    local name=$1
    shift
    "$im" -size 32x32 xc:none "$@" "$tmp/32.png"
    "$im" "$tmp/32.png" -resize 16x16 "$tmp/16.png"
    "$im" "$tmp/16.png" "$tmp/32.png" "iconos/$name.ico"
}

# Horizontal (h) or vertical (v) stripes, in the order given.
franjas() {
    local dir=$1 name=$2
    shift 2
    local args=()
    for c in "$@"; do args+=("xc:$c"); done
    local n=$#
    if [ "$dir" = h ]; then
        "$im" -size 32x$((32 / n)) "${args[@]}" -append -resize '32x32!' "$tmp/32.png"
    else
        "$im" -size $((32 / n))x32 "${args[@]}" +append -resize '32x32!' "$tmp/32.png"
    fi
    "$im" "$tmp/32.png" -resize 16x16 "$tmp/16.png"
    "$im" "$tmp/16.png" "$tmp/32.png" "iconos/$name.ico"
}

icono mirasol -fill '#f0a020' -draw 'circle 16,16 16,2' -fill '#603000' -font "$font" \
    -pointsize 18 -gravity center -annotate +0+0 M
icono directorio -fill '#2060c0' -draw 'roundrectangle 2,2 29,29 5,5' -fill white \
    -font "$font" -pointsize 18 -gravity center -annotate +0+0 D
icono cpi -fill '#20a040' -draw 'roundrectangle 2,2 29,29 5,5' -fill white -font "$font" \
    -pointsize 14 -gravity center -annotate +0+0 CPI
franjas h es '#c60b1e' '#ffc400' '#ffc400' '#c60b1e'
franjas v pt '#046a38' '#046a38' '#da291c' '#da291c' '#da291c'
franjas h ar '#74acdf' white '#74acdf'
franjas v fr '#0055a4' white '#ef4135'
franjas h uy white '#0038a8' white '#0038a8' white
franjas h cl white '#d52b1e'
"$im" -size 32x32 xc:'#012169' -stroke white -strokewidth 6 -draw 'line 16,0 16,32' \
    -draw 'line 0,16 32,16' -stroke '#c8102e' -strokewidth 3 -draw 'line 16,0 16,32' \
    -draw 'line 0,16 32,16' "$tmp/32.png"
"$im" "$tmp/32.png" -resize 16x16 "$tmp/16.png"
"$im" "$tmp/16.png" "$tmp/32.png" iconos/gb.ico

# mapa TAMAÑO TEXTO PIE FICHERO24 FICHERO4
mapa() {
    local size=$1 text=$2 foot=$3 out24=$4 out4=$5
    "$im" -size "$size" gradient:'#ffe070-#f08010' -fill '#603000' -font "$font" \
        -pointsize 30 -gravity center -annotate +0-10 "$text" -fill '#3050a0' \
        -pointsize 12 -annotate +0+22 "$foot" "$tmp/m.png"
    "$im" "$tmp/m.png" -type TrueColor "BMP3:bitmaps/$out24.bmp"
    "$im" "$tmp/m.png" -colors 16 -type Palette "BMP3:bitmaps/$out4.bmp"
    for f in "$out24:24" "$out4:4"; do
        file "bitmaps/${f%%:*}.bmp" | grep -q "x ${f##*:}," ||
            { echo "bitmaps/${f%%:*}.bmp: not ${f##*:} bits per pixel" >&2; exit 1; }
    done
}

for pais in 34:España 351:Portugal 54:Argentina; do
    code=${pais%%:*} name=${pais#*:}
    mapa 200x60 Mirasol "$name" "msl200_$code" "msl16_$code"
    mapa 240x150 "Mirasol" "Castamar · versión 2.20 · $name" "acerca_$code" "acerca16_$code"
done
