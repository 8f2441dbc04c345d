#!/usr/bin/env bash
# The settings dialog on Win32 end to end, under Wine in the run's prefix on its X server:
#   setup_dialog_e2e.sh probe <wine prefix> <setup_dialog_probe.exe> <screenshot dir>
#     It opens with the layout's client size and no taskbar button, each page is photographed
#     (kept in the screenshot folder), a link hands its page to the browser (a stand-in xdg-open,
#     first in PATH, records what Wine's browser bridge passes on), the colour follows the
#     visual-style keys, OK writes the eight values and the folder of the user's own pictures,
#     Cancel and Escape write nothing, and Test runs the show and comes back to the dialog.
#   setup_dialog_e2e.sh scr <wine prefix> <Quillmoor.scr>
#     Quillmoor.scr /c opens the same dialog with the layout's client size and no taskbar button,
#     and Escape ends the program, writing nothing.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=${1:?probe or scr}
# shellcheck disable=SC1091
. "$here/wine_x11_lib.sh" "$2"
program=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/qm-setup-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT
key='HKCU\Software\Talvence\Quillmoor - KQ'
themes='HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager'
layers='HKCU\Software\Microsoft\Windows NT\CurrentVersion\AppCompatFlags\Layers'
mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<STUB
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened"
STUB
chmod +x "$work/bin/xdg-open"
title='Quillmoor Setup'

# Stored values that differ from every default, so that what OK writes shows where it came from.
cat >"$work/seed.reg" <<'REG'
Windows Registry Editor Version 5.00

[-HKEY_CURRENT_USER\Software\Talvence\Quillmoor - KQ]

[HKEY_CURRENT_USER\Software\Talvence\Quillmoor - KQ]
"WaitBetweenFrames"=dword:00000007
"StretchImagesToFit"=dword:00000000
"RandomImagePosition"=dword:00000000
"ShowFlag"=dword:00000001
"TransEffects"="101010101010101010101010101010"
"PlayMusic"=dword:00000001
"MusicDir"="C:\\windows\\"
"ShowPictures"="11111111110000000000"
REG
seed() {
  wine reg import "$work/seed.reg" </dev/null >/dev/null 2>&1 || fail "cannot seed the settings"
}

# Wine programs write to files, never into pipes: a helper process that one of them starts lives
# on with the prefix's server and would hold a pipe open.
values() {
  wine reg query "$key" </dev/null >"$work/query" 2>/dev/null
  tr -d '\r' <"$work/query" | awk '/^HKEY/ {next} NF >= 3 {print $1, $2, $3}' | sort
}

# open_dialog [arguments...]: starts the program; sets $pid and $dialog.
open_dialog() {
  : >"$work/out"
  PATH="$work/bin:$PATH" wine "$program" "$@" </dev/null >"$work/out" 2>&1 &
  pid=$!
  dialog=$(wait_window "$title" 40) || fail "the dialog did not open: $(cat "$work/out")"
  # Without a window manager the keyboard goes to the window under the pointer.
  read -r x y w h < <(geometry "$dialog")
  xdotool mousemove $((x + w / 2)) $((y + h / 2))
  # The dialog is active once the preview monitor shows its picture (the white ground around the
  # monitor): the becoming active, which sets the colour and the controls, comes first.
  for _ in $(seq 60); do
    shot "$work/ready.png"
    [ "$(convert "$work/ready.png" -format "%[hex:p{$((x + 15)),$((y + 40))}]" info:)" = FFFFFF ] &&
      break
    sleep 0.25
  done
  sleep 0.2
}

# open_probe: the probe's dialog, its stand-in show recording into $work/record.
open_probe() {
  open_dialog 'Z:'"${work//\//\\}"'\record'
}

closed_with() {
  wait_exit "$pid" 20 || fail "the dialog did not close"
  grep -q "dialog closed: $1" "$work/out" || fail "expected the dialog to end with $1: $(cat "$work/out")"
}

# The dialog's colour where no control lies (the empty low-resolution warning on the Screen page).
background() {
  shot "$work/colour.png"
  convert "$work/colour.png" -format "%[hex:p{$((x + 300)),$((y + 190))}]" info:
}

# --- Quillmoor.scr /c: the dialog, and Escape ---------------------------------------------------
if [ "$mode" = scr ]; then
  seed
  before=$(values)
  open_dialog /c
  read -r x y w h < <(geometry "$dialog")
  [ "$w $h" = "438 370" ] || fail "client area of /c is ${w}x${h}, not 438x370"
  skips_taskbar "$dialog" || fail "the dialog of /c has a taskbar button"
  xdotool key space  # chkStretchImagesToFit: off to on
  sleep 0.2
  xdotool key Escape
  wait_exit "$pid" 20 || fail "/c did not end on Escape"
  wait "$pid"
  code=$?
  [ $code = 0 ] || fail "/c ended with $code: $(cat "$work/out")"
  [ "$(values)" = "$before" ] || fail "Escape in /c changed the stored values: $(values)"
  wine reg delete "$key" /f >/dev/null 2>&1
  echo "Quillmoor.scr /c e2e: passed"
  exit 0
fi
[ "$mode" = probe ] || fail "usage: $0 probe|scr <wine prefix> <program> [<screenshot dir>]"
shots=${4:?the screenshot folder}
mkdir -p "$shots"

# --- The colour under visual styles, from the real keys -------------------------------------------
# Wine keeps its own style in the same key: it is put back afterwards.
wine reg export "$themes" "$work/themes.reg" /y </dev/null >/dev/null 2>&1
cat >"$work/luna.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\ThemeManager]
"ThemeActive"="1"
"DllName"="C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msStyles"
REG
wine reg import "$work/luna.reg" </dev/null >/dev/null 2>&1
seed
open_probe
read -r x y w h < <(geometry "$dialog")
[ "$(background)" = FCFCFC ] || fail "the dialog is $(background) under the Luna style, not FCFCFC"
xdotool key Escape
closed_with Cancel
winepath -w "$program" </dev/null >"$work/winpath" 2>/dev/null
winprobe=$(tr -d '\r\n' <"$work/winpath")
wine reg add "$layers" /v "$winprobe" /d '~ DISABLETHEMES' /f >/dev/null 2>&1
open_probe
read -r x y w h < <(geometry "$dialog")
[ "$(background)" != FCFCFC ] || fail "DISABLETHEMES for $winprobe left the Luna colour"
xdotool key Escape
closed_with Cancel
wine reg delete "$themes" /f >/dev/null 2>&1
wine reg delete "$layers" /f >/dev/null 2>&1
[ -s "$work/themes.reg" ] && wine reg import "$work/themes.reg" >/dev/null 2>&1

# --- The window and its pages; a link ---------------------------------------------------------------
seed
before=$(values)
open_probe
read -r x y w h < <(geometry "$dialog")
[ "$w $h" = "438 370" ] || fail "client area is ${w}x${h}, not 438x370"
skips_taskbar "$dialog" || fail "the dialog has a taskbar button"
pages=(Screen Transitions Music About Services Pictures)
for i in "${!pages[@]}"; do
  [ "$i" -gt 0 ] && xdotool key ctrl+Tab && sleep 0.6
  shot "$shots/setup-$((i + 1))-${pages[$i]}.png"
done
xdotool key ctrl+shift+Tab ctrl+shift+Tab  # the About page
sleep 0.3
# Label14, the centred link under the About texts (the page starts below the tabs).
click_at $((x + 4 + 216)) $((y + 24 + 266))
for _ in $(seq 100); do
  [ -s "$work/opened" ] && break
  sleep 0.1
done
[ "$(cat "$work/opened" 2>/dev/null)" = 'http://www.example.com/screensavers/quill/?quill_abs' ] ||
  fail "the link opened '$(cat "$work/opened" 2>/dev/null)'"
xdotool key ctrl+Tab ctrl+Tab ctrl+Tab  # back to the Screen page
sleep 0.3

# --- Escape writes nothing, edits included ------------------------------------------------------
xdotool key space  # chkStretchImagesToFit: off to on
sleep 0.2
xdotool key Escape
closed_with Cancel
[ "$(values)" = "$before" ] || fail "Escape changed the stored values: $(values)"

# --- The Cancel button writes nothing -----------------------------------------------------------
open_probe
read -r x y w h < <(geometry "$dialog")
xdotool key space
sleep 0.2
click_at $((x + 185 + 37)) $((y + 328 + 16))
closed_with Cancel
[ "$(values)" = "$before" ] || fail "Cancel changed the stored values: $(values)"

# --- Test runs the show and comes back; OK then writes the eight values --------------------------
open_probe
xdotool key space
sleep 0.2
xdotool key alt+t
wait_window 'Quillmoor test show' 20 >/dev/null || fail "Test did not show the show"
grep -q "test show: TestMode=1" "$work/record" || fail "the show ran without TestMode"
shot "$shots/setup-test-show.png"
xdotool key Escape
wait_gone 'Quillmoor test show' 20 || fail "the show did not close"
wait_window "$title" 20 >/dev/null || fail "the dialog did not come back after the test show"
kill -0 "$pid" 2>/dev/null || fail "the dialog ended with the test show"
sleep 0.5
# The user's own pictures: the box on the Pictures page (the last); Browse opens the system's
# folder browser at the user's Pictures folder, whose OK puts it into the field; then more typed
# in: a folder that does not exist, which OK keeps only once the question box is answered Yes.
xdotool key ctrl+shift+Tab
sleep 0.3
click_at $((x + 4 + 8 + 6)) $((y + 24 + 52 + 8))
sleep 0.2
click_at $((x + 4 + 344 + 36)) $((y + 24 + 73 + 11))
browser=$(wait_window 'Browse for Folder' 20) || fail "Browse opened no folder browser"
read -r bx by bw bh < <(geometry "$browser")
xdotool mousemove $((bx + bw / 2)) $((by + bh / 2))
sleep 1
shot "$shots/setup-6-Pictures-browse.png"
inside=$(convert "$shots/setup-6-Pictures-browse.png" -format "%[hex:p{$((bx + bw / 2)),$((by + bh - 8))}]" info:)
[ "$inside" != 000000 ] || fail "the folder browser is not drawn (black inside)"
xdotool key Return
wait_gone 'Browse for Folder' 20 || fail "the folder browser did not close on Return"
sleep 0.3
click_at $((x + 4 + 32 + 290)) $((y + 24 + 74 + 10))  # past the end of the field's text
xdotool type --delay 20 '\Temp'
sleep 1  # the count under the field: counted after a quiet moment, shown at the next tick
shot "$shots/setup-6-Pictures-own-folder.png"
xdotool key Return
question=$(wait_window 'Quillmoor' 20) || fail "OK asked nothing of a folder that does not exist"
read -r qx qy qw qh < <(geometry "$question")
xdotool mousemove $((qx + qw / 2)) $((qy + qh / 2))
sleep 0.5
# (On this bare X server Wine leaves a message box over the dialog unpainted; its keys work.)
shot "$shots/setup-6-Pictures-question.png"
xdotool key y
closed_with OK
# Wine's browser opens at the folder it is asked for, the Pictures folder; now and then, the same
# folder asked for twice, it stays at its root instead, the Desktop (seen with a program of five
# lines as well). Either is what its OK puts into the field.
stored=$(values)
opened_at=Pictures
grep -q 'Desktop\\Temp$' <<<"$stored" && opened_at=Desktop
expected="MusicDir REG_SZ C:\\windows
PictureFolder REG_SZ C:\\users\\$(id -un)\\$opened_at\\Temp
PlayMusic REG_DWORD 0x1
RandomImagePosition REG_DWORD 0x0
ShowFlag REG_DWORD 0x1
ShowPictures REG_SZ 11111111110000000000
StretchImagesToFit REG_DWORD 0x1
TransEffects REG_SZ 101010101010101010101010101010
WaitBetweenFrames REG_DWORD 0x7"
[ "$stored" = "$expected" ] || fail "OK stored
$stored
instead of
$expected"
# The prefix is the whole run's: the next tests start from an account without the saver's key.
wine reg delete "$key" /f >/dev/null 2>&1
echo "setup dialog e2e: passed"
