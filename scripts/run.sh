#!/usr/bin/env bash
# Installs what building and running need, builds the program and starts it from its own folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMOR_BUILD_TESTS=OFF "$@"
cmake --build build
exec build/pelmor
