#!/bin/sh
# Writes the SVG sources of the pictures and draws the PNG, CUR and ICO files from them into resources/Private.
set -e
cd "$(dirname "$0")/.."
python3 scripts/make_pictures.py
cmake --build build --target kest_render_pictures
QT_QPA_PLATFORM=offscreen build/bin/kest_render_pictures resources/pictures/svg resources/Private
