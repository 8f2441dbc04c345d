# Shell helpers of the dialogs' end-to-end tests under Wine, in the run's one prefix on its
# private X server (wine_session.sh); sourced by the tests: . wine_x11_lib.sh <prefix>
# Every wait has a bound; a failed check prints what it saw and ends the test with status 1.
WINEPREFIX=${1:?the Wine prefix}
"$(dirname "${BASH_SOURCE[0]}")/wine_session.sh" check "$WINEPREFIX" || exit 1
DISPLAY=:$(tr -d '\n' <"$WINEPREFIX.display")
export DISPLAY WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# wait_window <name> [seconds]: the id of the visible window of that exact name.
wait_window() {
  local name=$1 limit=${2:-30} id
  for _ in $(seq $((limit * 10))); do
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# wait_gone <name> [seconds]: until no visible window has that name.
wait_gone() {
  local name=$1 limit=${2:-20}
  for _ in $(seq $((limit * 10))); do
    xdotool search --onlyvisible --name "^${name}\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# wait_exit <pid> [seconds]
wait_exit() {
  local pid=$1 limit=${2:-20}
  for _ in $(seq $((limit * 10))); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  return 1
}

# shot <file.png>: the whole screen.
shot() {
  xwd -root -silent | convert xwd:- "png:$1"
}

# geometry <window id>: "X Y WIDTH HEIGHT" of the window on the screen.
geometry() {
  xdotool getwindowgeometry --shell "$1" | awk -F= '
    /^X=/ {x=$2} /^Y=/ {y=$2} /^WIDTH=/ {w=$2} /^HEIGHT=/ {h=$2}
    END {print x, y, w, h}'
}

# skips_taskbar <window id>: whether the window asks the desktop for no taskbar button (Wine
# sets _NET_WM_STATE_SKIP_TASKBAR for an owned window or a tool window).
skips_taskbar() {
  xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_SKIP_TASKBAR
}

# click_at <x> <y>: a left click at that point of the screen.
click_at() {
  xdotool mousemove --sync "$1" "$2" click 1
}

# start_window_manager <folder>: a window manager on the display until the test ends. On a bare X
# server Wine does not activate a second top-level window that overlaps the first (a message box
# over its form), so the box never gets the keyboard.
start_window_manager() {
  mkdir -p "$1/home"
  HOME=$1/home setsid openbox --sm-disable </dev/null >"$1/wm.log" 2>&1 &
  wm_pid=$!
  trap 'kill "$wm_pid" 2>/dev/null; rm -rf "$work"' EXIT
  sleep 0.5
}
