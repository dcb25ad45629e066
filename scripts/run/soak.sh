# soak.sh -- the end-to-end tests round after round, idle and beside stress-ng (sourced by run)
# shellcheck shell=bash

# Every e2e-labelled test (Wine and browser ones included), ROUNDS times in a row, by
# turns on an idle machine and beside stress-ng keeping every core busy: a test that
# passes only on a fast machine, or only on a slow one, shows here.
cmd_soak() {
  at_most_a_number soak ROUNDS "$@"
  local rounds=${1:-10} passed=0 round kind stress=""
  need_packages "${SOAK_PACKAGES[@]}" "${MAME_PACKAGES[@]}"
  build_windows
  prepare_windows
  prepare_browser
  build_native
  say "soak: the e2e tests, $rounds rounds, by turns idle and beside stress-ng --cpu $JOBS"
  trap 'if [ -n "${stress:-}" ]; then kill "$stress" 2>/dev/null || true; fi; stop_wine' EXIT
  for round in $(seq 1 "$rounds"); do
    local log="build/soak-$round.log" start=$SECONDS
    if [ $((round % 2)) -eq 1 ]; then
      kind="idle"
    else
      kind="busy (stress-ng --cpu $JOBS)"
      stress-ng --cpu "$JOBS" --quiet </dev/null &
      stress=$!
    fi
    if ctest --test-dir build --output-on-failure -j "$JOBS" -L e2e </dev/null >"$log" 2>&1; then
      passed=$((passed + 1))
      echo "round $round, $kind: passed ($((SECONDS - start)) s)"
    else
      echo "round $round, $kind: FAILED ($((SECONDS - start)) s), see $log:"
      grep -E '^\s*[0-9]+ - |Failed|\*\*\*' "$log" | sed 's/^/  /' | head -n 20
    fi
    if [ -n "$stress" ]; then
      kill "$stress" 2>/dev/null || true
      wait "$stress" 2>/dev/null || true
      stress=""
    fi
  done
  echo "soak: $passed of $rounds rounds passed (odd rounds idle, even rounds busy)"
  [ "$passed" -eq "$rounds" ]
}
