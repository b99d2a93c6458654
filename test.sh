#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
# The end-to-end races run a Release game: on a busy machine the sanitized one can drop below the
# frame rate at which the race stands still.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DVELLRUN_TESTS=OFF -DVELLRUN_BENCH=OFF
cmake --build build-release --target vellrun -j"$(nproc)"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVELLRUN_SANITIZE=ON -DVELLRUN_RACE_GAME="$PWD/build-release/vellrun"
cmake --build build-test -j"$(nproc)"
# The leak checker's walk over dynamically loaded libraries' thread-local blocks trips over
# blocks that glibc has not filled in yet (Mesa's, under load) and crashes its tracer: skip that walk.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ALSOFT_DRIVERS=null
# Mesa keeps a shader cache under the home folder, written by a thread of its own: tests write
# nothing outside their folders, and that thread must not be caught mid-write by the leak check.
export MESA_SHADER_CACHE_DISABLE=true
cd build-test
xvfb-run -a -s "-screen 0 800x600x24" ctest --output-on-failure -j"$(nproc)"
