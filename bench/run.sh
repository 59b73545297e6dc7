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
# take turns, in rounds that alternate which goes first; the median is taken
# over all runs of each.
median_wall_microseconds() {
  local round
  for round in $(seq 10); do
    local order=("$program" "$floor")
    ((round % 2)) || order=("$floor" "$program")
    hyperfine -N --warmup 50 --runs 300 --output=null \
      --export-json "$out/hyperfine-$round.json" "${order[@]}" >/dev/null 2>&1
  done
  python3 - "$program" "$floor" "$out"/hyperfine-*.json <<'PYTHON'
import json, statistics, sys
program, floor, *reports = sys.argv[1:]
times = {program: [], floor: []}
for path in reports:
    for result in json.load(open(path))["results"]:
        times[result["command"]] += result["times"]
print(*(round(statistics.median(times[name]) * 1e6) for name in (program, floor)))
PYTHON
}

# Resident memory counts the executable's pages as the page cache holds
# them, and how it holds them depends on how the file was last written or
# read: two equal files can differ by a hundred KiB. So both programs are
# first dropped from the cache (as root) and read back from disk alike; then
# the median of runs taken in turn.
median_peak_resident_kib() {
  if ((EUID == 0)); then
    sync
    echo 3 >/proc/sys/vm/drop_caches
  else
    echo "not root: peak memory depends on the page cache's state" >&2
  fi
  for _ in $(seq 21); do
    echo "$(/usr/bin/time -f %M "$program" 2>&1 >/dev/null) $(/usr/bin/time -f %M "$floor" 2>&1 >/dev/null)"
  done | python3 -c '
import statistics, sys
pairs = [line.split() for line in sys.stdin]
print(*(statistics.median(int(pair[i]) for pair in pairs) for i in (0, 1)))'
}

size_bytes() { stat -c %s "$1"; }

both() { echo "$($1 "$program") $($1 "$floor")"; }

read -r instructions_ours instructions_floor < <(both instructions)
read -r calls_ours calls_floor < <(both system_calls)
read -r wall_ours wall_floor < <(median_wall_microseconds)
read -r memory_ours memory_floor < <(median_peak_resident_kib)
read -r size_ours size_floor < <(both size_bytes)
size_i686=$(size_bytes "$out/windows-i686/unicode.exe")
size_x86_64=$(size_bytes "$out/windows-x86_64/unicode.exe")

echo "Measured $(date -u +%Y-%m-%d) on $(nproc) x $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1), $(uname -sr)"
echo
python3 - <<PYTHON
rows = [
    ("user-space instructions", $instructions_ours, $instructions_floor,
     "at most 1.25 x floor", $instructions_ours <= 1.25 * $instructions_floor),
    ("system calls, execve and exit_group included", $calls_ours, $calls_floor,
     "at most floor + 2", $calls_ours <= $calls_floor + 2),
    ("median wall time (µs)", $wall_ours, $wall_floor,
     "at most 1.1 x floor", $wall_ours <= 1.1 * $wall_floor),
    ("peak resident memory (KiB)", $memory_ours, $memory_floor,
     "at most floor + 10%", $memory_ours <= 1.1 * $memory_floor),
    ("executable size (bytes)", $size_ours, $size_floor, "", None),
    ("32-bit Windows exe (bytes)", $size_i686, None, "at most 200 KiB", $size_i686 <= 200 * 1024),
    ("64-bit Windows exe (bytes)", $size_x86_64, None, "", None),
]
print("| measure | unicode | floor | ratio | budget | met |")
print("|---|---:|---:|---:|---|---|")
for name, ours, floor, budget, met in rows:
    ratio = f"{ours / floor:.3f}" if floor else ""
    verdict = "" if met is None else ("yes" if met else "**no**")
    print(f"| {name} | {ours} | {'' if floor is None else floor} | {ratio} | {budget} | {verdict} |")
PYTHON
