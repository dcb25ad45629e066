# test.sh -- ./run test: every stage CI runs, installs beside the build, each stage timed (sourced by run)
# shellcheck shell=bash

# timed STAGE COMMAND...: runs the command and prints how long it took; the stages of a
# run are listed with their times at its end (stage_times).
STAGE_TIMES=()
timed() {
  local stage=$1 start=$SECONDS seconds
  shift
  "$@"
  seconds=$((SECONDS - start))
  printf -- '-- %s: %d s\n' "$stage" "$seconds"
  STAGE_TIMES+=("$(printf '%-34s %5d s' "$stage" "$seconds")")
}
stage_times() {
  say "time of each stage"
  printf '%s\n' "${STAGE_TIMES[@]}"
  printf '%-34s %5d s\n' "total" "$SECONDS"
}

# ctest labels: e2e marks every test that starts a program; wine and browser mark those
# that need the Windows build or Chromium.  The test presets (CMakePresets.json) carry
# the filters: native (neither wine nor browser), browser, wine, asan, win64.
# run_tests PRESET [ctest options...]
run_tests() {
  local preset=$1; shift
  ctest --preset "$preset" "$@" </dev/null
}

# Debian's Chromium and the npm packages (playwright-core) for the browser tests.
prepare_browser() {
  need_packages "${BROWSER_PACKAGES[@]}"
  [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund </dev/null
}

# The viewer's page and the server's live page in Debian's Chromium, headless, driven by
# Playwright (npm playwright-core).
test_browser() {
  say "the viewer page and the live page in headless Chromium"
  prepare_browser
  run_tests browser
}

test_sanitizers() {
  say "unit and end-to-end tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  run_tests asan -j "$JOBS"
}

# The packages the native build needs (its configure finds cc65 for the MAME test program
# and lintian for the package's test) are installed first; the rest (Chromium, clang,
# MinGW, Wine with its 32-bit half, MAME) beside the native build, which waits on the
# processors while they wait on the network and the disk; then, still beside it, the kept
# Wine prefix is made when missing (a minute of one processor).  The npm packages for the
# browser tests are fetched beside it too.  Nothing runs beside a test.
install_for_build() {
  need_packages "${BUILD_PACKAGES[@]}" "${VIEW_PACKAGES[@]}" "${ARENA_PACKAGES[@]}" cc65 "${PACKAGE_PACKAGES[@]}"
}
install_for_tests() {
  need_packages "${MAME_PACKAGES[@]}" "${BROWSER_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
  install_wine
  wine_prefix_template >/dev/null
}

# beside LOG COMMAND...: starts the command in the background, its output in LOG; the
# process is added to BESIDE, which finish_beside waits for.
BESIDE=()
beside() {
  local log=$1; shift
  echo "beside the build: $* (its output in $log)"
  "$@" </dev/null >"$log" 2>&1 &
  BESIDE+=("$!:$log")
}
finish_beside() {
  local entry
  for entry in "${BESIDE[@]}"; do
    if ! wait "${entry%%:*}"; then
      cat "${entry#*:}" >&2
      echo "run: what ran beside the build failed (its output is above)" >&2
      exit 1
    fi
  done
  BESIDE=()
}

build_native_beside_installs() {
  say "the native build (build)"
  mkdir -p build
  beside build/install-for-tests.log install_for_tests
  [ -d node_modules/playwright-core ] || beside build/npm-ci.log npm ci --no-audit --no-fund
  build_native
  finish_beside
}

test_native() {
  say "unit and end-to-end tests"
  run_tests native -j "$JOBS"
}

cmd_test() {
  no_arguments test "$@"
  timed "install (packages for the build)" install_for_build
  timed "build native (installs beside it)" build_native_beside_installs
  timed "test native" test_native
  timed "test browser" test_browser
  timed "build asan" build_sanitizers
  timed "test asan" test_sanitizers
  timed "build win32 and win64" build_windows
  timed "test win64 units (Wine)" test_windows_units
  timed "test Windows players (Wine)" test_windows_players
  timed "fuzz (15 s each)" test_fuzz 15
  stage_times
  say "all tests passed"
}
