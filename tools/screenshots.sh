#!/bin/sh
# Regenerates every picture in docs/screenshots from the program itself, on a virtual
# screen the size of the shop's monitors, in Brazilian Portuguese:
#   tools/screenshots.sh [FOLDER]          (default docs/screenshots; or `make screenshots`)
# SCALE=1.5 tools/screenshots.sh /tmp/x   takes them with the windows scaled by 1.5.
# Needs xvfb-run and pdftoppm (packages xvfb and poppler-utils, in `make deps`).
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
out="${1:-$root/docs/screenshots}"
cmake --build "$build" --target quorvel-screenshots >/dev/null
LANG=pt_BR.UTF-8 QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="${SCALE:-1}" \
  xvfb-run -a -s "-screen 0 1366x768x24 -dpi 96" "$build/bin/quorvel-screenshots" "$out"
