#!/bin/bash
# Stops the wine server of the test run's prefix ($WINEPREFIX) and removes it.
# Usage: remove_wine_prefix.sh WINESERVER
set -euo pipefail
wineserver=$1

# The server may have gone already, once the last program left.
"$wineserver" -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
