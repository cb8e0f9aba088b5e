#!/usr/bin/env bash
# Draws the skin pictures of the main window (the toolbar strip's band, corners, logo and link
# icons, the footer pictures, the collapsible panel's header) into client/install/skin/, with
# ImageMagick. The pictures are made for this system; the PNGs it writes are kept in the
# repository, so run it again only to change them. (The login picture and logo are drawn by hand.)
set -euo pipefail
cd "$(dirname "$0")/skin"
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
# PNGs without time stamps, so that drawing again gives the same files.
save() { local out="$1"; shift; convert "$@" -strip -define png:exclude-chunks=date,time "PNG32:$out"; }

band_top='#3B87D5' band_bottom='#1D5098' light='#79B6EE' dark='#143D78'

# The band across the strip: stretched sideways over the whole width, 45 pixels high (drawn from
# y = -1 over the 43-pixel strip).
save topbar_band.png -size 8x45 gradient:"$band_top-$band_bottom" \
  -fill "$light" -draw 'line 0,1 7,1' -fill "$dark" -draw 'line 0,44 7,44'

# The corners: the band's ends with rounded outer corners (drawn at y = -2, 47 high, 2 pixels
# past the strip's edges).
corner() {
  local out="$1" flip="$2"
  convert -size 14x47 gradient:"$band_top-$band_bottom" \
    -fill "$light" -draw 'line 0,3 13,3' -fill "$dark" -draw 'line 0,46 13,46' /tmp/skin-corner-$$.png
  convert -size 14x47 xc:none -fill white -draw 'roundrectangle 2,2 30,60 7,7' /tmp/skin-mask-$$.png
  save "$out" /tmp/skin-corner-$$.png /tmp/skin-mask-$$.png -alpha off -compose CopyOpacity -composite $flip
  rm -f /tmp/skin-corner-$$.png /tmp/skin-mask-$$.png
}
corner topbar_left.png ""
corner topbar_right.png "-flop"

# The logo at (20, 10): a ticket and the system's name, white on the band.
convert -size 28x24 xc:none -fill '#FFF8EC' -stroke '#0F3466' -strokewidth 1 \
  -draw 'roundrectangle 1,4 26,19 2,2' -fill none -stroke '#D23A2A' -strokewidth 1 \
  -draw 'stroke-dasharray 2 2 line 18,6 18,18' -fill '#143D78' -stroke none \
  -draw 'circle 18,4 18,6' -draw 'circle 18,19 18,21' /tmp/skin-ticket-$$.png
convert -size 230x24 xc:none -font "$font" -pointsize 15 -fill '#0F2F5C' -annotate +35+19 'Quintara 票务售票系统' \
  -blur 0x1 -fill white -annotate +34+18 'Quintara 票务售票系统' /tmp/skin-name-$$.png
save topbar_logo.png /tmp/skin-name-$$.png /tmp/skin-ticket-$$.png -geometry +2+0 -composite
rm -f /tmp/skin-ticket-$$.png /tmp/skin-name-$$.png

# The link icons, 16 x 16 (the close-all icon 14 x 12, drawn 3 pixels lower), white with a
# dark rim so that they stand out on the band.
icon() {
  local out="$1" size="$2"; shift 2
  convert -size "$size" xc:none -fill none -stroke '#FFFFFF' -strokewidth 1.6 "$@" \
    \( +clone -channel A -morphology Dilate Disk:1 +channel -fill '#0F2F5C' -colorize 100 \) \
    +swap -composite "PNG32:/tmp/skin-icon-$$.png"
  save "$out" /tmp/skin-icon-$$.png
  rm -f /tmp/skin-icon-$$.png
}
# Home: a house.
icon topbar_home.png 16x16 -draw 'polyline 2,8 8,2.5 14,8' -draw 'polyline 4,7 4,14 12,14 12,7' \
  -fill '#FFFFFF' -stroke none -draw 'rectangle 7,10 9,14'
# Close all: two windows, the front one with a cross.
icon topbar_closeall.png 14x12 -draw 'rectangle 4,1 12,7' -fill '#2B6CC0' -draw 'rectangle 1,4 9,10' \
  -stroke '#FFFFFF' -draw 'line 3,6 7,9' -draw 'line 7,6 3,9'
# Switch user: a person and a turning arrow.
icon topbar_switch.png 16x16 -draw 'circle 6,5 6,2.5' -draw 'arc 1,8 11,18 180,360' \
  -draw 'arc 9,4 15,10 270,90' -fill '#FFFFFF' -stroke none -draw 'polygon 10,9 13,11 10,12'
# Exit: the power sign.
icon topbar_exit.png 16x16 -draw 'arc 2,3 14,15 300,600' -draw 'line 8,1.5 8,8'

# The footer pictures: the blue band at the bottom of the main window rises in a curve at each
# end (the left one drawn at x = -2, the right one 2 pixels past the right edge, both on the
# bottom edge), with the window's two frame lines along their outer edges.
footer_blue='#235EA4'
convert -size 260x30 xc:none -fill "$footer_blue" -stroke none \
  -draw 'path "M 0,30 L 0,4 C 60,4 120,19 260,19 L 260,30 Z"' \
  -fill none -stroke '#4FBEEE' -strokewidth 1.5 -draw 'path "M 0,5 C 60,5 120,20 260,20"' \
  -stroke '#027FB7' -strokewidth 1 -draw 'path "M 0,8 C 60,8 120,22 260,22"' \
  -stroke none -fill '#4FBEEE' -draw 'rectangle 2,4 2,29' -draw 'rectangle 0,29 259,29' \
  -fill '#027FB7' -draw 'rectangle 3,5 3,28' -draw 'rectangle 3,28 259,28' /tmp/skin-footer-$$.png
save footer_left.png /tmp/skin-footer-$$.png
save footer_right.png /tmp/skin-footer-$$.png -flop
rm -f /tmp/skin-footer-$$.png

# The collapsible panel's header: a light band 24 high (stretched), and the state button at
# (60, 3), 18 x 19: a plus to open a collapsed panel, a minus to collapse an open one.
save panel_header.png -size 8x24 gradient:'#F4F8FC-#D5E2F0' -fill '#A9BFD8' -draw 'line 0,23 7,23'
button() {
  local out="$1"; shift
  save "$out" -size 18x19 xc:none -fill '#FFFFFF' -stroke '#5A7FAD' -strokewidth 1 \
    -draw 'roundrectangle 2,2 15,15 2,2' -stroke '#1D5098' -strokewidth 2 -draw 'line 5,8.5 12,8.5' "$@"
}
button panel_collapsed.png -draw 'line 8.5,5 8.5,12'
button panel_expanded.png
echo "skin pictures written to $(pwd)"
