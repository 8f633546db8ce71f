#!/usr/bin/env bash
# Draws the launcher's placeholder pictures with ImageMagick; the results are
# committed and built into _mirasol.exe (recursos.qrc). Run this again only to
# change them; a drawing from vector sources may write the same three files.
#   inicio16.bmp   bitmap 108: the splash picture, 300x180, 16 colours (4 bits)
#   inicio256.bmp  bitmap 109: the same in 256 colours (8 bits, colour table)
#   lanzador.ico   icon group 103: 16x16 and 32x32
# and the same icon for the host's desktop entry (mirasol-instalar
# --escritorio): installation/escritorio/mirasol-16.png, -32.png, -48.png.
# The row of progress squares (x 28 to 203, y 130 to 140) stays plain grey.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
im=/usr/bin/convert # the real one: a stand-in may sit earlier on PATH
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The sixteen colours of the standard VGA palette: the 16-colour picture uses
# nothing else, so that it shows the same on every 16-colour display.
vga=(black '#800000' '#008000' '#808000' '#000080' '#800080' '#008080' '#c0c0c0'
     '#808080' '#ff0000' '#00ff00' '#ffff00' '#0000ff' '#ff00ff' '#00ffff' white)
args=()
for c in "${vga[@]}"; do args+=("xc:$c"); done
"$im" -size 1x1 "${args[@]}" +append "$tmp/vga.png"

# dibujo AA OUT: the picture, with (AA=+) or without (AA=-) smoothing.
dibujo() {
    local aa=$1 out=$2 suavizado=+antialias
    [ "$aa" = + ] && suavizado=-antialias
    "$im" -size 300x180 xc:'#c0c0c0' $suavizado \
        -fill none \
        -stroke white -draw 'line 0,0 298,0' -draw 'line 0,0 0,178' \
        -stroke '#dfdfdf' -draw 'line 1,1 297,1' -draw 'line 1,1 1,177' \
        -stroke black -draw 'line 0,179 299,179' -draw 'line 299,0 299,179' \
        -stroke '#808080' -draw 'line 1,178 298,178' -draw 'line 298,1 298,178' \
        -stroke none -fill '#000080' -draw 'rectangle 6,6 293,21' \
        -fill white -font DejaVu-Sans-Bold -pointsize 11 -draw "text 12,18 'Mirasol'" \
        -stroke '#808000' -strokewidth 3 \
        -draw 'line 56,36 56,104' -draw 'line 22,70 90,70' \
        -draw 'line 32,46 80,94' -draw 'line 32,94 80,46' \
        -stroke '#800000' -strokewidth 1 -fill '#ffff00' -draw 'circle 56,70 56,46' \
        -stroke none -fill '#808000' -draw 'circle 56,70 56,60' \
        -fill '#000080' -font DejaVu-Sans-Bold -pointsize 30 -draw "text 104,70 'Mirasol'" \
        -fill black -font DejaVu-Sans -pointsize 11 \
        -draw "text 106,90 'Red de acceso a CPI'" \
        -draw "text 28,122 'Iniciando Mirasol. Espere, por favor...'" \
        -stroke '#808080' -strokewidth 1 -fill none \
        -draw 'line 26,128 205,128' -draw 'line 26,128 26,142' \
        -stroke white -draw 'line 26,142 205,142' -draw 'line 205,128 205,142' \
        -stroke none -fill '#c0c0c0' -draw 'rectangle 27,129 204,141' \
        -fill '#808080' -font DejaVu-Sans -pointsize 9 -draw "text 222,139 'Versión 2.20'" \
        -stroke '#808080' -draw 'line 6,158 293,158' -stroke white -draw 'line 6,159 293,159' \
        -stroke none -fill black -draw "text 12,172 'Castamar'" \
        "$out"
}

dibujo - "$tmp/16.png"
"$im" "$tmp/16.png" +dither -remap "$tmp/vga.png" -type Palette -colors 16 BMP3:inicio16.bmp
dibujo + "$tmp/256.png"
"$im" "$tmp/256.png" +dither -colors 256 -type Palette -compress none BMP3:inicio256.bmp

# The icon: the sun of the picture, drawn at each size (no scaling blur).
icono() {
    local n=$1 out=$2 c=$(($1 / 2)) r=$(($1 * 5 / 16)) rayo=$(($1 / 2 - 1))
    "$im" -size ${n}x${n} xc:none +antialias -stroke '#808000' -strokewidth $((n / 16 + 1)) \
        -draw "line $c,$((c - rayo)) $c,$((c + rayo))" -draw "line $((c - rayo)),$c $((c + rayo)),$c" \
        -stroke '#800000' -strokewidth 1 -fill '#ffff00' -draw "circle $c,$c $c,$((c - r))" \
        -stroke none -fill '#808000' -draw "circle $c,$c $c,$((c - r / 3))" "$out"
}
icono 16 "$tmp/i16.png"
icono 32 "$tmp/i32.png"
"$im" "$tmp/i16.png" "$tmp/i32.png" lanzador.ico
mkdir -p ../../installation/escritorio
for n in 16 32 48; do
    icono $n PNG32:../../installation/escritorio/mirasol-$n.png
done
