#!/bin/bash
# Builds the program and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh

require_packages cmake make g++
cmake -S . -B build -DBUILD_TESTING=OFF >/dev/null
cmake --build build --parallel --target unicode >/dev/null
exec ./build/unicode
