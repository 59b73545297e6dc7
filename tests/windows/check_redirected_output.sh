#!/bin/bash
# Runs the Windows program with standard output to a file or a pipe: it must
# write its UTF-8 lines byte for byte (no CR before LF, no BOM), write
# nothing else anywhere, and exit with 0. With standard output closed, or on
# a device where every write fails, it must still write nothing to standard
# error and exit with 0.
# Usage: check_redirected_output.sh file|pipe|closed|full WINE64 PROGRAM
set -euo pipefail
sink=$1 wine64=$2 program=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' "1072 а 'а'" "9733 ★ '★'" "10 '\n'" >"$work/expected"

status=0
case $sink in
  file)
    "$wine64" "$program" >"$work/output" 2>"$work/errors" || status=$?
    ;;
  pipe)
    # The program's end of the pipe runs in a subshell: its status comes back in a file.
    {
      "$wine64" "$program" 2>"$work/errors" || status=$?
      echo "$status" >"$work/status"
    } | cat >"$work/output"
    status=$(<"$work/status")
    ;;
  closed)
    "$wine64" "$program" >&- 2>"$work/errors" || status=$?
    ;;
  full)
    "$wine64" "$program" >/dev/full 2>"$work/errors" || status=$?
    ;;
  *)
    echo "unknown sink: $sink" >&2
    exit 2
    ;;
esac

failed=0
if [[ $sink == file || $sink == pipe ]] && ! cmp -s "$work/expected" "$work/output"; then
  echo "standard output differs; expected, then written:" >&2
  od -An -tx1 "$work/expected" >&2
  od -An -tx1 "$work/output" >&2
  failed=1
fi
if [[ -s $work/errors ]]; then
  echo "standard error not empty:" >&2
  cat "$work/errors" >&2
  failed=1
fi
if ((status != 0)); then
  echo "exit status $status" >&2
  failed=1
fi
exit $failed
