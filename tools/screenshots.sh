#!/usr/bin/env bash
# Makes the README's pictures with the game itself, under Xvfb with Mesa's software GL, in the full
# picture quality: the showroom (car and track stages), a race of eight cars, the cars side by
# side, and four frames of a race start. They go to docs/screenshots/ (or the folder given second;
# the AppStream metainfo in dist/ points at race.png and garage.png there); optipng, when installed
# (Debian package optipng), shrinks them.
#
#   bash tools/screenshots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$root/docs/screenshots}"
game="$build/garage-racer"
[ -x "$game" ] || { echo "screenshots: no game at $game (build it first)" >&2; exit 1; }
command -v xvfb-run > /dev/null || { echo "screenshots: xvfb-run is needed (Debian package xvfb)" >&2; exit 1; }
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# shot NAME SIZE FRAMES [game arguments...]: one picture, taken after FRAMES frames.
shot() {
  local name="$1" size="$2" frames="$3"
  shift 3
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" "$game" --settings :memory: --lang en \
    --quality full --no-vsync --size "$size" --frames "$frames" --screenshot "$out/$name.png" "$@" \
    > "$work/$name.log" 2>&1 || { echo "screenshots: $name failed:" >&2; cat "$work/$name.log" >&2; exit 1; }
  echo "$out/$name.png"
}
# script NAME LINES...: an automation script of those lines.
script() {
  local name="$1"
  shift
  printf '%s\n' "$@" > "$work/$name.txt"
  echo "$work/$name.txt"
}

shot garage 960x540 150 --script "$(script car "choose ColorDropdown Blue" "wait 140")"
shot garage-tracks 960x540 200 --script "$(script track "press ButtonNext" "press ButtonNext" "press ButtonOk" \
  "press ButtonNext" "wait 180")"
shot race 960x540 900 race --track SceneSnowHills --racers 8 --autopilot --car Vaz2108 --color Red
shot cars 960x300 10 --scene SceneCarLineup
# The start: the grid under "3", "2", "1" and just after "Go!".
i=1
for frames in 200 262 322 400; do
  shot "start-$i" 480x270 "$frames" race --track SceneDesert --racers 8 --autopilot --car Vaz2107 --color Blue
  i=$((i + 1))
done

if command -v optipng > /dev/null; then
  optipng -quiet -o2 "$out"/*.png
fi
