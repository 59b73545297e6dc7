#!/bin/bash
# Fuzzes the run-time formatter for a bounded time (seconds, default 60),
# starting from the checked-in seed corpus. A crash fails the run and leaves
# its input in build-fuzz/crashes/, ready to be added to fuzz/corpus/.
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."
source scripts/require-packages.sh

require_packages cmake make clang-14 libclang-rt-14-dev
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DBUILD_TESTING=OFF \
  -DUNICODE_SANITIZE=ON -DUNICODE_FUZZ=ON -DUNICODE_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build-fuzz --parallel --target format_fuzzer >/dev/null

# The seeds stay as checked in; what the fuzzer learns goes to a scratch corpus.
rm -rf build-fuzz/corpus build-fuzz/crashes
mkdir -p build-fuzz/corpus build-fuzz/crashes
build-fuzz/fuzz/format_fuzzer -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix=build-fuzz/crashes/ build-fuzz/corpus fuzz/corpus
