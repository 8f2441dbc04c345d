#!/usr/bin/env bash
# The checks of what scripts/package made, one per argument (ctest --preset package runs each):
#
#   package_test.sh deb <packages> <version>         the .deb's control fields, every path in it,
#                                                    its documents, programs and manual pages
#   package_test.sh lintian <packages> <version>     lintian: no error and no warning
#   package_test.sh install <packages> <version>     dpkg installs it into a throwaway root (a
#                                                    copy of this machine's package database)
#                                                    and removes it without a trace
#   package_test.sh zips <packages> <version> <windows build> <windows32 build>
#                                                    the two zips: the three programs of their
#                                                    build, README.txt, every icon size
#   package_test.sh installer <packages> <version> <windows build> <windows32 build> win64|win32
#                                                    the installer under Wine, in a prefix of
#                                                    that kind: /S installs, /S uninstalls
#   package_test.sh man <folder> <version>           the manual pages a build made (*.gz in
#                                                    <folder>): clean for man, of the version
#
# Everything made here goes into a private folder that is removed at the end.
set -uo pipefail
check=${1:?what to check}
packages=${2:?the folder of the packages}
version=${3:?the version}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/qm-package-test.XXXXXX")
trap 'cleanup' EXIT
cleanups=()
cleanup() {
  for c in "${cleanups[@]}"; do eval "$c"; done
  rm -rf "$work"
}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# expect_eq <what> <expected> <actual>
expect_eq() {
  [ "$2" == "$3" ] || fail "$1: expected [$2], got [$3]"
}
finish() {
  if [ $failures -gt 0 ]; then
    echo "$check: $failures check(s) failed" >&2
    exit 1
  fi
  echo "$check: every check passed"
  exit 0
}

deb=$packages/quillmoor_${version}_amd64.deb
need() {
  [ -f "$1" ] || { echo "$check: $1 is missing: run scripts/package first" >&2; exit 1; }
}

# Every path of the package, with its kind ("d", "f" or "l -> target"), as the install rules make
# them.
expected_deb_paths() {
  cat <<'EOF'
d ./usr/
d ./usr/bin/
f ./usr/bin/Quillmoor
f ./usr/bin/quillmoor-maillist
f ./usr/bin/quillmoor-makedefault
d ./usr/libexec/
d ./usr/libexec/xscreensaver/
l ./usr/libexec/xscreensaver/Quillmoor -> ../../bin/Quillmoor
d ./usr/share/
d ./usr/share/applications/
f ./usr/share/applications/quillmoor-settings.desktop
d ./usr/share/doc/
d ./usr/share/doc/quillmoor/
f ./usr/share/doc/quillmoor/changelog.gz
f ./usr/share/doc/quillmoor/copyright
d ./usr/share/man/
d ./usr/share/man/man1/
f ./usr/share/man/man1/quillmoor-maillist.1.gz
f ./usr/share/man/man1/quillmoor-makedefault.1.gz
d ./usr/share/man/man6/
f ./usr/share/man/man6/Quillmoor.6.gz
d ./usr/share/xscreensaver/
d ./usr/share/xscreensaver/config/
f ./usr/share/xscreensaver/config/quillmoor.xml
EOF
}

# The paths of a .deb in the same form, with their modes checked: programs 0755, the rest 0644,
# folders 0755, all root's.
deb_paths() {
  dpkg-deb -c "$1" | while read -r mode owner _size _date _time path rest; do
    [ "$owner" == root/root ] || echo "owner $owner of $path"
    case $mode in
      d*) [ "$mode" == drwxr-xr-x ] || echo "mode $mode of $path"; echo "d $path" ;;
      l*) echo "l $path $rest" ;;
      *)
        if [[ $path == ./usr/bin/* ]]; then want=-rwxr-xr-x; else want=-rw-r--r--; fi
        [ "$mode" == "$want" ] || echo "mode $mode of $path"
        echo "f $path"
        ;;
    esac
  done
}

# man --warnings as lintian runs it: any line it prints is a fault of the page.
man_warnings() {
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null
}

# Each page: nothing for man to warn about, and the version in its title line.
check_man_pages() {
  for page in "$@"; do
    [ -f "$page" ] || { fail "no manual page $page"; continue; }
    warnings=$(man_warnings "$page")
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
    zcat "$page" | grep -q "^\.TH .* \"Quillmoor $version\"" || fail "$(basename "$page") is not of $version"
  done
}

case $check in
  man)
    check_man_pages "$packages/Quillmoor.6.gz" "$packages/quillmoor-makedefault.1.gz" \
      "$packages/quillmoor-maillist.1.gz"
    finish
    ;;

  deb)
    need "$deb"
    field() { dpkg-deb -f "$deb" "$1"; }
    expect_eq Package quillmoor "$(field Package)"
    expect_eq Version "$version" "$(field Version)"
    expect_eq Architecture amd64 "$(field Architecture)"
    expect_eq Section x11 "$(field Section)"
    expect_eq Priority optional "$(field Priority)"
    expect_eq Maintainer "Talvence <quillmoor@talvence.example>" "$(field Maintainer)"
    expect_eq Recommends "timgm6mb-soundfont | sf2-soundfont-gm, xscreensaver" "$(field Recommends)"
    # Depends comes from dpkg-shlibdeps: the libraries the programs link, with versions.
    depends=$(field Depends)
    for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libfluidsynth3 \
      libjpeg62-turbo libpng16-16 libwebp7 libx11-6 libxcb-shm0; do
      [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] ||
        fail "Depends lacks $lib: $depends"
    done
    [[ $depends == *"libqt6widgets6 (>= "* ]] || fail "Depends without versions: $depends"
    [[ $(field Description) == "photo-slideshow screensaver with transition effects and MIDI music"* ]] ||
      fail "Description: $(field Description)"
    [ "$(field Installed-Size)" -gt 1000 ] || fail "Installed-Size $(field Installed-Size)"

    expected_deb_paths | sort >"$work/expected"
    deb_paths "$deb" | sort >"$work/actual"
    diff -u "$work/expected" "$work/actual" >&2 || fail "the package's paths differ (- expected, + made)"

    dpkg-deb -x "$deb" "$work/root"
    root=$work/root
    # The saver once: the hack is a link to it.
    [ "$(readlink -f "$root/usr/libexec/xscreensaver/Quillmoor")" == "$(readlink -f "$root/usr/bin/Quillmoor")" ] ||
      fail "the hack's link does not resolve to the program"
    for p in Quillmoor quillmoor-makedefault quillmoor-maillist; do
      readelf -S "$root/usr/bin/$p" | grep -q '\.symtab' && fail "$p is not stripped"
      readelf -d "$root/usr/bin/$p" | grep -q 'BIND_NOW' || fail "$p is not linked with -z now"
      # The version the package carries is the one the programs print; no display is needed.
      expect_eq "$p --version" "$p $version" "$(env -u DISPLAY "$root/usr/bin/$p" --version)"
    done
    # The documents: the machine-readable copyright, the changelog of this version.
    head -1 "$root/usr/share/doc/quillmoor/copyright" |
      grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
      fail "the copyright is not in the machine-readable format"
    zcat "$root/usr/share/doc/quillmoor/changelog.gz" >"$work/changelog"
    expect_eq "the changelog's version" "$version" "$(dpkg-parsechangelog -l "$work/changelog" -S Version)"
    expect_eq "the changelog's package" quillmoor "$(dpkg-parsechangelog -l "$work/changelog" -S Source)"
    # The manual pages: clean for man, of this version, and found by the names people and
    # XScreenSaver's Documentation button ("man <program>") ask for.
    check_man_pages "$root"/usr/share/man/man*/*.gz
    for name in Quillmoor quillmoor quillmoor-makedefault quillmoor-maillist; do
      found=$(MANPATH=$root/usr/share/man man -w "$name" 2>/dev/null)
      [[ $found == "$root/usr/share/man/"* ]] || fail "man $name finds [$found]"
    done
    finish
    ;;

  lintian)
    need "$deb"
    # No error and no warning. (The informational tags are listed in the output.)
    lintian --info --display-info --fail-on error,warning "$deb" 2>&1 | grep -v '^running with root privileges'
    [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian found errors or warnings"
    finish
    ;;

  install)
    need "$deb"
    # A throwaway root with this machine's package database (the status and the file lists),
    # so dependencies and file conflicts are judged as here; no triggers (they would run other
    # packages' scripts inside the root).
    root=$work/root
    admin=$root/var/lib/dpkg
    mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
    cp /var/lib/dpkg/status "$admin/status"
    cp /var/lib/dpkg/info/*.list "$admin/info/"
    touch "$admin/available"
    dpkg --root="$root" --install "$deb" >"$work/install.log" 2>&1 ||
      { cat "$work/install.log" >&2; fail "dpkg --install failed"; finish; }
    expect_eq status "install ok installed" "$(dpkg-query --admindir="$admin" -W -f '${Status}' quillmoor)"
    # Every path of the package is in place, of its kind, and dpkg knows it as the package's.
    while read -r kind path _arrow target; do
      p=$root/${path#./}
      case $kind in
        d) [ -d "$p" ] || fail "no folder $path" ;;
        f) [ -f "$p" ] && [ ! -L "$p" ] || fail "no file $path" ;;
        l) expect_eq "the link $path" "$target" "$(readlink "$p")" ;;
      esac
    done < <(expected_deb_paths)
    dpkg-query --admindir="$admin" -L quillmoor | sort >"$work/listed"
    expected_deb_paths | awk '{ p = substr($2, 2); sub("/$", "", p); print (p == "" ? "/." : p) }' |
      sort >"$work/expected"
    diff -u "$work/expected" "$work/listed" >&2 || fail "dpkg lists other files (- expected, + listed)"
    # The installed programs run.
    expect_eq "Quillmoor --version" "Quillmoor $version" \
      "$(env -u DISPLAY "$root/usr/libexec/xscreensaver/Quillmoor" --version)"

    dpkg --root="$root" --purge quillmoor >"$work/remove.log" 2>&1 ||
      { cat "$work/remove.log" >&2; fail "dpkg --purge failed"; }
    dpkg-query --admindir="$admin" -W quillmoor >/dev/null 2>&1 && fail "dpkg still knows quillmoor"
    # Nothing of it is left: no file, no link, and no folder but those other packages own.
    left=$(find "$root" -path "$root/var/lib/dpkg" -prune -o ! -type d -print)
    [ -z "$left" ] || fail "left after removal: $left"
    for dir in usr/share/doc/quillmoor usr/libexec/xscreensaver usr/share/xscreensaver/config; do
      if [ -d "$root/$dir" ] && ! dpkg -S "/$dir" >/dev/null 2>&1; then
        fail "the folder /$dir, which no other package owns, was left"
      fi
    done
    finish
    ;;

  zips)
    windows=${4:?the windows build} windows32=${5:?the windows32 build}
    for kind in win64 win32; do
      zip=$packages/Quillmoor-$version-$kind.zip
      need "$zip"
      build=$windows
      machine=8664  # IMAGE_FILE_MACHINE_AMD64
      if [ $kind == win32 ]; then build=$windows32; machine=014c; fi  # IMAGE_FILE_MACHINE_I386
      expect_eq "$kind: its files" "Quillmoor.scr README.txt maillist.exe makedefault.exe" \
        "$(unzip -Z1 "$zip" | LC_ALL=C sort | xargs)"
      unzip -q "$zip" -d "$work/$kind"
      for f in saver/Quillmoor.scr makedefault/makedefault.exe maillist/maillist.exe; do
        program=$work/$kind/$(basename "$f")
        cmp -s "$program" "$build/$f" || fail "$kind: $(basename "$f") is not the one of $build"
        # The PE header's processor, at the offset e_lfanew names, after "PE\0\0".
        offset=$(od -An -tu4 -j60 -N4 "$program" | tr -d ' ')
        expect_eq "$kind: $(basename "$f")'s processor" "$machine" \
          "$(od -An -tx1 -j$((offset + 4)) -N2 "$program" | awk '{ print $2 $1 }')"
        # Its icon: every size, so that Explorer never scales one up.
        wrestool -x -t 14 "$program" >"$work/icon.ico" 2>/dev/null
        expect_eq "$kind: $(basename "$f")'s icon sizes" "16 24 32 48 256" \
          "$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | xargs)"
      done
      readme=$work/$kind/README.txt
      head -1 "$readme" | grep -q "^Quillmoor $version for Windows 10 and 11"$'\r$' ||
        fail "$kind: README.txt does not begin with the version"
      [ "$(grep -c $'\r$' "$readme")" == "$(wc -l <"$readme")" ] ||
        fail "$kind: README.txt has lines without Windows' line end"
      for text in "right-click" "Install" "Personalisation > Lock screen > Screen saver settings" \
        "SmartScreen" "C:\\Windows\\System32" "C:\\Windows\\SysWOW64"; do
        grep -qiF "$text" "$readme" || fail "$kind: README.txt does not mention $text"
      done
    done
    finish
    ;;

  installer)
    windows=${4:?the windows build} windows32=${5:?the windows32 build} kind=${6:?win64 or win32}
    setup=$packages/Quillmoor-$version-setup.exe
    need "$setup"
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEPREFIX=$work/prefix
    build=$windows
    if [ "$kind" == win32 ]; then
      # A prefix of 32-bit Windows.
      export WINEARCH=win32
      build=$windows32
    fi
    "$here/../windows/wine_session.sh" start "$WINEPREFIX" >/dev/null || { fail "no Wine prefix"; finish; }
    cleanups+=('"$here/../windows/wine_session.sh" stop "$WINEPREFIX" >/dev/null')
    export DISPLAY=:$(tr -d '\n' <"$WINEPREFIX.display")
    wine_reg() {
      # 64-bit Windows: the machine's own registry view, as the installer writes it.
      if [ "$kind" == win64 ]; then timeout 60 wine reg "$@" /reg:64; else timeout 60 wine reg "$@"; fi
    }
    drive=$WINEPREFIX/drive_c
    key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmoor'
    settings='HKCU\Software\Talvence\Quillmoor - KQ'
    installed=("$drive/windows/system32/Quillmoor.scr" "$drive/Program Files/Quillmoor/makedefault.exe"
      "$drive/Program Files/Quillmoor/maillist.exe" "$drive/Program Files/Quillmoor/uninstall.exe"
      "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Quillmoor/Quillmoor Settings.lnk"
      "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Quillmoor/Sign Onto the Mailing List.lnk")
    # The user's settings, as the settings dialog would have left them.
    timeout 60 wine reg add "$settings" /v WaitBetweenFrames /t REG_DWORD /d 7 /f >/dev/null 2>&1

    timeout 120 wine "$setup" /S </dev/null >"$work/setup.log" 2>&1
    expect_eq "the installer's exit code" 0 "$?"
    for f in "${installed[@]}"; do [ -f "$f" ] || fail "not installed: ${f#$drive/}"; done
    # The programs that fit the machine, the screensaver in the real system folder.
    cmp -s "$drive/windows/system32/Quillmoor.scr" "$build/saver/Quillmoor.scr" ||
      fail "system32/Quillmoor.scr is not the $kind one"
    cmp -s "$drive/Program Files/Quillmoor/makedefault.exe" "$build/makedefault/makedefault.exe" ||
      fail "makedefault.exe is not the $kind one"
    cmp -s "$drive/Program Files/Quillmoor/maillist.exe" "$build/maillist/maillist.exe" ||
      fail "maillist.exe is not the $kind one"
    [ "$kind" == win64 ] && [ -e "$drive/windows/syswow64/Quillmoor.scr" ] &&
      fail "the screensaver went to SysWOW64"
    # Apps and Features.
    wine_reg query "$key" >"$work/key" 2>&1 || fail "no uninstall key: $(cat "$work/key")"
    value() { sed -n "s/^ *$1 *REG_[A-Z_]* *\(.*\)$/\1/p" "$work/key" | tr -d '\r'; }
    expect_eq DisplayName Quillmoor "$(value DisplayName)"
    expect_eq DisplayVersion "$version" "$(value DisplayVersion)"
    expect_eq Publisher Talvence "$(value Publisher)"
    expect_eq UninstallString '"C:\Program Files\Quillmoor\uninstall.exe"' "$(value UninstallString)"
    expect_eq QuietUninstallString '"C:\Program Files\Quillmoor\uninstall.exe" /S' "$(value QuietUninstallString)"
    expect_eq DisplayIcon 'C:\windows\System32\Quillmoor.scr,0' "$(value DisplayIcon)"
    expect_eq NoModify 0x1 "$(value NoModify)"
    expect_eq NoRepair 0x1 "$(value NoRepair)"
    size=$(($(value EstimatedSize)))
    [ "$size" -gt 4000 ] && [ "$size" -lt 20000 ] || fail "EstimatedSize $size KB"
    # "Make Quillmoor my screensaver": makedefault wrote the installed screensaver's short path.
    saver=$(sed -n 's/^SCRNSAVE\.EXE=//p' "$drive/windows/system.ini" | tr -d '\r')
    [[ ${saver,,} == 'c:\windows\system32\'*.scr ]] || fail "SCRNSAVE.EXE is [$saver]"

    uninstaller="C:\\Program Files\\Quillmoor\\uninstall.exe"
    timeout 60 wine "$uninstaller" /S </dev/null >"$work/uninstall.log" 2>&1
    expect_eq "the uninstaller's exit code" 0 "$?"
    # The uninstaller runs on from a copy of itself in the temporary folder: wait, within a
    # bound, until it has removed everything.
    gone() {
      for f in "${installed[@]}"; do [ ! -e "$f" ] || return 1; done
      ! wine_reg query "$key" >/dev/null 2>&1
    }
    for _ in $(seq 60); do
      gone && break
      sleep 1
    done
    for f in "${installed[@]}"; do [ ! -e "$f" ] || fail "left after uninstalling: ${f#$drive/}"; done
    for d in "$drive/Program Files/Quillmoor" "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Quillmoor"; do
      [ ! -e "$d" ] || fail "left after uninstalling: ${d#$drive/}"
    done
    wine_reg query "$key" >/dev/null 2>&1 && fail "the uninstall key is left"
    left=$(find "$drive" -path "$drive/users/*/Temp" -prune -o \( -iname Quillmoor.scr -o \
      -iname makedefault.exe -o -iname maillist.exe \) -print)
    [ -z "$left" ] || fail "left after uninstalling: $left"
    # The user's settings are the user's.
    timeout 60 wine reg query "$settings" /v WaitBetweenFrames 2>&1 | grep -q 'REG_DWORD *0x7' ||
      fail "the user's settings key is gone"
    finish
    ;;

  *)
    echo "usage: $0 deb|lintian|install|zips|installer|man ..." >&2
    exit 2
    ;;
esac
