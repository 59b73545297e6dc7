#!/bin/bash
# Creates the wine prefix ($WINEPREFIX) the program runs under, fresh for each
# test run, so that nothing left by an earlier run can change what it sees.
# Usage: create_wine_prefix.sh WINE64 WINESERVER
set -euo pipefail
wine64=$1 wineserver=$2

# A server still serving a prefix left by an interrupted run would keep
# using the removed files.
"$wineserver" -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
# The program needs neither .NET nor the HTML engine; without these
# overrides, creating the prefix would try to install both.
WINEDLLOVERRIDES="mscoree,mshtml=" "$wine64" wineboot -i
# The prefix is complete only once the server has written it out and gone.
"$wineserver" -w
