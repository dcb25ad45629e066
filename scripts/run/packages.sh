# packages.sh -- the Debian packages each command needs, and their installation (sourced by run)
# shellcheck shell=bash
# shellcheck disable=SC2034  # the lists are read by the other files

# Debian packages: what every build needs, and what each kind of test adds.
# help2man makes the manual pages of the programs with --help.
BUILD_PACKAGES=(cmake ninja-build ccache g++ libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libcpp-httplib-dev help2man python3-dev pybind11-dev python3-numpy python3-pytest)
VIEW_PACKAGES=(pkg-config libcairo2-dev libfontconfig-dev zlib1g-dev)
# The arena: Boost.Math for compare's paired test; Open MPI for runs over many machines
# (the build finds it; its tests run the arena under mpirun).
ARENA_PACKAGES=(libboost-math-dev libopenmpi-dev openmpi-bin)
BROWSER_PACKAGES=(chromium)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# groff-base: the player's manual page as a text file for the ZIP.
WINDOWS_PACKAGES=(g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 wine64 googletest groff-base)
# Wine's 32-bit loader for the 32-bit player, an i386 package (need_i386 adds the architecture).
WINE32_PACKAGES=(wine32)
# QEMU's user-mode emulator, for 32-bit programs where the kernel has no 32-bit mode.
QEMU_PACKAGES=(qemu-user-static)
SOAK_PACKAGES=(stress-ng)
# cpack's Debian package: dpkg-shlibdeps finds the libraries the programs need; lintian
# checks the package (the ctest test lintian).
PACKAGE_PACKAGES=(dpkg-dev file lintian)
# The arcade machine in MAME (asteroids-mame); cc65 assembles its test program at configure time.
MAME_PACKAGES=(mame lua-socket cc65)

# Installs the named Debian packages that are not installed yet.
need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "run: missing Debian packages: ${missing[*]} (install them, or run as root)" >&2
    exit 1
  fi
  say "installing ${missing[*]}"
  if [ -z "${RUN_APT_UPDATED:-}" ]; then
    apt-get update -qq </dev/null
    RUN_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null >/dev/null
}

# Lets dpkg install i386 packages (wine32): adds the architecture once, and has the next
# need_packages read the package lists again, now with i386 in them.
need_i386() {
  dpkg --print-foreign-architectures | grep -qx i386 && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "run: the i386 architecture is needed for wine32 (dpkg --add-architecture i386, or run as root)" >&2
    exit 1
  fi
  say "adding the i386 architecture (for wine32)"
  dpkg --add-architecture i386
  RUN_APT_UPDATED=
}
