# builds.sh -- configuring and building CMakePresets.json's builds (sourced by run)
# shellcheck shell=bash

# build PRESET [TARGET...]: configures and builds one of CMakePresets.json's builds, whole
# or only the named targets.
build() {
  local preset=$1; shift
  cmake --preset "$preset" >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build --preset "$preset" -j "$JOBS" --target "$@"
  else
    cmake --build --preset "$preset" -j "$JOBS"
  fi
}

# build_native [TARGET...]: the native build, whole or only the named targets.
build_native() {
  need_packages "${BUILD_PACKAGES[@]}" "${VIEW_PACKAGES[@]}" "${ARENA_PACKAGES[@]}"
  build native "$@"
}

# The sanitizer build: the tests and the fuzz targets with clang, under AddressSanitizer
# and UndefinedBehaviorSanitizer.
build_sanitizers() {
  say "the build under AddressSanitizer and UndefinedBehaviorSanitizer (clang, fuzz targets too)"
  need_packages "${BUILD_PACKAGES[@]}" "${VIEW_PACKAGES[@]}" "${ARENA_PACKAGES[@]}" \
    "${MAME_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
  build asan
}

# The build of preset odr: GCC with link-time optimisation and -Werror=odr, so that two
# files defining one name differently fail the link (the one-definition rule).
cmd_odr() {
  say "the build with link-time optimisation, one-definition-rule violations as errors (GCC, preset odr)"
  need_packages "${BUILD_PACKAGES[@]}" "${VIEW_PACKAGES[@]}" "${ARENA_PACKAGES[@]}"
  build odr
}
