#!/usr/bin/env bash
# End-to-end tests of Quillmoor.scr under Wine, on the run's private X server (wine_session.sh),
# looked at through root screenshots:
#
#   show_e2e.sh show <Quillmoor.scr>
#     /s shows one of the photographs full screen (compared with the JPEGs the show extracted
#     into the prefix's temporary folder), a second /s while it runs ends at once, the eight
#     values are in the prefix's HKCU, and a key ends the show with the temporary folder empty.
#   show_e2e.sh folder <Quillmoor.scr>
#     with PictureFolder naming a folder of the prefix that holds a tall JPEG and a wide PNG, /s
#     shows one of them scaled whole into the screen in proportion, centred on black (compared
#     with the fit that ImageMagick makes of the same file).
#   show_e2e.sh captions <Quillmoor.scr> <screenshot folder>
#     with "ShowPictureCaptions" on and a folder of one JPEG of the screen's size, at 96 and 144 dpi
#     (LogPixels, a new Wine server for each): /s shows the picture with its caption in its lower
#     left corner, light text with a dark shadow, of the same size in device pixels at both
#     scales, and the picture everywhere else; kept as show-captions-<dpi>dpi.png, to be looked
#     at.
#   show_e2e.sh names <Quillmoor.scr> <media folder> <screenshot folder>
#     names outside any ANSI code page: with the temporary folder (TEMP and TMP of the prefix's
#     HKCU\Environment) named "临时", MusicDir "C:\qm-names\Music\Œuvres" holding "Für Elise.mid"
#     and PictureFolder "...\Pictures\Fotos 张伟" holding "Café über.jpg", /s extracts its media into
#     that folder, shows the picture at its own size, MCI opens the song (WINEDEBUG=+mci), and a key ends the show
#     with that folder empty. /c then shows the Music page over "C:\qm-names\Music" (kept as
#     setup-names-3-Music.png, to be looked at: win32_dialog_parts_test checks the names).
#   show_e2e.sh monitors <Quillmoor.scr>
#     in a prefix of two monitors of 1280 x 1024 (wine_session.sh two-monitors), at display
#     scales of 96, 120, 144 and 192 dpi (LogPixels, a new Wine server for each): /s shows a
#     photograph over the whole of each monitor, MCI opens the first internal song once, a key
#     ends both shows, and the temporary folder is empty afterwards.
#   show_e2e.sh modes <Quillmoor.scr>
#     /a ends at once where the system has no password provider (Wine has none). (/c is the
#     settings dialog's, in setup_dialog_e2e.sh.)
#   show_e2e.sh preview <Quillmoor.scr> <preview_host.exe> <media folder>
#     /p draws the first thumbnail unscaled into the top-left corner of a window that
#     preview_host made, leaves the rest of that window alone, and ends when the window is
#     destroyed, leaving no thumbnail file behind.
#
# Every wait is bounded. Screens are compared as small copies with the flag's corner masked, by
# ImageMagick's RMSE (0 same, 1 opposite); WIC and libjpeg decode the same file a little apart.
set -uo pipefail
mode=${1:?show or preview}
scr=${2:?the Quillmoor.scr}
export DISPLAY=:$(tr -d '\n' <"$WINEPREFIX.display")
"$(dirname "$0")/wine_session.sh" check "$WINEPREFIX" || exit 1
work=$(mktemp -d "${TMPDIR:-/tmp}/qm-show-e2e.XXXXXX")
temp_dir="$WINEPREFIX/drive_c/users/$(id -un)/Temp"
key='HKCU\Software\Talvence\Quillmoor - KQ'
failures=0
show_pid=""

cleanup() {
  [ -n "$show_pid" ] && kill "$show_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# shot <out.png> <geometry>: the screen's area as the small, masked copy that refs are made of.
shot() {
  xwd -root -silent | convert xwd:- -crop "$2" +repage "$1"
}
small() {  # small <in> <out>: masked (the flag's corner) and scaled down
  convert "$1" -fill black -draw "rectangle 780,600 1023,767" -scale 128x96 "$2"
}
rmse() {
  compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e+-]*\)).*/\1/p'
}
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
# closest <image> <ref...>: the smallest RMSE of the image against the refs in $best, that ref in
# $shown.
closest() {
  local image=$1 ref d
  shift
  best=1
  for ref in "$@"; do
    d=$(rmse "$image" "$ref")
    [ -n "$d" ] && below "$d" "$best" && best=$d && shown=$ref
  done
}

wait_for() {  # wait_for <seconds> <command...>: true once the command succeeds
  local until=$((SECONDS + $1))
  shift
  while [ $SECONDS -lt $until ]; do
    "$@" && return 0
    sleep 0.3
  done
  return 1
}

# mci_opened <text>: the show's log (WINEDEBUG=+mci) has MCI open a file whose name, as Wine's
# MCI writes it in UTF-16 escapes, holds <text>, and the open succeed.
mci_opened() {
  # (the name through the environment: awk -v would read its backslashes as escapes)
  song=$1 awk 'index($0, ENVIRON["song"]) && /lpstrElementName/ { seen = 1; next }
    seen && /MCI_Open .*dwRet=/ { ok = /dwRet=0$/; exit } END { exit !ok }' \
    <(tr -d '\r' <"$work/show.log")
}

media_left() {
  ls -A "$temp_dir" 2>/dev/null | grep -E '^(l3jvbfr9a[0-9]+\.jpg|flags\.bmp|b39fjxdaa[0-9]\.mid)$'
}

# A key ends the running show, which leaves no media behind; the account's key goes too.
end_with_a_key() {
  xdotool key a
  ended() { ! kill -0 "$show_pid" 2>/dev/null; }
  wait_for 20 ended || fail "a key did not end the show"
  show_pid=""
  left=$(media_left)
  [ -z "$left" ] || fail "media left in $temp_dir: $left"
  wine reg delete "$key" /f >/dev/null 2>&1
}

run_show() {
  # A fresh account's key (other tests of the run's prefix write it), with a long pause, so the
  # picture stands still once its transition is over.
  wine reg delete "$key" /f >/dev/null 2>&1
  wine reg add "$key" /v WaitBetweenFrames /t REG_DWORD /d 60 /f >/dev/null 2>&1
  wine "$scr" /s </dev/null >"$work/show.log" 2>&1 &
  show_pid=$!
  pictures_out() { [ "$(ls "$temp_dir" | grep -c '^l3jvbfr9a[0-9]*\.jpg$')" = 20 ]; }
  wait_for 30 pictures_out || fail "the show did not extract its twenty pictures into $temp_dir"
  for n in $(seq 20); do small "$temp_dir/l3jvbfr9a$n.jpg" "$work/ref$n.png"; done

  matches_a_photograph() {
    shot "$work/screen.png" 1024x768+0+0
    small "$work/screen.png" "$work/screen-small.png"
    closest "$work/screen-small.png" "$work"/ref{1..20}.png
    below "$best" 0.03
  }
  wait_for 40 matches_a_photograph ||
    fail "the screen never showed one of the photographs (closest RMSE $best)"
  echo "the screen shows a photograph (RMSE $best)"

  local start=$SECONDS
  timeout 30 wine "$scr" /s </dev/null >"$work/second.log" 2>&1
  local second=$?
  [ $second = 0 ] || fail "a second /s ended with $second (124: it did not end)"
  echo "a second /s ended after $((SECONDS - start)) s"
  kill -0 "$show_pid" 2>/dev/null || fail "the first show ended with the second"
  matches_a_photograph || fail "the first show no longer shows a photograph"

  wine reg query "$key" 2>/dev/null | tr -d '\r' >"$work/reg.txt"
  for v in "StretchImagesToFit REG_DWORD 0x1" "RandomImagePosition REG_DWORD 0x0" \
           "PlayMusic REG_DWORD 0x1" "MusicDir REG_SZ c:\\kqmusic" "ShowFlag REG_DWORD 0x1" \
           "TransEffects REG_SZ 111111111111111111111111111111" "WaitBetweenFrames REG_DWORD 0x3c" \
           "ShowPictures REG_SZ 11111111111111111111"; do
    read -r name type value <<<"$v"
    grep -qE "^ +$name +$type +$(printf '%s' "$value" | sed 's/\\/\\\\/g')\$" "$work/reg.txt" ||
      fail "HKCU holds no $name $type $value"
  done

  end_with_a_key
}

run_preview() {
  local host=${1:?preview_host.exe} media=${2:?media folder}
  local scr_windows="Z:$(printf '%s' "$(realpath "$scr")" | tr / '\\')"
  wine "$host" "$scr_windows" 6000 </dev/null >"$work/host.log" 2>&1 &
  local host_pid=$!
  convert "$media/MINI1.bmp" "$work/mini1.png"
  shows_thumbnail() {
    shot "$work/corner.png" 153x115+100+100
    d=$(rmse "$work/corner.png" "$work/mini1.png")
    [ -n "$d" ] && below "$d" 0.03
  }
  wait_for 15 shows_thumbnail || fail "the preview window never showed the first thumbnail (RMSE ${d:-none})"
  echo "the preview window shows the first thumbnail (RMSE $d)"
  shot "$work/beside.png" 1x1+280+120
  beside=$(convert "$work/beside.png" -format '%[hex:p{0,0}]' info:)
  [ "${beside:0:6}" = FF00FF ] || fail "the preview painted beside its thumbnail ($beside)"
  ended() { ! kill -0 "$host_pid" 2>/dev/null; }
  wait_for 30 ended || fail "the preview host did not end"
  wait "$host_pid"
  local code=$?
  cat "$work/host.log" | grep -v '^ALSA' || true
  [ $code = 0 ] || fail "the saver did not end with the window (host exit $code)"
  [ ! -e "$temp_dir/resldtmp.bmp" ] || fail "resldtmp.bmp stayed in $temp_dir"
}

run_folder() {
  local folder="$WINEPREFIX/drive_c/qm-own-pictures"
  rm -rf "$folder"
  mkdir -p "$folder/sub"
  # Neither has the screen's shape, so each is scaled whole (the default "Scale the images so they
  # fill the screen") and leaves black bars: the tall one at the sides, the wide one above and
  # below. No black in them, so the bars are the show's.
  convert -size 300x600 gradient:'#e03020-#2040e0' -quality 95 "$folder/tall.jpg"
  convert -size 800x200 gradient:'#20c040-#f0e020' "$folder/sub/wide.PNG"
  for picture in "$folder/tall.jpg" "$folder/sub/wide.PNG"; do
    local name
    name=$(basename "$picture")
    convert "$picture" -resize 1024x768 -background black -gravity center -extent 1024x768 \
      "$work/fit-$name.png"
    small "$work/fit-$name.png" "$work/ref-$name.png"
  done
  wine reg delete "$key" /f >/dev/null 2>&1
  wine reg add "$key" /v PictureFolder /t REG_SZ /d 'C:\qm-own-pictures' /f >/dev/null 2>&1
  wine reg add "$key" /v StretchImagesToFit /t REG_DWORD /d 1 /f >/dev/null 2>&1
  wine reg add "$key" /v RandomImagePosition /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wine reg add "$key" /v WaitBetweenFrames /t REG_DWORD /d 60 /f >/dev/null 2>&1
  wine "$scr" /s </dev/null >"$work/show.log" 2>&1 &
  show_pid=$!

  shows_a_fitted_picture() {
    shot "$work/screen.png" 1024x768+0+0
    small "$work/screen.png" "$work/screen-small.png"
    closest "$work/screen-small.png" "$work"/ref-*.png
    below "$best" 0.03
  }
  wait_for 40 shows_a_fitted_picture ||
    fail "the screen never showed a picture of the folder fitted on black (closest RMSE $best)"
  echo "the screen shows $(basename "${shown:-none}") fitted on black (RMSE $best)"
  # The bars themselves are black, beside the tall picture or above the wide one.
  corner=$(convert "$work/screen.png" -format '%[hex:p{5,5}]' info:)
  [ "${corner:0:6}" = 000000 ] || fail "the corner of the bars is $corner, not black"

  end_with_a_key
  rm -rf "$folder"
}

# count_near <image> <colour>: how many pixels of the image are within 12 % of the colour.
count_near() {
  convert "$1" -fuzz 12% -fill white -opaque "$2" -fill black +opaque white \
    -format '%[fx:round(mean*w*h)]' info:
}

run_captions() {
  local folder="$WINEPREFIX/drive_c/qm-captions"
  rm -rf "$folder"
  mkdir -p "$folder"
  # The screen's size, so that every placement puts it over the whole screen.
  convert -size 1024x768 gradient:'#e03020-#2040e0' -quality 95 "$folder/Harbour at dawn.jpg"
  touch -d '2021-03-05 12:00' "$folder/Harbour at dawn.jpg"
  # The caption's two lines: an em of 15 pixels (768 / 50), a line of 23, a margin of 15 from the
  # picture's corner, at most 40 ems wide; the flag's corner well to the right.
  local caption=600x46+15+707 mask="rectangle 15,707 614,752"
  convert "$folder/Harbour at dawn.jpg" -fill black -draw "$mask" "$work/fit-caption.png"
  small "$work/fit-caption.png" "$work/ref-caption.png"
  local dpi
  for dpi in 96 144; do
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
      </dev/null >/dev/null 2>&1
    wineserver -k </dev/null >/dev/null 2>&1
    wineserver -w </dev/null >/dev/null 2>&1
    wine reg delete "$key" /f >/dev/null 2>&1
    wine reg add "$key" /v PictureFolder /t REG_SZ /d 'C:\qm-captions' /f >/dev/null 2>&1
    wine reg add "$key" /v ShowPictureCaptions /t REG_DWORD /d 1 /f >/dev/null 2>&1
    wine reg add "$key" /v StretchImagesToFit /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wine reg add "$key" /v WaitBetweenFrames /t REG_DWORD /d 60 /f >/dev/null 2>&1
    wine "$scr" /s </dev/null >"$work/show.log" 2>&1 &
    show_pid=$!
    shows_the_captioned_picture() {
      shot "$work/screen.png" 1024x768+0+0
      convert "$work/screen.png" -fill black -draw "$mask" "$work/masked.png"
      small "$work/masked.png" "$work/screen-small.png"
      closest "$work/screen-small.png" "$work/ref-caption.png"
      below "$best" 0.03 || return 1
      convert "$work/screen.png" -crop "$caption" +repage "$work/caption.png"
      light=$(count_near "$work/caption.png" '#f4f4f4')
      dark=$(count_near "$work/caption.png" '#000000')
      [ "$light" -gt 100 ] && [ "$dark" -gt 100 ]
    }
    if wait_for 40 shows_the_captioned_picture; then
      echo "$dpi dpi: the picture fitted on black (RMSE $best), its caption $light light and" \
        "$dark dark pixels"
    else
      fail "$dpi dpi: no captioned picture (RMSE ${best:-?}, caption ${light:-?} light," \
        "${dark:-?} dark pixels)"
    fi
    cp "$work/screen.png" "$screenshots/show-captions-${dpi}dpi.png"
    end_with_a_key
  done
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f \
    </dev/null >/dev/null 2>&1
  wineserver -k </dev/null >/dev/null 2>&1
  wineserver -w </dev/null >/dev/null 2>&1
  rm -rf "$folder"
}

run_names() {
  local media=${1:?media folder}
  local user profile
  user=$(id -un)
  profile="$WINEPREFIX/drive_c/users/$user"
  # Under a folder of the prefix's own: its profile's Music and Pictures lead into the Unix home.
  local root="$WINEPREFIX/drive_c/qm-names"
  local music="$root/Music/Œuvres" pictures="$root/Pictures/Fotos 张伟"
  temp_dir="$profile/临时"
  rm -rf "$root" "$temp_dir"
  mkdir -p "$music" "$pictures" "$temp_dir"
  cp "$media/SONG1.mid" "$music/Für Elise.mid"
  # Without "Scale the images so they fill the screen" (below), at its own size in the middle.
  convert -size 600x300 gradient:'#d04080-#40d0c0' -quality 95 "$pictures/Café über.jpg"
  convert "$pictures/Café über.jpg" -background black -gravity center -extent 1024x768 \
    "$work/fit.png"
  small "$work/fit.png" "$work/ref.png"

  # Wine's commands take their arguments through the Unix locale.
  export LANG=C.UTF-8
  local environment='HKCU\Environment' windows_profile="C:\\users\\$user"
  # The prefix's own TEMP and TMP come back afterwards, whatever happens, with their types.
  wine reg query "$environment" </dev/null 2>/dev/null | tr -d '\r' |
    awk '$1 == "TEMP" || $1 == "TMP"' >"$work/environment"
  restore_environment() {
    local name type value
    while read -r name type value; do
      wine reg add "$environment" /v "$name" /t "$type" /d "$value" /f >/dev/null 2>&1
    done <"$work/environment"
  }
  trap 'restore_environment; cleanup' EXIT
  wine reg add "$environment" /v TEMP /d "$windows_profile\\临时" /f >/dev/null 2>&1
  wine reg add "$environment" /v TMP /d "$windows_profile\\临时" /f >/dev/null 2>&1
  wine reg delete "$key" /f >/dev/null 2>&1
  wine reg add "$key" /v MusicDir /d 'C:\qm-names\Music\Œuvres' /f >/dev/null 2>&1
  wine reg add "$key" /v PictureFolder /d 'C:\qm-names\Pictures\Fotos 张伟' /f >/dev/null 2>&1
  wine reg add "$key" /v StretchImagesToFit /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wine reg add "$key" /v WaitBetweenFrames /t REG_DWORD /d 60 /f >/dev/null 2>&1
  WINEDEBUG=+mci wine "$scr" /s </dev/null >"$work/show.log" 2>&1 &
  show_pid=$!

  media_out() { [ "$(ls "$temp_dir" | grep -c '^l3jvbfr9a[0-9]*\.jpg$')" = 20 ]; }
  wait_for 30 media_out || fail "the show did not extract its media into $temp_dir"
  shows_the_picture() {
    shot "$work/screen.png" 1024x768+0+0
    small "$work/screen.png" "$work/screen-small.png"
    d=$(rmse "$work/screen-small.png" "$work/ref.png")
    [ -n "$d" ] && below "$d" 0.03
  }
  wait_for 40 shows_the_picture ||
    fail "the screen never showed Café über.jpg at its own size on black (RMSE ${d:-none})"
  echo "the screen shows Café über.jpg (RMSE ${d:-none})"

  local song='lpstrElementName=L"C:\\qm-names\\Music\\\0152uvres\\F\00fcr Elise.mid"'
  wait_for 10 mci_opened "$song" ||
    fail "MCI did not open Für Elise.mid: $(grep -a 'MCI_Open' "$work/show.log" | head -4)"

  end_with_a_key
  [ -z "$(ls -A "$temp_dir")" ] || fail "$temp_dir is not empty: $(ls -A "$temp_dir")"
  restore_environment
  trap cleanup EXIT

  mkdir -p "$root/Music/Москва"
  wine reg add "$key" /v MusicDir /d 'C:\qm-names\Music' /f >/dev/null 2>&1
  wine "$scr" /c </dev/null >"$work/setup.log" 2>&1 &
  local setup_pid=$! dialog="" X Y WIDTH HEIGHT
  dialog_up() { dialog=$(xdotool search --onlyvisible --name '^Quillmoor Setup$' | head -1); }
  if wait_for 30 dialog_up && [ -n "$dialog" ]; then
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    # Without a window manager the keyboard goes to the window under the pointer.
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    sleep 0.5
    xdotool key ctrl+Tab && sleep 0.4 && xdotool key ctrl+Tab && sleep 0.6
    xwd -root -silent | convert xwd:- "$screenshots/setup-names-3-Music.png"
    xdotool key Escape
  else
    fail "/c opened no dialog: $(cat "$work/setup.log")"
  fi
  setup_ended() { ! kill -0 "$setup_pid" 2>/dev/null; }
  wait_for 20 setup_ended || { fail "/c did not end on Escape"; kill "$setup_pid"; }
  wine reg delete "$key" /f >/dev/null 2>&1
  rm -rf "$root" "$temp_dir"
}

run_monitors() {
  # The twenty photographs as each monitor shows them, stretched over it (the default), small
  # and masked: the flag's corner, 1000,850 and beyond on a monitor, lies at 800,637 and beyond
  # in a photograph.
  refs_made=0
  monitor_small() {  # monitor_small <in> <out>: a monitor's 1280 x 1024 as the refs
    convert "$1" -fill black -draw "rectangle 1000,850 1279,1023" -scale '128x96!' "$2"
  }
  shows_photographs() {  # on both monitors, each the closest of the twenty within 0.04
    local half x
    worst=0
    for half in 0 1; do
      x=$((half * 1280))
      xwd -root -silent | convert xwd:- -crop "1280x1024+$x+0" +repage "$work/monitor$half.png"
      monitor_small "$work/monitor$half.png" "$work/monitor$half-small.png"
      closest "$work/monitor$half-small.png" "$work"/mref{1..20}.png
      below "$worst" "$best" && worst=$best
    done
    below "$worst" 0.04
  }
  local dpi
  for dpi in 96 120 144 192; do
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
      </dev/null >/dev/null 2>&1
    # The scale is read when the server starts.
    wineserver -k </dev/null >/dev/null 2>&1
    wineserver -w </dev/null >/dev/null 2>&1
    wine reg delete "$key" /f >/dev/null 2>&1
    wine reg add "$key" /v WaitBetweenFrames /t REG_DWORD /d 60 /f >/dev/null 2>&1
    WINEDEBUG=+mci wine "$scr" /s </dev/null >"$work/show.log" 2>&1 &
    show_pid=$!
    pictures_out() { [ "$(ls "$temp_dir" | grep -c '^l3jvbfr9a[0-9]*\.jpg$')" = 20 ]; }
    wait_for 30 pictures_out || fail "$dpi dpi: the show did not extract its pictures"
    if [ $refs_made = 0 ]; then
      for n in $(seq 20); do
        convert "$temp_dir/l3jvbfr9a$n.jpg" -fill black -draw "rectangle 800,637 1023,767" \
          -scale '128x96!' "$work/mref$n.png"
      done
      refs_made=1
    fi
    wait_for 40 shows_photographs ||
      fail "$dpi dpi: the two monitors never both showed a photograph whole (worst RMSE $worst)"
    echo "$dpi dpi: both monitors show a photograph (worst RMSE $worst)"
    wait_for 10 mci_opened 'b39fjxdaa1.mid' || fail "$dpi dpi: MCI did not open the first song"
    [ "$(grep -ac 'MCI_Open lpstrElementName' "$work/show.log")" = 1 ] ||
      fail "$dpi dpi: the music was opened more than once"
    cp "$work/monitor0.png" "$work/monitor1.png" "$screenshots/" 2>/dev/null &&
      mv "$screenshots/monitor0.png" "$screenshots/show-$dpi-dpi-left.png" &&
      mv "$screenshots/monitor1.png" "$screenshots/show-$dpi-dpi-right.png"
    end_with_a_key
  done
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f \
    </dev/null >/dev/null 2>&1
}

run_modes() {
  timeout 30 wine "$scr" /a 1234 </dev/null >"$work/password.log" 2>&1
  local code=$?
  [ $code = 0 ] || fail "/a ended with $code (124: it did not end)"
}

case $mode in
  show) run_show ;;
  modes) run_modes ;;
  folder) run_folder ;;
  captions)
    screenshots=${3:?screenshot folder}
    mkdir -p "$screenshots"
    run_captions
    ;;
  names)
    screenshots=${4:?screenshot folder}
    mkdir -p "$screenshots"
    run_names "${3:-}"
    ;;
  monitors)
    screenshots=${3:?screenshot folder}
    mkdir -p "$screenshots"
    run_monitors
    ;;
  preview) run_preview "${3:-}" "${4:-}" ;;
  *) echo "usage: $0 show|folder|captions|names|monitors|modes|preview ..." >&2; exit 2 ;;
esac
[ $failures = 0 ] && echo "passed" || echo "$failures check(s) failed" >&2
exit $((failures > 0))
