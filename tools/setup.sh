#!/usr/bin/env bash
# Installs what the game needs on Debian 12, then configures and builds it.
#
#   bash tools/setup.sh            install, configure, build (build/)
#   bash tools/setup.sh play ARGS  ... then start the game: ./build/garage-racer ARGS
#   bash tools/setup.sh test       ... with warnings as errors, then run every test
#   bash tools/setup.sh sanitize   install, build with clang, AddressSanitizer + UBSan (build-asan/, the
#                                  build tools/fuzz.sh uses too), run every test
#   bash tools/setup.sh install    install, build (build/), install into a temporary prefix, validate the
#                                  desktop files and run the installed game from it
#   bash tools/setup.sh format     check that every C++ file is formatted as .clang-format says
#   bash tools/setup.sh web        install, build the browser version (build-web/) and serve it on 127.0.0.1
#   bash tools/setup.sh web-test   ... and play it in headless Chromium instead (tests/web/browser_test.py)
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libepoxy-dev libimgui-dev libbullet-dev libglm-dev libfmt-dev libcli11-dev libsqlite3-dev
  libfontconfig-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri mesa-utils libx11-dev
  clang libclang-rt-14-dev clang-format
  help2man desktop-file-utils appstream
)

say() { printf 'setup: %s\n' "$*" >&2; }

jobs_count() { nproc 2>/dev/null || echo 2; }

# The command that runs its arguments as root: nothing, sudo, or (none possible) a message and exit.
# $1 is the command to suggest in the message.
root_command() {
  ROOT=()
  [[ "$(id -u)" -eq 0 ]] && return 0
  if command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [[ -t 0 ]]; }; then
    ROOT=(sudo)  # asks for the password unless it need not
    return 0
  fi
  say "that needs root; run this, then run this script again:"
  printf '  %s\n' "$1" >&2
  exit 1
}

as_root() {
  root_command "sudo $*"
  "${ROOT[@]}" "$@"
}

# install_packages [PACKAGE...]: the Debian packages that are missing (default: PACKAGES).
install_packages() {
  local wanted=("$@") missing=()
  [[ $# -eq 0 ]] && wanted=("${PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    if [[ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" != "install ok installed" ]]; then
      missing+=("$p")
    fi
  done
  if [[ ${#missing[@]} -eq 0 ]]; then
    return 0
  fi
  say "missing Debian packages: ${missing[*]}"
  root_command "sudo apt-get update && sudo apt-get install -y ${missing[*]}"
  "${ROOT[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 update
  "${ROOT[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y \
    --no-install-recommends "${missing[@]}"
}

# configure DIR BUILD_TYPE [cmake args...]: configures once; later builds re-run cmake by themselves
# when a file is added. The cache is brought in step when it was made with other options.
# A new folder is a unity build: each target's files compiled in batches, so that the heavy headers
# (CLI11, GoogleTest, Bullet's) are parsed a few times instead of once per file. That halves a
# build from scratch, which is what these commands and CI make. A folder of your own without it
# rebuilds an edited file alone.
configure() {
  local dir=$1 type=$2
  shift 2
  if [[ ! -f "$dir/build.ninja" || ! -f "$dir/CMakeCache.txt" ]]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCMAKE_UNITY_BUILD=ON "$@"
  elif ! grep -qx "CMAKE_BUILD_TYPE:STRING=$type" "$dir/CMakeCache.txt" || [[ $# -gt 0 ]]; then
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  fi
}

# The instrumented build's folder (tools/instrumented.cmake); one made with another compiler goes.
configure_instrumented() {
  if [[ -f build-asan/CMakeCache.txt ]] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' build-asan/CMakeCache.txt; then
    say "build-asan/ was made with another compiler; making it anew with clang"
    rm -rf build-asan
  fi
  if [[ ! -f build-asan/build.ninja ]]; then
    cmake -S . -B build-asan -G Ninja -C tools/instrumented.cmake >/dev/null
  fi
}

build() {
  cmake --build "$1" -j "$(jobs_count)"
}

# run_tests DIR [ctest args...]
run_tests() {
  ctest --test-dir "$1" --output-on-failure -j "$(jobs_count)" "${@:2}"
}

mode=${1:-build}
[[ $# -gt 0 ]] && shift

case "$mode" in
  build | play | test)
    install_packages
    # Optimised as the game ships, so the tests (the determinism test among them) check the code
    # players run.
    if [[ "$mode" == test ]]; then
      configure build Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    else
      configure build Release
    fi
    build build
    case "$mode" in
      play) exec ./build/garage-racer "$@" ;;
      test) run_tests build ;;
    esac
    ;;
  sanitize)
    install_packages
    configure_instrumented
    build build-asan
    asan=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp:print_suppressions=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    # The software GL driver leaks a little in every test that opens a window, from code unloaded
    # before the leak report, so nothing can tell its leaks from ours: those tests run with every
    # check but the leak check. (They are the tests with "Window" in their names.)
    ASAN_OPTIONS=$asan run_tests build-asan -E Window
    ASAN_OPTIONS=$asan:detect_leaks=0 run_tests build-asan -R Window
    ;;
  install)
    install_packages
    configure build Release
    build build
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    cmake --install build --prefix "$tmp/prefix" >/dev/null
    id=org.garageracer.GarageRacer
    desktop-file-validate "$tmp/prefix/share/applications/$id.desktop"
    appstreamcli validate --no-net "$tmp/prefix/share/metainfo/$id.metainfo.xml"
    for f in bin/garage-racer share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
      share/icons/hicolor/256x256/apps/$id.png share/man/man6/garage-racer.6 share/garage-racer/tracks/SceneDesert.track; do
      [[ -s "$tmp/prefix/$f" ]] || { say "the install lacks $f"; exit 1; }
    done
    grep -q 'headless' "$tmp/prefix/share/man/man6/garage-racer.6" || { say "the man page lacks the options"; exit 1; }
    # The prefix moved somewhere else and run from a third folder: only the data beside the
    # installed binary can serve it (an installed binary never looks in the source tree).
    mv "$tmp/prefix" "$tmp/moved"
    mkdir "$tmp/work"
    if ! (cd "$tmp/work" && env -u GR_ASSETS GR_SETTINGS=:memory: "$tmp/moved/bin/garage-racer" --headless --verbose \
      race --track SceneDesert --laps 1 --racers 2 --autopilot >"$tmp/out" 2>"$tmp/err"); then
      cat "$tmp/err" >&2
      say "the installed game did not run its race"
      exit 1
    fi
    grep -q "game data: $tmp/moved/share/garage-racer\$" "$tmp/err" || { cat "$tmp/err" >&2; say "the installed game took its data from elsewhere"; exit 1; }
    say "installed, validated, and the installed game raced from $tmp/moved ($(grep -c . "$tmp/out") results)"
    ;;
  format)
    install_packages
    # The files git knows, so that build folders and scratch files are left out.
    mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.h')
    if ! clang-format --dry-run --Werror "${files[@]}"; then
      say "run clang-format -i on the files above"
      exit 1
    fi
    say "all ${#files[@]} C++ files are formatted"
    ;;
  web | web-test)
    source tools/web.sh
    web_main "$mode" "$@"
    ;;
  -h | --help | help)
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
    ;;
  *)
    say "unknown step \"$mode\"; use play, test, sanitize, install, format, web or web-test (or nothing to just build)"
    exit 2
    ;;
esac
