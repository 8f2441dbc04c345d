#!/usr/bin/env bash
# Runs one Windows program of the suite under Wine, for CTest: wine_run.sh <program> [args...],
# on the run's private X server (wine_session.sh).
#
# Its output goes through a file and then to ours. A program that is the first to need one of
# Wine's own helper processes (the desktop, the RPC service) starts it, and that helper, which
# lives on with the server, inherits the program's output: a pipe would stay open, and CTest would
# wait for it until the test's time ran out.
set -u
"$(dirname "$0")/wine_session.sh" check "${WINEPREFIX:?the Wine prefix of the run}" || exit 1
if [ -s "$WINEPREFIX.display" ]; then
  export DISPLAY=:$(tr -d '\n' <"$WINEPREFIX.display")
fi
log=$(mktemp "${TMPDIR:-/tmp}/qm-wine-run.XXXXXX")
trap 'rm -f "$log"' EXIT
wine "$@" </dev/null >"$log" 2>&1
status=$?
cat "$log"
exit $status
