#!/usr/bin/env bash
# Runs the race report (`garage-racer race --stats`) over every track, seed and pursuit setting and
# prints one row per race, then one row per track with the checks the opponents' driving must pass:
#   every car finishes; at least 8 place changes after lap 1 in every race; a car less than 6 m
#   behind another at most 20 % of the time at speed; a spread of 3 % to 25 % of the winner's time;
#   with pursuit on, a pursuer chasing a car within the first lap (shown, checked with --chase);
#   with --twice, every race is run a second time and its --json must be byte-identical.
#
#   bash tools/race_stats.sh [--binary PATH] [--seeds "1 2 3"] [--pursuit "off on"] [--laps N]
#                            [--racers N] [--tracks "SceneDesert ..."] [--jobs N] [--chase] [--twice]
#
# A binary outside this tree finds its data through GR_ASSETS (use the data of its own tree).
# Exit code 0 when every check passes, 1 otherwise. Needs only bash, coreutils, sed and awk.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

binary=./build/garage-racer
seeds="1 2 3"
pursuits="off on"
laps=3
racers=12
tracks="SceneRodnyeProstory SceneDesert SceneMountain SceneSnowHills SceneAmazingField ScenePlato SceneKraya SceneDistantTown"
jobs=4
check_chase=0
twice=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --binary) binary="$2"; shift 2 ;;
    --seeds) seeds="$2"; shift 2 ;;
    --pursuit) pursuits="$2"; shift 2 ;;
    --laps) laps="$2"; shift 2 ;;
    --racers) racers="$2"; shift 2 ;;
    --tracks) tracks="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --chase) check_chase=1; shift ;;
    --twice) twice=1; shift ;;
    -h|--help) sed -n '2,13p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "race_stats.sh: unknown argument \"$1\" (see --help)" >&2; exit 2 ;;
  esac
done
[[ -x "$binary" ]] || { echo "race_stats.sh: no game binary at $binary (build first, or --binary PATH)" >&2; exit 2; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# One race: its JSON in $out/<track>.<seed>.<pursuit>.json, its exit code in .rc.
run_one() {
  local track=$1 seed=$2 pursuit=$3 base="$out/$1.$2.$3"
  local rc=0
  "$binary" --headless --seed "$seed" race --track "$track" --laps "$laps" --racers "$racers" \
    --pursuit "$pursuit" --autopilot --stats --json >"$base.json" 2>"$base.err" || rc=$?
  echo "$rc" >"$base.rc"
  if [[ "$twice" == 1 ]]; then
    "$binary" --headless --seed "$seed" race --track "$track" --laps "$laps" --racers "$racers" \
      --pursuit "$pursuit" --autopilot --stats --json >"$base.json2" 2>/dev/null || true
    if cmp -s "$base.json" "$base.json2"; then echo yes >"$base.same"; else echo NO >"$base.same"; fi
  fi
}
export -f run_one
export binary laps racers out twice

for t in $tracks; do for s in $seeds; do for p in $pursuits; do echo "$t $s $p"; done; done; done |
  xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1" "$2"'

# A number from the JSON: the first value of "key".
field() { sed -n "s/.*\"$2\": \([^,}]*\).*/\1/p" "$1" | head -n 1; }

printf '%-20s %4s %4s %8s %7s %6s %5s %8s %7s %5s %8s %8s %8s %5s\n' track seed pol finished changes close% \
  stuck reverses putback rolls spread% chase_s closest same
for t in $tracks; do
  for s in $seeds; do
    for p in $pursuits; do
      base="$out/$t.$s.$p"
      rc=$(cat "$base.rc")
      finished=yes
      [[ "$rc" == 0 ]] || finished="no($rc)"
      if ! grep -q '"stats"' "$base.json"; then
        printf '%-20s %4s %4s %7s  (no report: %s)\n' "$t" "$s" "$p" "$finished" "$(head -c 120 "$base.err")"
        continue
      fi
      changes=$(field "$base.json" place_changes_after_lap1)
      share=$(field "$base.json" close_following_share)
      stuck=$(field "$base.json" stuck_events)
      reverses=$(field "$base.json" emergency_reverses)
      putback=$(field "$base.json" cars_put_back)
      rolls=$(field "$base.json" rolls)
      spread=$(field "$base.json" spread_percent)
      chase=$(field "$base.json" first_chase_s)
      closest=$(field "$base.json" closest_to_player_m)
      same=-
      [[ -f "$base.same" ]] && same=$(cat "$base.same")
      printf '%-20s %4s %4s %8s %7s %6.1f %5s %8s %7s %5s %8s %8s %8s %5s\n' "$t" "$s" "$p" "$finished" "$changes" \
        "$(awk -v x="$share" 'BEGIN{print x*100}')" "$stuck" "$reverses" "$putback" "$rolls" "$spread" \
        "${chase:--}" "${closest:--}" "$same"
      # The first lap lasts about the winner's time over the laps.
      lap=$(awk -v ms="$(field "$base.json" time_ms)" -v laps="$laps" 'BEGIN{print ms / 1000 / laps}')
      echo "$t $p $rc $changes $share $spread ${chase:-null} $lap $same" >>"$out/rows"
    done
  done
done

[[ -s "$out/rows" ]] || { echo "race_stats.sh: no race gave a report" >&2; exit 1; }
echo
printf '%-20s %9s %12s %10s %13s %10s  %s\n' track finished min_changes max_close% spread% 'chase<lap1' verdict
fail=0
for t in $tracks; do
  verdict=$(awk -v t="$t" -v chase="$check_chase" '
    $1 == t {
      n++; if ($3 != 0) unfinished++
      if (min == "" || $4 < min) min = $4
      if ($5 > maxclose) maxclose = $5
      if (lo == "" || $6 < lo) lo = $6
      if ($6 > hi) hi = $6
      if ($2 == "on") { on++; if ($7 != "null" && $7 + 0 <= $8 + 0) chased++ }
      if ($9 == "NO") differs++
    }
    END {
      ok = (unfinished == 0 && min >= 8 && maxclose <= 0.20 && lo >= 3 && hi <= 25 && differs == 0)
      c = on ? sprintf("%d/%d", chased, on) : "-"
      if (chase && on && chased < on) ok = 0
      printf "%9s %12d %10.1f %6.1f-%-6.1f %10s  %s\n", (n - unfinished) "/" n, min, maxclose * 100, lo, hi, c,
        ok ? "pass" : (differs ? "FAIL (json differs)" : "FAIL")
    }' "$out/rows")
  printf '%-20s %s\n' "$t" "$verdict"
  [[ "$verdict" == *pass ]] || fail=1
done
exit "$fail"
