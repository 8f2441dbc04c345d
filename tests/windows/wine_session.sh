#!/usr/bin/env bash
# The Wine prefix of one run of the Windows tests, made once at its start and ended at its end.
#
#   wine_session.sh start <prefix> [two-monitors]
#                                    a fresh prefix on a private X server, its Wine server kept
#                                    running for the whole run; with two-monitors the screen is
#                                    2560 x 1024, two monitors of 1280 x 1024 side by side
#   wine_session.sh stop <prefix>    ends that prefix's server, every program still in it, and
#                                    the X server
#   wine_session.sh check <prefix>   fails, saying why, unless the prefix was made by the Wine
#                                    installed now (wine_run.sh and the end-to-end tests ask)
#
# A prefix belongs to the Wine that made it: one made before Debian's wine32 came fails every
# program afterwards ("could not load kernel32.dll, status c0000135"), even after wineboot -u.
# So each start makes the prefix anew and records the installation in <prefix>.wine-install,
# and a test that finds another installation there (a prefix kept by ctest -FS, or Wine
# upgraded under a run) stops at once instead of failing in a way that hides the cause.
#
# The programs draw on a private Xvfb (1024 x 768, 24 bits, started with -noreset), so that the
# end-to-end tests can look at the screen. Two monitors are two RandR monitors of one Xvfb screen,
# which Wine's X11 driver reports as two once it is told not to use RandR for the modes. The
# display number is in <prefix>.display, which wine_run.sh reads. The Wine server is kept running (wineserver -p), so each test program starts
# in a fraction of a second, and system settings that are applied without being saved
# (SystemParametersInfoA with fWinIni 0) live as long as the run. A server left behind by an
# interrupted run is ended by the next start.
set -euo pipefail
action=${1:?start or stop}
prefix=${2:?the Wine prefix}
layout=${3:-one-monitor}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY

# The installed Wine: its Debian packages with their architectures and versions (wine32:i386
# among them), and what the wine on PATH says it is.
installation() {
  dpkg-query -W -f '${db:Status-Abbrev} ${Package}:${Architecture}=${Version}\n' \
    'wine*' 'libwine*' 2>/dev/null | sed -n 's/^ii *//p' | sort
  echo "$(command -v wine) $(wine --version 2>/dev/null)"
}

stop_x() {
  if [ -f "$prefix.xvfb.pid" ]; then
    kill "$(cat "$prefix.xvfb.pid")" 2>/dev/null || true
    rm -f "$prefix.xvfb.pid"
  fi
  rm -f "$prefix.display"
}

case $action in
  start)
    if [ -f "$prefix.display" ]; then
      DISPLAY=:$(cat "$prefix.display") wineserver -k </dev/null >/dev/null 2>&1 || true
    fi
    stop_x
    rm -rf "$prefix" "$prefix.wine-install"
    mkdir -p "$(dirname "$prefix")"
    installation >"$prefix.wine-install"
    # Its own session, and none of the caller's output: CTest waits for that to close.
    screen=1024x768x24
    [ "$layout" = two-monitors ] && screen=2560x1024x24
    setsid Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$screen" \
      3>"$prefix.display" </dev/null >/dev/null 2>&1 &
    echo $! >"$prefix.xvfb.pid"
    for _ in $(seq 100); do
      [ -s "$prefix.display" ] && break
      sleep 0.1
    done
    [ -s "$prefix.display" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$(tr -d '\n' <"$prefix.display")
    if [ "$layout" = two-monitors ]; then
      xrandr --setmonitor LEFT 1280/338x1024/270+0+0 screen >/dev/null &&
        xrandr --setmonitor RIGHT 1280/338x1024/270+1280+0 none >/dev/null ||
        { echo "cannot make two monitors on Xvfb" >&2; exit 1; }
    fi
    # Every Wine process here, and the server and services they leave running, must let go of
    # the caller's output: CTest waits for it to close. wineboot reports a harmless "failed to
    # open ...syswow64\rundll32.exe" on 64-bit-only Wine.
    timeout 300 wineboot -i </dev/null >/dev/null 2>&1
    # A program that crashes must fail at once: with a display, Wine's debugger would otherwise
    # wait in its crash dialog until the test's time ran out.
    timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 \
      /f </dev/null >/dev/null 2>&1
    if [ "$layout" = two-monitors ]; then
      timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /d N /f \
        </dev/null >/dev/null 2>&1
    fi
    timeout 120 wineserver -w </dev/null >/dev/null 2>&1
    wineserver -p </dev/null >/dev/null 2>&1
    echo "wine prefix ready: $prefix on display $DISPLAY"
    ;;
  stop)
    if [ -d "$prefix" ]; then
      timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || true
      echo "wine prefix ended: $prefix"
    fi
    stop_x
    ;;
  check)
    if [ ! -d "$prefix" ]; then
      echo "no Wine prefix at $prefix: the run's wine_session_start makes it" >&2
      exit 1
    fi
    if ! installation | cmp -s - "$prefix.wine-install"; then
      echo "the Wine prefix $prefix was made by another Wine installation than the one" \
        "installed now: run the suite again, its wine_session_start makes the prefix anew" >&2
      exit 1
    fi
    ;;
  *)
    echo "usage: $0 start <prefix> [two-monitors] | stop <prefix> | check <prefix>" >&2
    exit 2
    ;;
esac
