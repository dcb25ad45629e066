# windows.sh -- the Windows builds, Wine and its kept prefix, QEMU for 32-bit programs (sourced by run)
# shellcheck shell=bash

# Ends the Wine server of this run's prefix and removes the prefix.
stop_wine() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  "$WINE_SERVER" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}

# Whether this machine runs 32-bit x86 programs (some virtual machines' kernels have no
# 32-bit mode): a program of three instructions, assembled and linked by binutils, is tried.
runs_32bit() {
  local dir rc=0
  dir=$(mktemp -d /tmp/asteroids-i386.XXXXXX)
  # shellcheck disable=SC2016  # $1 and $0x80 are the assembler's, not the shell's
  printf '.globl _start\n_start: movl $1, %%eax\n xorl %%ebx, %%ebx\n int $0x80\n' >"$dir/exit.s"
  { as --32 -o "$dir/exit.o" "$dir/exit.s" && ld -m elf_i386 -o "$dir/exit" "$dir/exit.o" &&
    "$dir/exit"; } 2>/dev/null || rc=1
  rm -rf "$dir"
  return "$rc"
}

# Where the kernel has no 32-bit mode (a PVM guest's, say), QEMU's user-mode emulator runs
# 32-bit x86 programs instead: registered with the kernel's binfmt_misc for i386 ELF files,
# the F flag having the kernel open the emulator once, so it serves every later exec.  It
# stays registered, as Debian's own qemu-user registrations do; an existing one is kept.
emulate_32bit() {
  local misc=/proc/sys/fs/binfmt_misc
  [ "$(id -u)" = 0 ] || return 1
  need_packages "${QEMU_PACKAGES[@]}"
  [ -e "$misc/register" ] || mount -t binfmt_misc binfmt_misc "$misc" 2>/dev/null || return 1
  if [ ! -e "$misc/qemu-i386" ]; then
    say "registering QEMU with the kernel for 32-bit x86 programs (binfmt_misc qemu-i386; it stays registered until the machine restarts, or: echo -1 >$misc/qemu-i386)"
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
      >"$misc/register" 2>/dev/null || true
  fi
  runs_32bit
}

# The Windows builds, 32-bit (the designed target) and 64-bit.
build_windows() {
  say "Windows builds (mingw-w64): i686 and x86_64"
  need_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
  build win32
  build win64
}

# install_wine: Wine and MinGW, and where the machine or QEMU runs 32-bit programs the
# i386 architecture and wine32 too.  Leaves WINE64, WINE_SERVER and, where 32-bit programs
# run, WINE32 set, and QEMU_RESERVED_VA exported.
install_wine() {
  need_packages "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
  WINE64=$(grep -m1 '/lib/wine/wine64$' < <(dpkg -L wine64))
  WINE_SERVER=$(grep -m1 '/lib/wine/wineserver64$' < <(dpkg -L wine64))
  # Where QEMU runs them (now, or registered by an earlier run), 32-bit programs get the
  # 3 GiB address space a 32-bit kernel gives them: in QEMU's default of 4 GiB, Wine's loader
  # finds its fixed places taken ("failed to map the shared user data").  Only QEMU reads it.
  export QEMU_RESERVED_VA=0xc0000000
  WINE32=
  if runs_32bit || { say "this kernel runs no 32-bit programs: they run in QEMU's user-mode emulator" &&
                      emulate_32bit; }; then
    need_i386
    need_packages "${WINE32_PACKAGES[@]}"
    WINE32=$(grep -m1 '/lib/wine/wine$' < <(dpkg -L wine32))
  fi
}

# wine_prefix_template: the folder of the Wine prefix kept in ~/.cache/asteroids-player for
# the installed Wine packages, made when missing (after install_wine).  Wine takes a minute
# or more to set up a prefix (longer where QEMU runs its 32-bit half).
wine_prefix_template() {
  local cache=${XDG_CACHE_HOME:-$HOME/.cache}/asteroids-player template fresh
  template="$cache/wine-prefix-$(dpkg-query -W -f='${Package} ${Version} ${Architecture}\n' \
    wine64 wine32 2>/dev/null | md5sum | cut -c1-12)"
  if [ ! -f "$template/system.reg" ]; then
    say "a Wine prefix for these Wine packages, kept in $template (once)" >&2
    mkdir -p "$cache"
    fresh=$(mktemp -d "$cache/wine-prefix.XXXXXX")
    WINEPREFIX=$fresh WINEDEBUG=-all "$WINE64" wineboot --init </dev/null >/dev/null 2>&1
    WINEPREFIX=$fresh "$WINE_SERVER" -w
    # Another checkout may have made it meanwhile: the first one stays.
    mv -T "$fresh" "$template" 2>/dev/null || rm -rf "$fresh"
  fi
  echo "$template"
}

# The Windows programs under Wine: the 32-bit build and the 64-bit build, each run under
# Wine's loader of its width, in one prefix, a throw-away copy of the kept one (what the
# tests leave in it goes with it); where neither the machine nor QEMU can run 32-bit
# programs the 32-bit build is compiled and linked only.  Leaves WINE64, WINE_SERVER,
# WINEPREFIX (removed on exit), ASTEROIDS_WINDOWS_PLAYER and, for the 32-bit build, WINE32
# and ASTEROIDS_WINDOWS_PLAYER32 set for the wine-labelled tests.
prepare_windows() {
  local template
  install_wine
  ASTEROIDS_WINDOWS_PLAYER="$ROOT/build-win64/tools/player/asteroids-player-fastclock.exe"
  export WINE64 WINEDEBUG=-all ASTEROIDS_WINDOWS_PLAYER
  if [ -n "$WINE32" ]; then
    ASTEROIDS_WINDOWS_PLAYER32="$ROOT/build-win32/tools/player/asteroids-player-fastclock.exe"
    export WINE32 ASTEROIDS_WINDOWS_PLAYER32
  else
    echo "run: this machine does not run 32-bit programs: the i686 player is built and linked, not run"
  fi
  template=$(wine_prefix_template)
  trap stop_wine EXIT
  WINEPREFIX=$(mktemp -d /tmp/asteroids-wine.XXXXXX)
  cp -a "$template/." "$WINEPREFIX/"
  export WINEPREFIX
}

# The 64-bit build's unit tests and the Windows players themselves under Wine, in one prefix.
test_windows_units() {
  say "the x86_64 Windows build's unit tests under Wine"
  prepare_windows
  # One at a time: the C library's tmpfile() names its files alike in every process, and
  # the test programs share the prefix's folders.
  run_tests win64
  "$WINE_SERVER" -k 2>/dev/null || true
}
test_windows_players() {
  say "the Windows players (x86_64 and i686) under Wine"
  run_tests wine -j "$JOBS"
}
