# The browser build: sourced by tools/setup.sh, which gives say, jobs_count, as_root and
# install_packages.
#
# Everything comes from Debian: emscripten, and SDL2, Bullet, Dear ImGui and SQLite built with it
# from Debian's source packages (apt-get source). GLM, fmt (header-only) and CLI11 are headers,
# copied from their -dev packages. The dependency build is kept in a cache outside the source
# tree, keyed by the emscripten and source package versions and by the build scripts, so a second
# run only builds the game:
#
#   $GR_WEB_CACHE (default ${XDG_CACHE_HOME:-~/.cache}/garage-racer)
#     emcache-<version>/     a writable twin of emscripten's own cache of system libraries
#     web-deps/<key>/        the built dependencies (include/, lib/)
#
# The game is built in build-web/; the page to serve is build-web/site/.

WEB_PACKAGES=(
  emscripten chromium dpkg-dev tcl cmake ninja-build make gcc python3
  libglm-dev libfmt-dev libcli11-dev fonts-dejavu-core
)
WEB_SOURCES=(libsdl2 bullet imgui sqlite3)
WEB_BUILD=${GR_WEB_BUILD:-build-web}

web_cache_root() { printf '%s\n' "${GR_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/garage-racer}"; }

# apt-get source needs deb-src entries: when there are none, the Debian archive's deb entries get
# twins of type deb-src, in a file of their own.
web_add_deb_src() {
  if grep -rqsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  local stanzas lines
  stanzas=$(for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] && awk 'BEGIN { RS = ""; ORS = "\n\n" }
      /URIs:[^\n]*debian/ && /Types:[^\n]*deb/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
  done)
  lines=$(sed -n 's/^[[:space:]]*deb[[:space:]]\(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list 2>/dev/null || true)
  if [[ -z $stanzas && -z $lines ]]; then
    say "apt has no Debian archive entry to add deb-src entries for; add one for your suite and run this again"
    exit 1
  fi
  say "adding deb-src entries for the Debian archive, so that apt-get source works"
  if [[ -n $stanzas ]]; then
    printf '%s\n' "$stanzas" | as_root tee /etc/apt/sources.list.d/garage-racer-deb-src.sources >/dev/null
  fi
  if [[ -n $lines ]]; then
    printf '%s\n' "$lines" | as_root tee /etc/apt/sources.list.d/garage-racer-deb-src.list >/dev/null
  fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 update
}

# The source package versions apt would fetch: part of the cache key.
web_source_versions() {
  apt-get source --print-uris "${WEB_SOURCES[@]}" 2>/dev/null | grep -o "[a-z0-9]*_[^ /']*\.dsc'" | tr -d "'" | sort
}

# emscripten wants a writable cache; its own is read-only under /usr. A tree of links to it does.
web_env() {
  local root version
  root=$(web_cache_root)
  version=$(dpkg-query -W -f='${Version}' emscripten)
  local cache=$root/emcache-$version
  if [[ ! -f $cache/.complete ]]; then
    rm -rf "$cache"
    mkdir -p "$cache"
    cp -as /usr/share/emscripten/cache/. "$cache/"
    rm -f "$cache/cache.lock"
    touch "$cache/.complete"
  fi
  export EM_CACHE=$cache
  # A node that is not Debian's finds emscripten's modules only here.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
}

# Runs a build step with its output in a log, shown only when the step fails.
quietly() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    say "failed: $* (the whole output is in $log)"
    exit 1
  fi
}

# Builds the dependencies into the cache (once per key); their prefix goes to WEB_DEPS.
web_deps() {
  local root key prefix work
  root=$(web_cache_root)
  local versions
  versions=$(web_source_versions)
  if [[ $(wc -l <<<"$versions") -lt ${#WEB_SOURCES[@]} ]]; then
    say "apt-get source cannot find all of ${WEB_SOURCES[*]}; is apt's package list up to date?"
    exit 1
  fi
  key=$({
    dpkg-query -W -f='${Version}\n' emscripten
    printf '%s\n' "$versions"
    declare -f web_deps
    cat tools/web/*/CMakeLists.txt
  } | sha256sum | cut -c1-16)
  prefix=$root/web-deps/$key
  WEB_DEPS=$prefix
  [[ -f $prefix/.complete ]] && return 0
  say "building the browser build's dependencies from Debian's source packages (once; kept in $prefix)"
  work=$root/web-deps/$key.work
  rm -rf "$work" "$prefix"
  mkdir -p "$work/src" "$prefix/include" "$prefix/lib"
  (cd "$work/src" && apt-get source -qq "${WEB_SOURCES[@]}" >/dev/null 2>&1) || {
    say "apt-get source ${WEB_SOURCES[*]} failed; run it in an empty folder to see why"
    exit 1
  }
  local jobs
  jobs=$(jobs_count)
  src_of() { find "$work/src" -maxdepth 1 -type d -name "$1-*" | head -n 1; }

  # SDL2: the library alone, static.
  quietly "$work/sdl2-configure.log" emcmake cmake -S tools/web/sdl2 -B "$work/sdl2" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL2_SOURCE_DIR="$(src_of libsdl2)"
  quietly "$work/sdl2-build.log" cmake --build "$work/sdl2" -j "$jobs"
  quietly "$work/sdl2-install.log" cmake --install "$work/sdl2"

  # Bullet: the three libraries the game links, single precision as in Debian's libbullet-dev.
  local bullet
  bullet=$(src_of bullet)
  quietly "$work/bullet-configure.log" emcmake cmake -S "$bullet" -B "$work/bullet" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
  quietly "$work/bullet-build.log" cmake --build "$work/bullet" -j "$jobs" --target BulletDynamics BulletCollision LinearMath
  for lib in BulletDynamics BulletCollision LinearMath; do
    find "$work/bullet" -name "lib$lib.a" -exec cp {} "$prefix/lib/" \;
  done
  (cd "$bullet/src" && find . -name '*.h' -exec install -D -m 644 {} "$prefix/include/bullet/{}" \;)

  # Dear ImGui with its SDL2 and OpenGL ES 3 back ends.
  quietly "$work/imgui-configure.log" emcmake cmake -S tools/web/imgui -B "$work/imgui" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DIMGUI_SOURCE_DIR="$(src_of imgui)" \
    -DSDL2_INCLUDE_DIR="$prefix/include/SDL2"
  quietly "$work/imgui-build.log" cmake --build "$work/imgui" -j "$jobs"
  quietly "$work/imgui-install.log" cmake --install "$work/imgui"

  # SQLite: its amalgamation is generated by its own build (a host compiler and tclsh), then
  # compiled for the browser.
  mkdir -p "$work/sqlite-host"
  (cd "$work/sqlite-host" && "$(src_of sqlite3)/configure" --disable-tcl >/dev/null &&
    make -j "$jobs" sqlite3.c >/dev/null 2>&1) || {
    say "generating SQLite's amalgamation failed (in $work/sqlite-host)"
    exit 1
  }
  quietly "$work/sqlite-configure.log" emcmake cmake -S tools/web/sqlite -B "$work/sqlite" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSQLITE_AMALGAMATION_DIR="$work/sqlite-host"
  quietly "$work/sqlite-build.log" cmake --build "$work/sqlite" -j "$jobs"
  quietly "$work/sqlite-install.log" cmake --install "$work/sqlite"

  # Headers only.
  cp -r /usr/include/glm /usr/include/fmt /usr/include/CLI "$prefix/include/"

  rm -rf "$work"
  touch "$prefix/.complete"
}

# web_build DEPS [ON|OFF]: the second argument makes warnings errors, as the tests want them.
web_build() {
  local deps=$1 werror=${2:-OFF}
  if [[ ! -f $WEB_BUILD/build.ninja ]] || ! grep -qx "GR_WEB_DEPS:PATH=$deps" "$WEB_BUILD/CMakeCache.txt" ||
    ! grep -qx "CMAKE_COMPILE_WARNING_AS_ERROR:BOOL=$werror" "$WEB_BUILD/CMakeCache.txt"; then
    # A unity build, as tools/setup.sh makes natively.
    emcmake cmake -S . -B "$WEB_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGR_WEB_DEPS="$deps" \
      -DCMAKE_UNITY_BUILD=ON -DGR_BUILD_TESTS=OFF -DGR_BUILD_BENCH=OFF \
      -DCMAKE_COMPILE_WARNING_AS_ERROR:BOOL="$werror" >/dev/null
  fi
  cmake --build "$WEB_BUILD" -j "$(jobs_count)" ${GR_WEB_BUILD_ARGS:-}
}

# Serves the page on 127.0.0.1 until interrupted: GR_WEB_PORT, else the first free port from 8080.
web_serve() {
  exec python3 tools/web/serve.py --directory "$WEB_BUILD/site" ${GR_WEB_PORT:+--port "$GR_WEB_PORT"}
}

# web | web-test: build the browser version; serve it, or test it in headless Chromium.
web_main() {
  local mode=$1
  shift
  install_packages "${WEB_PACKAGES[@]}"
  web_add_deb_src
  web_env
  web_deps
  if [[ "$mode" == web-test ]]; then web_build "$WEB_DEPS" ON; else web_build "$WEB_DEPS"; fi
  case "$mode" in
    web) web_serve ;;
    web-test)
      node "$WEB_BUILD/web_charconv_test.js"
      python3 tests/web/browser_test.py --site "$WEB_BUILD/site" "$@"
      ;;
  esac
}
