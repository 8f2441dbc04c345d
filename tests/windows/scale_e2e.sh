#!/usr/bin/env bash
# The Win32 dialogs at the desktop's display scales, under Wine in the run's prefix:
#   scale_e2e.sh <wine prefix> <setup_dialog_probe.exe> <Quillmoor.scr> <maillist_probe.exe>
#                <screenshot dir>
# For each LogPixels of 96, 120, 144 and 192 (HKCU\Control Panel\Desktop; Wine then tells every
# program that scale and never stretches a window, so a dialog that ignores it stays small):
# - the settings dialog, run by its probe, checks itself from inside: its client area and every
#   control's rectangle are the table's times the scale, every caption fits its control measured
#   with the control's own font, and a move to another scale (WM_DPICHANGED) lays it out again
#   (setup_dialog_probe.cpp). Its X window is 438 x 370 times the scale (within 2 px) and asks for
#   no taskbar button; each page is photographed, the scale in the file's name;
# - Quillmoor.scr /c opens the dialog as large, without a taskbar button;
# - maillist's form does the same checks from inside (maillist_probe.cpp) and is 493 x 356 times
#   the scale.
# The scale goes back to what it was at the end, also after a failure.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck disable=SC1091
. "$here/wine_x11_lib.sh" "$1"
setup_probe=$2
scr=$3
maillist_probe=$4
shots=$5
mkdir -p "$shots"
work=$(mktemp -d "${TMPDIR:-/tmp}/qm-scale-e2e.XXXXXX")
winwork='Z:'"${work//\//\\}"
desktop='HKCU\Control Panel\Desktop'
key='HKCU\Software\Talvence\Quillmoor - KQ'
wm_pid=

wine reg query "$desktop" /v LogPixels </dev/null >"$work/before" 2>/dev/null
before=$(tr -d '\r' <"$work/before" | awk '$1 == "LogPixels" {print $3}')

# set_scale <dpi>: LogPixels, then a new server for the prefix (a running one keeps the scale it
# started with for the programs it starts). The run's tests are serial here: nothing else of the
# prefix is running.
restart_server() {
  timeout 60 wineserver -k </dev/null >/dev/null 2>&1
  timeout 60 wineserver -w </dev/null >/dev/null 2>&1
  wineserver -p </dev/null >/dev/null 2>&1
}
set_scale() {
  wine reg add "$desktop" /v LogPixels /t REG_DWORD /d "$1" /f </dev/null >/dev/null 2>&1 ||
    fail "cannot set LogPixels to $1"
  restart_server
}
stop_window_manager() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  wm_pid=
}
finish() {
  stop_window_manager
  if [ -n "$before" ]; then
    wine reg add "$desktop" /v LogPixels /t REG_DWORD /d $((before)) /f </dev/null >/dev/null 2>&1
  else
    wine reg delete "$desktop" /v LogPixels /f </dev/null >/dev/null 2>&1
  fi
  # /c writes the settings' defaults back: the next tests start from an account without them.
  wine reg delete "$key" /f </dev/null >/dev/null 2>&1
  restart_server
  rm -rf "$work"
}
trap finish EXIT

# scaled <pixels at 96 dpi> <dpi>: rounded to the nearest, as the dialogs round.
scaled() {
  echo $((($1 * $2 + 48) / 96))
}

# expect_size <what> <window id> <width at 96 dpi> <height at 96 dpi> <dpi>
expect_size() {
  local w h want_w want_h
  read -r _ _ w h < <(geometry "$2")
  want_w=$(scaled "$3" "$5")
  want_h=$(scaled "$4" "$5")
  if [ $((w - want_w)) -gt 2 ] || [ $((want_w - w)) -gt 2 ] || [ $((h - want_h)) -gt 2 ] ||
    [ $((want_h - h)) -gt 2 ]; then
    fail "$1 at $5 dpi is ${w}x${h}, not ${want_w}x${want_h}"
  fi
  echo "$1 at $5 dpi: ${w}x${h} (the layout's $3x$4 times $5/96: ${want_w}x${want_h})"
}

# expect_report <file> <what>: waits for the probe's report and fails on any problem in it.
expect_report() {
  for _ in $(seq 200); do
    grep -q 'checks, [0-9]* problems' "$1" 2>/dev/null && break
    sleep 0.1
  done
  tr -d '\r' <"$1" >"$1.txt" 2>/dev/null || fail "$2 wrote no layout report: $(cat "$work/out")"
  grep -q 'checks, [0-9]* problems' "$1.txt" || fail "$2 wrote no layout report: $(cat "$work/out")"
  sed "s/^/  $2: /" "$1.txt"
  grep -q 'checks, 0 problems$' "$1.txt" || fail "$2 is not laid out for its scale"
}

setup_dialog() {
  local dpi=$1 dialog pid x y w h i
  local pages=(Screen Transitions Music About Services Pictures)
  wine "$setup_probe" "$winwork\\record" "$winwork\\setup-$dpi" </dev/null >"$work/out" 2>&1 &
  pid=$!
  dialog=$(wait_window 'Quillmoor Setup' 40) || fail "the dialog did not open: $(cat "$work/out")"
  expect_report "$work/setup-$dpi" "the settings dialog at $dpi dpi"
  expect_size "the settings dialog" "$dialog" 438 370 "$dpi"
  skips_taskbar "$dialog" || fail "the settings dialog at $dpi dpi has a taskbar button"
  # Without a window manager the keyboard goes to the window under the pointer.
  read -r x y w h < <(geometry "$dialog")
  xdotool mousemove $((x + w / 2)) $((y + h / 2))
  sleep 0.5
  for i in "${!pages[@]}"; do
    [ "$i" -gt 0 ] && xdotool key ctrl+Tab && sleep 0.6
    shot "$shots/setup-${dpi}dpi-$((i + 1))-${pages[$i]}.png"
  done
  xdotool key Escape
  wait_exit "$pid" 20 || fail "the dialog at $dpi dpi did not close on Escape"
  grep -q "dialog closed: Cancel" "$work/out" || fail "the dialog ended otherwise: $(cat "$work/out")"
}

configure_mode() {
  local dpi=$1 dialog pid x y w h
  wine "$scr" /c </dev/null >"$work/out" 2>&1 &
  pid=$!
  dialog=$(wait_window 'Quillmoor Setup' 40) || fail "/c opened no dialog: $(cat "$work/out")"
  expect_size "the dialog of /c" "$dialog" 438 370 "$dpi"
  skips_taskbar "$dialog" || fail "the dialog of /c at $dpi dpi has a taskbar button"
  read -r x y w h < <(geometry "$dialog")
  xdotool mousemove $((x + w / 2)) $((y + h / 2))
  sleep 0.5
  xdotool key Escape
  wait_exit "$pid" 20 || fail "/c at $dpi dpi did not end on Escape"
}

sign_up_form() {
  local dpi=$1 form pid
  # The Cancel question is a second window over the form: Wine gives it the keyboard only under
  # a window manager.
  start_window_manager "$work"
  trap finish EXIT
  wine "$maillist_probe" "$winwork\\maillist-$dpi" </dev/null >"$work/out" 2>&1 &
  pid=$!
  form=$(wait_window 'Sign Onto the Mailing List' 40) ||
    fail "the form did not open: $(cat "$work/out")"
  expect_report "$work/maillist-$dpi" "maillist's form at $dpi dpi"
  expect_size "maillist's form" "$form" 493 356 "$dpi"
  sleep 0.5
  shot "$shots/maillist-${dpi}dpi.png"
  xdotool key Escape
  wait_window Confirm 20 >/dev/null || fail "Cancel did not ask at $dpi dpi"
  xdotool key y
  wait_exit "$pid" 20 || fail "Yes did not end the form at $dpi dpi"
  stop_window_manager
}

for dpi in 96 120 144 192; do
  set_scale "$dpi"
  setup_dialog "$dpi"
  configure_mode "$dpi"
  sign_up_form "$dpi"
done
echo "scale e2e: passed"
