#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer + UBSan) and runs each for a
# short time. Any crash, leak or failed check stops the run with the fuzzer's report; the input
# that found it is left in the build folder (crash-*).
#
#   bash tools/fuzz.sh               every target, 20 s each
#   bash tools/fuzz.sh 5             every target, 5 s each
#   bash tools/fuzz.sh 60 translation_fuzz   one target for a minute
#
# Build folder: $GR_FUZZ_BUILD (default build-asan, the instrumented build that
# `bash tools/setup.sh sanitize` runs the tests in; see tools/instrumented.cmake). Corpora grow in
# <build>/corpus/<target>; fuzz/corpus/<target>/ (when present) seeds them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${1:-20}
shift || true
build=${GR_FUZZ_BUILD:-build-asan}

say() { printf 'fuzz: %s\n' "$*" >&2; }

if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [[ "$seconds" -eq 0 ]]; then
  say "the time per target must be a whole number of seconds, more than 0 (got \"$seconds\")"
  exit 2
fi
if ! command -v clang++ >/dev/null 2>&1; then
  say "clang++ is missing; install the Debian packages clang and libclang-rt-14-dev (bash tools/setup.sh does)"
  exit 1
fi

if [[ -f "$build/CMakeCache.txt" ]] && ! grep -q '^GR_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
  say "$build/ is not the instrumented build (no GR_FUZZ); use another folder with GR_FUZZ_BUILD"
  exit 1
fi
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S . -B "$build" -G Ninja -C tools/instrumented.cmake >/dev/null
fi

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}"

# The settings target writes a file per run: memory-backed storage keeps it fast.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi

failed=()
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  seeds=()
  [[ -d "fuzz/corpus/$t" ]] && seeds=("$PWD/fuzz/corpus/$t")
  # The game's own data files are the best seeds of their loader.
  [[ "$t" == track_data_fuzz ]] && seeds+=("$PWD/assets/tracks")
  say "$t: ${seconds} s"
  # Quiet on success; the fuzzer's own report on failure.
  log="$build/$t.log"
  if (cd "$build" && "./fuzz/$t" -artifact_prefix=./ -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
        -print_final_stats=1 "corpus/$t" "${seeds[@]}") >"$log" 2>&1; then
    say "$t: ok ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?') runs)"
  else
    tail -n 60 "$log" >&2
    say "$t: FAILED (full log: $log)"
    failed+=("$t")
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  say "failures: ${failed[*]}"
  exit 1
fi
say "all ${#targets[@]} targets ran ${seconds} s without a failure"
