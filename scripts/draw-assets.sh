#!/bin/sh
# Draws the window's images (ImageMagick). The results are kept in assets/; run again
# only to change them.
set -eu
cd "$(dirname "$0")/../assets"
# Sign: a navy tile with a gold tick.
convert -size 64x64 xc:none -fill '#2f2d5c' -draw 'roundrectangle 2,2 61,61 12,12' \
  -stroke '#ab9160' -strokewidth 7 -fill none -draw 'polyline 15,34 27,46 49,19' PNG32:mirvano-znak.png
# Header logo: the sign and the word mark on white.
convert -size 176x44 xc:'#ffffff' \
  \( mirvano-znak.png -resize 36x36 \) -geometry +4+4 -composite \
  -font DejaVu-Sans-Bold -pointsize 18 -fill '#2f2d5c' -annotate +48+29 'MIRVANO' PNG32:mirvano-logo.png
# Windows icon in the usual sizes.
convert mirvano-znak.png -define icon:auto-resize=64,48,32,16 mirvano.ico
