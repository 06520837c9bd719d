#!/usr/bin/env bash
# Makes pictures of the game with the game itself, under Xvfb with Mesa's software GL, in the full
# picture quality, never touching the player's settings (--settings :memory:).
#
#   bash tools/screenshots.sh [BUILD_DIR] [OUT_DIR]
#     the README's pictures: the showroom (car and track stages), a race of eight cars, the cars
#     side by side, and four frames of a race start. They go to docs/screenshots/ (the AppStream
#     metainfo in dist/ points at race.png and garage.png there); optipng, when installed (Debian
#     package optipng), shrinks them.
#   bash tools/screenshots.sh --set [BUILD_DIR] [OUT_DIR]
#     every screen to look over, in English and Russian at 1280x720 and 960x720: the showroom's
#     car and track stages, the countdown, a race of eight cars, the pause menu, the results and
#     the showcase, named LANG-SIZE-SCREEN.png, into BUILD_DIR/screenshots/ unless OUT_DIR is given.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
set_mode=0
if [ "${1:-}" = --set ]; then
  set_mode=1
  shift
fi
build="${1:-$root/build}"
if [ "$set_mode" = 1 ]; then out="${2:-$build/screenshots}"; else out="${2:-$root/docs/screenshots}"; fi
game="$build/garage-racer"
[ -x "$game" ] || { echo "screenshots: no game at $game (build it first)" >&2; exit 1; }
command -v xvfb-run > /dev/null || { echo "screenshots: xvfb-run is needed (Debian package xvfb)" >&2; exit 1; }
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

lang=en
# shot NAME SIZE FRAMES [game arguments...]: one picture, taken after FRAMES frames (or when a
# script quits); a script step that fails fails the picture.
shot() {
  local name="$1" size="$2" frames="$3"
  shift 3
  if ! LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" "$game" --settings :memory: --lang "$lang" \
    --quality full --no-vsync --size "$size" --frames "$frames" --screenshot "$out/$name.png" "$@" \
    > "$work/$name.log" 2>&1 || grep -q "garage-racer: script" "$work/$name.log"; then
    echo "screenshots: $name failed:" >&2
    cat "$work/$name.log" >&2
    exit 1
  fi
  echo "$out/$name.png"
}
# script NAME LINES...: an automation script of those lines.
script() {
  local name="$1"
  shift
  printf '%s\n' "$@" > "$work/$name.txt"
  echo "$work/$name.txt"
}

if [ "$set_mode" = 1 ]; then
  # From the showroom through the track stage into a race of eight cars, the player on autopilot.
  # The race pictures step 0.05 s a frame (physics still steps 1/60 s): the same moments in a
  # third of the frames drawn.
  to_race=("choose LapCountDropdown 1" "choose RacersCountDropdown 8" "press ButtonOk" "wait-object ButtonPause"
    "autopilot on")
  for lang in en ru; do
    for size in 1280x720 960x720; do
      n="$lang-$size"
      shot "$n-garage-car" "$size" 150
      shot "$n-garage-track" "$size" 200 --script "$(script "$n-track" "press ButtonOk" "wait 180")"
      shot "$n-countdown" "$size" 262 race --track SceneDesert --racers 8 --car Vaz2107 --color Blue
      shot "$n-race" "$size" 300 --step 0.05 race --track SceneSnowHills --racers 8 --autopilot --car Vaz2108 \
        --color Red
      shot "$n-pause" "$size" 20000 --step 0.05 --script "$(script "$n-pause" "press ButtonOk" "${to_race[@]}" \
        "wait 200" "press ButtonPause" "wait 10" "quit")"
      shot "$n-results" "$size" 20000 --step 0.05 --script "$(script "$n-results" "press ButtonOk" "${to_race[@]}" \
        "wait-until-results 20000" "wait 40" "quit")"
      shot "$n-showcase" "$size" 60 --scene SceneShowcase
    done
  done
  exit 0
fi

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
