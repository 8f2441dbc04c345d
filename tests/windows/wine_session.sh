#!/usr/bin/env bash
# The Wine prefix of one run of the Windows tests, made once at its start and ended at its end.
#
#   wine_session.sh start <prefix>   a fresh prefix, its server kept running for the whole run
#   wine_session.sh stop <prefix>    ends that prefix's server and every program still in it
#
# The prefix uses Wine's null display driver: the programs get a desktop, windows and message
# boxes without any X server. The server is kept running (wineserver -p), so each test program
# starts in a fraction of a second, and system settings that are applied without being saved
# (SystemParametersInfoA with fWinIni 0) live as long as the run. A server left behind by an
# interrupted run is ended by the next start.
set -euo pipefail
action=${1:?start or stop}
prefix=${2:?the Wine prefix}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

case $action in
  start)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    # Every Wine process here, and the server and services they leave running, must let go of
    # the caller's output: CTest waits for it to close. wineboot reports a harmless "failed to
    # open ...syswow64\rundll32.exe" on 64-bit-only Wine.
    timeout 300 wineboot -i </dev/null >/dev/null 2>&1
    timeout 60 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f \
      </dev/null >/dev/null 2>&1
    # The desktop process that wineboot started knows no display driver; it ends with the server
    # here, and the next one starts on the null driver.
    timeout 120 wineserver -w </dev/null >/dev/null 2>&1
    wineserver -p </dev/null >/dev/null 2>&1
    echo "wine prefix ready: $prefix"
    ;;
  stop)
    [ -d "$prefix" ] || exit 0
    timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || true
    echo "wine prefix ended: $prefix"
    ;;
  *)
    echo "usage: $0 start|stop <prefix>" >&2
    exit 2
    ;;
esac
