#!/usr/bin/env bash
# Draws the placeholder artwork of the installation (icons and bitmaps) with
# ImageMagick. The results are committed; run this again only to change them.
#   iconos/   mirasol.ico, one flag per country, the predefined connections' icons
#             (16x16 and 32x32 in one file)
#   bitmaps/  per country: logo and about picture, 24-bit (msl200_, acerca_)
#             and 16-colour 4-bit (msl16_, acerca16_)
#   interfaz/ the pictures of the user interface's windows (see below)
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

# interfaz/: the pictures of the user interface's own windows, on the button
# face grey of the classic look (BMP has no transparency).
# Picture lists are one strip each, the pictures side by side:
#   semaforo.bmp       3 traffic lights 16x16: red (idle), amber, green
#   arena.bmp          14 hourglass frames 17x17 (13 used, the sand running down)
#   herramientas.bmp   8 tool-bar pictures 16x16: exit, connect, disconnect,
#                      browsers, help, and three spare ones
#   papelera.bmp       the trash can 32x32; papelera_arrastre.ico its drag picture
#   defecto.ico        the default picture of an icon that cannot be loaded
gris='#c0c0c0'
bmp16() { "$im" "$tmp/i.png" -background "$gris" -flatten "$tmp/$1"; }
for s in "1:#e00000" "2:#f0b000" "3:#00b000"; do
    "$im" -size 16x16 xc:"$gris" -fill '#404040' -draw 'roundrectangle 3,0 12,15 3,3' \
        -fill "${s#*:}" -draw 'circle 7.5,7.5 7.5,3.5' "$tmp/i.png"
    bmp16 "semaforo${s%%:*}.png"
done
"$im" "$tmp"/semaforo[1-3].png +append -type TrueColor BMP3:interfaz/semaforo.bmp
for i in $(seq 1 14); do
    top=$(( 2 + (i - 1) * 5 / 13 )) bottom=$(( 15 - (14 - i) * 5 / 13 ))
    "$im" -size 17x17 xc:"$gris" -fill '#804000' -draw 'rectangle 3,0 13,1' \
        -draw 'rectangle 3,15 13,16' -fill white -stroke black \
        -draw 'polygon 4,2 12,2 8,8 12,14 4,14 8,8' -stroke none -fill '#e0b040' \
        -draw "polygon $((4 + (i - 1) * 4 / 13)),$top $((12 - (i - 1) * 4 / 13)),$top 8,8" \
        -draw "rectangle 6,$bottom 10,14" "$tmp/i.png"
    cp "$tmp/i.png" "$tmp/arena$(printf %02d "$i").png"
done
"$im" "$tmp"/arena[01][0-9].png +append -type TrueColor BMP3:interfaz/arena.bmp
herramienta() {
    local n=$1
    shift
    "$im" -size 16x16 xc:"$gris" "$@" "$tmp/i.png"
    bmp16 "herramienta$n.png"
}
herramienta 1 -fill '#804000' -draw 'rectangle 3,1 11,14' -fill '#ffe080' \
    -draw 'rectangle 5,3 11,14' -fill black -draw 'point 9,8' # a door: exit
herramienta 2 -stroke '#006000' -strokewidth 2 -draw 'line 1,12 6,12' -draw 'line 10,12 15,12' \
    -stroke none -fill '#00a000' -draw 'rectangle 6,9 10,15' -fill black \
    -draw 'rectangle 3,2 12,6' # plug joined: connect
herramienta 3 -stroke '#a00000' -strokewidth 2 -draw 'line 1,12 5,12' -draw 'line 11,12 15,12' \
    -stroke none -fill '#c00000' -draw 'rectangle 4,9 6,15' -draw 'rectangle 10,9 12,15' \
    -fill black -draw 'rectangle 3,2 12,6' # plug apart: disconnect
herramienta 4 -fill '#2060c0' -draw 'circle 7.5,7.5 7.5,1' -stroke white \
    -draw 'line 1,7 14,7' -draw 'ellipse 7.5,7.5 3,6.5 0,360' -fill none # a globe: browsers
herramienta 5 -fill '#ffff80' -stroke black -draw 'circle 7.5,7.5 7.5,1' -stroke none \
    -fill '#000080' -font "$font" -pointsize 12 -gravity center -annotate +0+0 '?'
herramienta 6 -fill '#808080' -draw 'rectangle 3,3 12,12'
herramienta 7 -fill '#808080' -draw 'circle 7.5,7.5 7.5,3'
herramienta 8 -fill '#808080' -draw 'polygon 2,13 8,2 14,13'
"$im" "$tmp"/herramienta[1-8].png +append -type TrueColor BMP3:interfaz/herramientas.bmp
papelera() {
    "$im" -size 32x32 xc:"$gris" -fill '#606060' -draw 'rectangle 7,6 24,8' \
        -draw 'rectangle 13,3 18,5' -fill '#a0a0a0' -stroke black \
        -draw 'polygon 8,9 23,9 21,29 10,29' -stroke '#606060' -draw 'line 12,12 13,26' \
        -draw 'line 15.5,12 15.5,26' -draw 'line 19,12 18,26' "$@" "$tmp/i.png"
}
papelera
"$im" "$tmp/i.png" -type TrueColor "BMP3:interfaz/papelera.bmp"
"$im" -size 32x32 xc:none -fill '#a0a0a0' -stroke black -draw 'polygon 8,9 23,9 21,29 10,29' \
    -stroke none -fill '#606060' -draw 'rectangle 7,6 24,8' -fill '#e00000' \
    -draw 'polygon 20,0 31,0 31,11' "$tmp/32.png"
"$im" "$tmp/32.png" -resize 16x16 "$tmp/16.png"
"$im" "$tmp/16.png" "$tmp/32.png" interfaz/papelera_arrastre.ico
"$im" -size 32x32 xc:none -fill white -stroke '#404040' -draw 'rectangle 4,2 27,29' \
    -fill '#c0c0c0' -stroke none -draw 'rectangle 6,4 25,10' -fill '#000080' -font "$font" \
    -pointsize 14 -gravity center -annotate +0+4 '?' "$tmp/32.png"
"$im" "$tmp/32.png" -resize 16x16 "$tmp/16.png"
"$im" "$tmp/16.png" "$tmp/32.png" interfaz/defecto.ico
