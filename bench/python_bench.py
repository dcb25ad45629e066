#!/usr/bin/python3
"""python_bench.py -- frames a second of VectorEnv from Python beside the model's own, in one run.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--frames N] [--rounds R]

For 64 and 256 games, on one thread and on two, it measures:

- "model, same frames": the very frames VectorEnv plays below (games from seeds 1, 2, ...,
  the same table of random actions, a finished game restarted with its next seed), stepped
  and drawn in C++ with nothing observed.  Each ratio is over this figure: like with like.
- "model, own keys": each game from its seed under random keys of its own for as many
  frames, never restarted (the figure the issue quotes).  Shown for comparison only.
- VectorEnv with each observation kind: every frame played, the Python loop's own cost
  (the step call, the arrays) included.

A round measures all of these one after the other, within a few seconds; R rounds are run
(default 5).  Each figure printed is the best of its R (a moment when other work holds the
cores counts as little as it can), and each ratio the median over the rounds of the ratio
within a round, whose two sides met the machine in the same seconds: on a machine whose
load comes and goes, the best of one side can come from a quiet minute and the best of
the other from a busy one, the same round's two cannot.
"""
import argparse
import statistics
import time

import numpy as np

import asteroids
from asteroids import _asteroids

GOALS = {"frame": 0.75, "objects": 0.50, "pixels": 0.20}
KINDS = ("frame", "objects", "pixels")
ACTION_ROWS = 64     # the table of random actions the steps cycle through


def timed(run):
    start = time.perf_counter()
    played = run()
    return played / (time.perf_counter() - start)


def vector_fps(num_envs, obs_type, threads, actions, steps):
    env = asteroids.VectorEnv(num_envs, obs_type=obs_type, num_threads=threads, max_frames=asteroids.MAX_FRAMES)
    env.reset(seed=1)
    rows = len(actions)

    def run():
        for k in range(steps):
            env.step(actions[k % rows])
        return steps * num_envs
    return timed(run)


def measure(num_envs, threads, frames, rounds):
    """The best frames a second of each side over the rounds, and the median ratio of each
    to the model's same frames within a round."""
    steps = max(1, frames // num_envs)
    actions = np.random.default_rng(1).integers(0, len(asteroids.ACTIONS), (ACTION_ROWS, num_envs))
    best, ratios = {}, {}
    for _ in range(rounds):
        figures = {
            "same": timed(lambda: _asteroids.replay_model(actions, 1, steps, asteroids.MAX_FRAMES, threads)),
            "own": timed(lambda: _asteroids.play_model(num_envs, steps, threads)),
        }
        for kind in KINDS:
            figures[kind] = vector_fps(num_envs, kind, threads, actions, steps)
        for what, fps in figures.items():
            best[what] = max(best.get(what, 0.0), fps)
            ratios.setdefault(what, []).append(fps / figures["same"])
    return best, {what: statistics.median(r) for what, r in ratios.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--frames", type=int, default=400000, help="frames a measurement (default 400000)")
    parser.add_argument("--rounds", type=int, default=5, help="rounds; each figure is the best (default 5)")
    args = parser.parse_args()
    print(f"{args.rounds} rounds of {args.frames:,} frames a measurement: frames/s the best round's,"
          f" ratio the median of the rounds' own")
    print(f"{'what':<32}{'threads':>8}{'frames/s':>14}{'ratio':>8}{'goal':>7}")
    for threads in (1, 2):
        for num_envs in (64, 256):
            best, ratio_of = measure(num_envs, threads, args.frames, args.rounds)
            print(f"{f'model ({num_envs} games), same frames':<32}{threads:>8}{best['same']:>14,.0f}")
            print(f"{f'model ({num_envs} games), own keys':<32}{threads:>8}{best['own']:>14,.0f}"
                  f"{ratio_of['own']:>8.0%}")
            for kind in KINDS:
                ratio = ratio_of[kind]
                mark = "" if ratio >= GOALS[kind] else "  below"
                print(f"{f'VectorEnv({num_envs}) {kind}':<32}{threads:>8}{best[kind]:>14,.0f}{ratio:>8.0%}"
                      f"{GOALS[kind]:>7.0%}{mark}")


if __name__ == "__main__":
    main()
