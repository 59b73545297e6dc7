#!/bin/bash
# Builds the program and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh

require_packages cmake make g++
# A tree of its own, so that it never turns the tests off in build/.
cmake -S . -B build-run -DBUILD_TESTING=OFF >/dev/null
cmake --build build-run --parallel --target unicode >/dev/null
exec ./build-run/unicode
