#!/bin/bash
# Runs the Windows program in a terminal, where wine gives it a console, and
# reads back what the terminal shows. The console's code page is 437, not
# UTF-8: only text written as UTF-16 shows as the right characters, so this
# tells the console path from the path for files and pipes.
# Usage: check_console_output.sh TMUX WINE64 PROGRAM
set -euo pipefail
tmux=$1 wine64=$2 program=$3

# A server of its own, so that no other tmux session or configuration is
# touched or gets in the way; a UTF-8 locale, so that the pane keeps the
# characters as they are.
export LANG=C.UTF-8
unset TMUX
socket=unicode-console-test-$$
in_tmux() { "$tmux" -L "$socket" -u -f /dev/null "$@"; }
trap 'in_tmux kill-server 2>/dev/null || true' EXIT

# The pane stays after the program, so that its last screen and the exit
# status can be read.
printf -v pane_command '%q %q; echo "EXIT=$?"; sleep 60' "$wine64" "$program"
in_tmux new-session -d -s console -x 80 -y 24 "$pane_command"

screen=""
for ((attempt = 0; attempt < 600; attempt++)); do
  screen=$(in_tmux capture-pane -p -t console)
  if grep -q '^EXIT=' <<<"$screen"; then
    break
  fi
  sleep 0.1
done

failed=0
for line in "1072 а 'а'" "9733 ★ '★'" "10 '\n'" "EXIT=0"; do
  if ! grep -Fxq -- "$line" <<<"$screen"; then
    echo "no line '$line' on the screen" >&2
    failed=1
  fi
done
if ((failed)); then
  echo "the screen:" >&2
  echo "$screen" >&2
fi
exit $failed
