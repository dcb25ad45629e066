# package.sh -- the Debian package and the ZIP of the Windows players (sourced by run)
# shellcheck shell=bash

# The programs as packages, in build/packages: the Linux build's programs and documents
# as a Debian package, and both Windows builds of the player in one ZIP (32-bit/, 64-bit/)
# with a text on how to start them.
cmd_package() {
  local out="$ROOT/build/packages"
  need_packages "${PACKAGE_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
  # The target programs: every installed program with its manual page.
  build_native programs
  build win32 programs
  build win64 programs
  rm -rf "$out"
  say "the Debian package"
  cpack --config build/CPackConfig.cmake -B "$out" >/dev/null
  say "the Windows players"
  cpack --config build-win64/CPackConfig.cmake -B "$out" \
    -D "CPACK_INSTALL_CMAKE_PROJECTS=$ROOT/build-win32;asteroids-player;ALL;/;$ROOT/build-win64;asteroids-player;ALL;/" >/dev/null
  rm -rf "$out/_CPack_Packages"
  ls -l "$out"
}
