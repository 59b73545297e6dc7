#!/bin/bash
# Checks the Windows program's image: the expected PE format, a console
# program, and imports from no DLL but those every Windows has, so that it
# runs where it is copied with nothing installed beside it.
# Usage: check_image.sh OBJDUMP PROGRAM ARCH FORMAT MAGIC
set -euo pipefail
objdump=$1 program=$2 arch=$3 format=$4 magic=$5

headers=$("$objdump" -p "$program")
failed=0
expect() {
  if ! grep -Eq "$2" <<<"$headers"; then
    echo "$arch: not $1 (no line matching '$2' in objdump -p)" >&2
    failed=1
  fi
}
expect "$format" "file format $format\$"
expect "$magic" "^Magic[[:space:]]+[0-9a-f]+[[:space:]]+\(${magic//+/\\+}\)\$"
expect "a console program" '^Subsystem[[:space:]]+00000003[[:space:]]+\(Windows CUI\)$'

while read -r dll; do
  case ${dll,,} in
    kernel32.dll | msvcrt.dll) ;;
    *)
      echo "$arch: imports $dll" >&2
      failed=1
      ;;
  esac
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
exit $failed
