#!/usr/bin/env bash
# The private X server and Wine prefix of the dialogs' end-to-end tests, made once per run.
#
#   wine_x11_session.sh start <dir>   Xvfb (-noreset) on a free display, a fresh prefix on the X11
#                                     driver in <dir>/prefix, its server kept running
#   wine_x11_session.sh stop <dir>    ends that prefix's server and that Xvfb
#
# <dir>/env holds DISPLAY and WINEPREFIX for the tests (wine_x11_lib.sh reads it).
# A test that needs a window manager starts its own (wine_x11_lib.sh: start_window_manager).
set -euo pipefail
action=${1:?start or stop}
dir=${2:?the session folder}
prefix=$dir/prefix
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

stop() {
  if [ -f "$dir/env" ]; then
    # shellcheck disable=SC1091
    DISPLAY=$(sed -n 's/^DISPLAY=//p' "$dir/env") timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || true
  fi
  if [ -f "$dir/xvfb.pid" ]; then
    kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
    rm -f "$dir/xvfb.pid"
  fi
}

case $action in
  start)
    stop
    rm -rf "$dir"
    mkdir -p "$dir"
    exec 3>"$dir/display"
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp \
      </dev/null >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    exec 3>&-
    for _ in $(seq 100); do
      [ -s "$dir/display" ] && break
      sleep 0.1
    done
    [ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; }
    export DISPLAY=:$(tr -d '\n' <"$dir/display")
    printf 'DISPLAY=%s\nWINEPREFIX=%s\n' "$DISPLAY" "$prefix" >"$dir/env"
    timeout 300 wineboot -i </dev/null >/dev/null 2>&1
    timeout 120 wineserver -w </dev/null >/dev/null 2>&1
    wineserver -p </dev/null >/dev/null 2>&1
    echo "X server $DISPLAY and wine prefix ready: $prefix"
    echo
    ;;
  stop)
    stop
    echo "X server and wine prefix ended: $dir"
    ;;
  *)
    echo "usage: $0 start|stop <dir>" >&2
    exit 2
    ;;
esac
