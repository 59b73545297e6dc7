#!/bin/bash
# Fails when a tracked C++ file is not as clang-format lays it out, or when
# clang-tidy finds fault with a source compiled in the build at $1.
set -euo pipefail
build_dir=$(realpath "$1")
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.cpp' '*.hpp' '*.inc')
clang-format --dry-run --Werror "${sources[@]}"

# Every source this build compiles: the other platform's source is checked
# by the build for that platform.
run-clang-tidy -quiet -p "$build_dir" >"$build_dir/clang-tidy.log" 2>&1 ||
  { grep -E 'warning:|error:' -A3 "$build_dir/clang-tidy.log"; exit 1; }
