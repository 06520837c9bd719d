# The instrumented build, build-asan/: clang with AddressSanitizer and UBSan. One build serves both
# the sanitizer run of every test (bash tools/setup.sh sanitize) and the fuzz targets
# (bash tools/fuzz.sh), whose coverage instrumentation the libraries carry as well.
#
#   cmake -S . -B build-asan -G Ninja -C tools/instrumented.cmake
set(CMAKE_C_COMPILER clang CACHE STRING "")
set(CMAKE_CXX_COMPILER clang++ CACHE STRING "")
set(CMAKE_BUILD_TYPE Debug CACHE STRING "")
# -O1, as the sanitizers advise: the tests run several times faster than unoptimised, and the
# reports still point at the right lines. Line tables are all a report's stack needs, and much
# cheaper to make than full debug information.
set(CMAKE_C_FLAGS_DEBUG "-O1 -gline-tables-only" CACHE STRING "")
set(CMAKE_CXX_FLAGS_DEBUG "-O1 -gline-tables-only" CACHE STRING "")
# The test files themselves unoptimised: under the sanitizers that compiles them three times
# faster, and their bodies are not where the tests spend their time.
set(GR_TEST_OPTIMIZE -O0 CACHE STRING "")
set(GR_SANITIZE ON CACHE BOOL "")
set(GR_FUZZ ON CACHE BOOL "")
# Benchmarks say nothing under the sanitizers.
set(GR_BUILD_BENCH OFF CACHE BOOL "")
# Built from scratch in CI: the common headers and GoogleTest's, compiled once, save much of it.
set(GR_PRECOMPILE_HEADERS ON CACHE BOOL "")
# And each target's files in batches (see configure in tools/setup.sh).
set(CMAKE_UNITY_BUILD ON CACHE BOOL "")
set(CMAKE_COMPILE_WARNING_AS_ERROR ON CACHE BOOL "")
