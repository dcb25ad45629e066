# fuzz.sh -- the libFuzzer targets: their build and their runs (sourced by run)
# shellcheck shell=bash

# The libFuzzer targets (tests/fuzz) and the largest input each is given: frames through
# the player, datagrams at the server, recordings and player traces read by the viewer.
# They are built in the sanitizer build (build-asan, clang), beside the tests.
FUZZ_TARGETS="frame_fuzz:4104 ace_fuzz:8208 request_fuzz:512 recording_fuzz:4200 trace_fuzz:16384"
FUZZ_DIR=build-asan

# fuzz_target TARGET MAX_LEN SECONDS: one libFuzzer target for SECONDS, from a copy of its
# seed corpus (tests/fuzz/corpus/TARGET) so that what it learns stays out of the
# repository; its output in build-asan/TARGET.log, a finding in build-asan/findings/.  An
# input that runs for 30 s counts as a hang: a busy machine can hold a process back for
# seconds, none of these takes a second.
fuzz_target() {
  local target=$1 max_len=$2 seconds=$3
  cp -r "tests/fuzz/corpus/$target" "$FUZZ_DIR/corpus/$target"
  if ! "$FUZZ_DIR/tests/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=30 \
      -artifact_prefix="$FUZZ_DIR/findings/$target-" -print_final_stats=1 "$FUZZ_DIR/corpus/$target" \
      </dev/null >"$FUZZ_DIR/$target.log" 2>&1; then
    tail -n 60 "$FUZZ_DIR/$target.log" >&2
    echo "run: $target found a fault; the input is in $FUZZ_DIR/findings/" >&2
    return 1
  fi
  printf '%-16s %s runs\n' "$target" \
    "$(sed -n 's/^stat::number_of_executed_units: *//p' "$FUZZ_DIR/$target.log")"
}

build_fuzz() {
  local targets=() entry
  for entry in $FUZZ_TARGETS; do targets+=("${entry%%:*}"); done
  say "the fuzz targets (the sanitizer build, clang)"
  need_packages "${BUILD_PACKAGES[@]}" "${VIEW_PACKAGES[@]}" "${ARENA_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
  build asan "${targets[@]}"
}

# test_fuzz SECONDS: every fuzz target for SECONDS, as many at once as there are
# processors (each target one process on a processor of its own for the whole time).
test_fuzz() {
  local seconds=$1 entry target running=0 failed=0
  say "fuzzing every reader of outside input, ${seconds} s each, $JOBS at a time"
  rm -rf "$FUZZ_DIR/corpus" "$FUZZ_DIR/findings"
  mkdir -p "$FUZZ_DIR/corpus" "$FUZZ_DIR/findings"
  for entry in $FUZZ_TARGETS; do
    if [ "$running" -ge "$JOBS" ]; then
      wait -n || failed=1
      running=$((running - 1))
    fi
    target=${entry%%:*}
    fuzz_target "$target" "${entry#*:}" "$seconds" &
    running=$((running + 1))
  done
  while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
  done
  [ "$failed" -eq 0 ] || exit 1
}

cmd_fuzz() {
  at_most_a_number fuzz SECONDS "$@"
  build_fuzz
  test_fuzz "${1:-600}"
}
