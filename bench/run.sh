#!/bin/bash
# Measures the whole process of the release build against the floor (a static
# C program that only writes the same three lines) and prints one table.
# Instruction and system-call counts repeat from run to run; wall time is the
# median of many runs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require-packages.sh

require_packages cmake make g++ gcc valgrind strace hyperfine time \
  g++-mingw-w64-i686 g++-mingw-w64-x86-64
out=build-bench
mkdir -p "$out"

cmake -S . -B "$out/release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$out/release" --parallel --target unicode >/dev/null
gcc -O2 -static -o "$out/floor" bench/floor.c
for arch in i686 x86_64; do
  cmake -S . -B "$out/windows-$arch" -DCMAKE_TOOLCHAIN_FILE="cmake/$arch-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$out/windows-$arch" --parallel --target unicode >/dev/null
done
program=$out/release/unicode
floor=$out/floor

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

# Every system call of one run, execve and exit_group included.
system_calls() {
  strace -f -qq -o "$out/strace.log" "$1" >/dev/null
  grep -cv -e '^[0-9]* *+++' -e '^[0-9]* *---' "$out/strace.log"
}

# Wall time drifts with whatever else the machine does, so the two programs
# take turns: rounds of hyperfine runs of both, and the median of all runs.
wall_time_row() {
  local round
  for round in $(seq 10); do
    hyperfine -N --warmup 50 --runs 300 --output=null \
      --export-json "$out/hyperfine-$round.json" "$program" "$floor" >/dev/null 2>&1
  done
  python3 - "$out"/hyperfine-*.json <<'PYTHON'
import json, statistics, sys
times = [[], []]
for path in sys.argv[1:]:
    for index, result in enumerate(json.load(open(path))["results"]):
        times[index] += result["times"]
ours, floor = (statistics.median(t) * 1e6 for t in times)
print(f"| median wall time (µs) | {ours:.0f} | {floor:.0f} | {ours / floor:.3f} |")
PYTHON
}

peak_resident_kib() {
  /usr/bin/time -f %M "$1" 2>&1 >/dev/null
}

size_bytes() { stat -c %s "$1"; }

row() {
  local name=$1 measure=$2
  local ours floors
  ours=$($measure "$program")
  floors=$($measure "$floor")
  printf '| %s | %s | %s | %s |\n' "$name" "$ours" "$floors" \
    "$(python3 -c "print(f'{$ours / $floors:.3f}')")"
}

echo "Measured $(date -u +%Y-%m-%d) on $(nproc) x $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)"
echo
echo '| measure | unicode | floor | ratio |'
echo '|---|---|---|---|'
row 'user-space instructions' instructions
row 'system calls' system_calls
wall_time_row
row 'peak resident memory (KiB)' peak_resident_kib
row 'executable size (bytes)' size_bytes
printf '| 32-bit Windows exe (bytes) | %s | | |\n' "$(size_bytes "$out/windows-i686/unicode.exe")"
printf '| 64-bit Windows exe (bytes) | %s | | |\n' "$(size_bytes "$out/windows-x86_64/unicode.exe")"
