#!/usr/bin/python3
"""python_bench.py -- frames a second of VectorEnv from Python beside the model's own, in one run.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--frames N]

The model alone: games from seeds 1.. stepped and drawn with random actions in C++.
VectorEnv: the same games, as many frames, random actions, each observation kind; its
figure counts every frame played, the Python loop's own cost included.  Each is measured
with 64 and 256 games, on one thread and on two, each round from fresh games, and each
ratio is VectorEnv's figure over the model's with the same games and threads.  The best
of three rounds is kept, so that a moment of a busy machine counts less.
"""
import argparse
import time

import numpy as np

import asteroids
from asteroids import _asteroids

GOALS = {"frame": 0.75, "objects": 0.50, "pixels": 0.20}


def best_of(rounds, measure):
    return max(measure() for _ in range(rounds))


def model_fps(games, frames, threads):
    def measure():
        start = time.perf_counter()
        played = _asteroids.play_model(games, frames, threads)
        return played / (time.perf_counter() - start)
    return measure


def vector_fps(num_envs, obs_type, threads, frames):
    steps = max(1, frames // num_envs)

    def measure():
        env = asteroids.VectorEnv(num_envs, obs_type=obs_type, num_threads=threads)
        actions = np.random.default_rng(1).integers(0, env.single_action_space.n, (64, num_envs))
        env.reset(seed=1)
        start = time.perf_counter()
        for k in range(steps):
            env.step(actions[k % 64])
        return steps * num_envs / (time.perf_counter() - start)
    return measure


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--frames", type=int, default=400000, help="frames a measurement (default 400000)")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    print(f"{'what':<28}{'threads':>8}{'frames/s':>14}{'ratio':>8}{'goal':>7}")
    for threads in (1, 2):
        for num_envs in (64, 256):
            model = best_of(args.rounds, model_fps(num_envs, args.frames // num_envs, threads))
            print(f"{f'model ({num_envs} games)':<28}{threads:>8}{model:>14,.0f}")
            for obs_type in ("frame", "objects", "pixels"):
                fps = best_of(args.rounds, vector_fps(num_envs, obs_type, threads, args.frames))
                ratio = fps / model
                mark = "" if ratio >= GOALS[obs_type] else "  below"
                print(f"{f'VectorEnv({num_envs}) {obs_type}':<28}{threads:>8}{fps:>14,.0f}{ratio:>8.0%}"
                      f"{GOALS[obs_type]:>7.0%}{mark}")


if __name__ == "__main__":
    main()
