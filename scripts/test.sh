#!/bin/bash
# Builds every target and runs every test: once as released, once under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh

require_packages cmake make g++ googletest libgtest-dev libicu-dev unicode-data python3 strace \
  clang-format clang-tidy g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine64 tmux
jobs=$(nproc)

cmake -S . -B build -DBUILD_TESTING=ON -DUNICODE_WARNINGS_AS_ERRORS=ON
cmake --build build --parallel "$jobs"
ctest --test-dir build --parallel "$jobs" --output-on-failure

cmake -S . -B build-sanitize -DBUILD_TESTING=ON -DUNICODE_WARNINGS_AS_ERRORS=ON -DUNICODE_SANITIZE=ON
cmake --build build-sanitize --parallel "$jobs"
ctest --test-dir build-sanitize --parallel "$jobs" --output-on-failure

fuzz/run.sh 60
