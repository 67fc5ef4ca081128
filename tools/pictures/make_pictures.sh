#!/usr/bin/env bash
# Builds the picture generator and redraws assets/logo.png and the four
# connection poses under assets/quorval/.
#   make_pictures.sh [assets folder, default assets] [pose size, default 1536]
# Needs g++ and qt6-base-dev; runs without a display.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
assets=${1:-$root/assets}
size=${2:-1536}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -fPIC -Wall -Wextra \
    "$root/tools/pictures/make_pictures.cpp" -o "$work/make_pictures" \
    $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/make_pictures" "$assets" "$size"
