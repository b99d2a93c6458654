#!/usr/bin/env bash
# Installs what is missing, builds the game in Release and starts it from build/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --target vellrun -j"$(nproc)"
cd build
exec ./vellrun
