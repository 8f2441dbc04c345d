#!/usr/bin/env bash
# maillist.exe end to end, under Wine on the private X server:
#   maillist_e2e.sh <wine prefix> <maillist.exe> <screenshot dir>
# The form opens with the layout's client size; Subscribe refuses the placeholder with a warning
# and clears it; a valid address is handed to the browser (a stand-in xdg-open, first in PATH,
# records what Wine's browser bridge passes on) and the program ends; Cancel asks first.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck disable=SC1091
. "$here/wine_x11_lib.sh" "$1"
program=$2
shots=$3
mkdir -p "$shots"
work=$(mktemp -d "${TMPDIR:-/tmp}/qm-maillist-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
title='Sign Onto the Mailing List'
mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<STUB
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened"
STUB
chmod +x "$work/bin/xdg-open"
wine reg delete 'HKCU\Software\Talvence\Mailing List' /f >/dev/null 2>&1
start_window_manager "$work"

open_form() {
  PATH="$work/bin:$PATH" wine "$program" </dev/null >"$work/out" 2>&1 &
  pid=$!
  form=$(wait_window "$title" 40) || fail "the form did not open: $(cat "$work/out")"
  sleep 0.5
}

# --- The form; the placeholder is refused; a valid address goes to the browser -------------------
open_form
read -r _ _ w h < <(geometry "$form")
[ "$w $h" = "493 356" ] || fail "client area is ${w}x${h}, not 493x356"
shot "$shots/maillist-form.png"
xdotool key Return  # Subscribe with the placeholder
wait_window Warning 20 >/dev/null || fail "no warning for the placeholder"
shot "$shots/maillist-please-enter.png"
xdotool key Return
wait_gone Warning 20 || fail "the warning did not close"
sleep 0.3
# The placeholder is gone: what is typed now is the whole address.
xdotool type --delay 20 'jo hn@example.org'
xdotool key Return
wait_exit "$pid" 30 || fail "maillist did not end after a valid address"
expected='http://www.example.com/cgi-bin/sub.pl?email=jo%20hn@example.org&list=plover&saver=1'
for _ in $(seq 100); do
  [ -s "$work/opened" ] && break
  sleep 0.1
done
[ "$(cat "$work/opened" 2>/dev/null)" = "$expected" ] ||
  fail "the browser was asked for '$(cat "$work/opened" 2>/dev/null)', not '$expected'"

# --- Cancel asks; No keeps the form, Yes ends it -------------------------------------------------
rm -f "$work/opened"
open_form
xdotool key Escape
wait_window Confirm 20 >/dev/null || fail "Cancel did not ask"
shot "$shots/maillist-confirm.png"
xdotool key n
wait_gone Confirm 20 || fail "No did not close the question"
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "No ended the program"
xdotool key Escape
wait_window Confirm 20 >/dev/null || fail "Cancel did not ask again"
xdotool key y
wait_exit "$pid" 20 || fail "Yes did not end the program"
[ ! -e "$work/opened" ] || fail "Cancel opened '$(cat "$work/opened")'"
echo "maillist e2e: passed"
