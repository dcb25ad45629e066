#!/usr/bin/env bash
# arena_compare.sh -- the arena's real player, this tree against an older commit, in one run
#
#   bench/arena_compare.sh COMMIT [ROUNDS] [SEEDS]
#
# Builds COMMIT in a worktree of its own (build-compare/src, build-compare/build) and this
# tree in build/, then runs the two arenas one after the other, ROUNDS times (default 5),
# each `--seeds SEEDS --player real` (default 2), every run under flock on
# ${BENCH_LOCK:-/tmp/ast-bench.lock} so that benchmarks of one machine do not overlap.
# Prints each run's frames per second, the best of each side, and their ratio: on a
# machine shared with other work the best run is the one least disturbed.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
COMMIT=${1:?usage: bench/arena_compare.sh COMMIT [ROUNDS] [SEEDS]}
ROUNDS=${2:-5}
SEEDS=${3:-2}
LOCK=${BENCH_LOCK:-/tmp/ast-bench.lock}
OLD_SRC="$ROOT/build-compare/src"
OLD_BUILD="$ROOT/build-compare/build"

if [ ! -e "$OLD_SRC/.git" ]; then
  git worktree add --quiet --detach "$OLD_SRC" "$COMMIT"
else
  git -C "$OLD_SRC" checkout --detach -q "$COMMIT"
fi
for pair in "$OLD_SRC:$OLD_BUILD" "$ROOT:$ROOT/build"; do
  src=${pair%%:*}
  dir=${pair#*:}
  cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target asteroids-arena >/dev/null
done

# The arena's timing line, "N frames in S s: F frames per second", followed by " (jobs:
# N)" or " (MPI ranks: N)" since the arena shares its runs out; on standard error since
# then, on standard output before: both streams are read, only that line is taken.
framesPerSecond() {
  flock "$LOCK" "$1" --seeds "$SEEDS" --player real --quiet 2>&1 |
    sed -n 's/.*: \([0-9][0-9]*\) frames per second.*/\1/p' | tail -n 1
}

best_old=0
best_new=0
for round in $(seq 1 "$ROUNDS"); do
  old=$(framesPerSecond "$OLD_BUILD/tools/arena/asteroids-arena")
  new=$(framesPerSecond "$ROOT/build/tools/arena/asteroids-arena")
  printf 'round %d: %s %8d frames/s   this tree %8d frames/s\n' "$round" "$COMMIT" "$old" "$new"
  [ "$old" -gt "$best_old" ] && best_old=$old
  [ "$new" -gt "$best_new" ] && best_new=$new
done
printf 'best of %d: %s %d frames/s, this tree %d frames/s: %s times as fast\n' "$ROUNDS" "$COMMIT" \
  "$best_old" "$best_new" "$(awk -v a="$best_new" -v b="$best_old" 'BEGIN { printf "%.2f", a / b }')"
