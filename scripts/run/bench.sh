# bench.sh -- the native build's measuring programs: the benchmarks and the arena (sourced by run)
# shellcheck shell=bash

# The whole native build, then every benchmark five times; arguments go to Google Benchmark.
cmd_bench() {
  build_native
  say "benchmarks (Google Benchmark); the table at the end gives each figure against the floor"
  build/bench/player_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
}

# The whole native build, then the arena with the arguments (asteroids-arena --help).
cmd_arena() {
  build_native
  build/tools/arena/asteroids-arena "$@"
}
