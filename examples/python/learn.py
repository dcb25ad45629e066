#!/usr/bin/python3
"""learn.py -- a policy learnt on asteroids.VectorEnv with numpy alone, then served to the arena.

    PYTHONPATH=build/python /usr/bin/python3 examples/python/learn.py train --out policy.json
    asteroids-arena --seeds 200 --distinct -p spin -p real \\
        --program learnt="PYTHONPATH=build/python /usr/bin/python3 examples/python/learn.py play {host} {port} --policy policy.json" \\
        --json learnt.json
    asteroids-arena compare learnt.json --players spin learnt

The policy reads the objects table (the ship's place and facing, the asteroids nearest
first, the saucer): it turns towards its target, led by the target's distance, fires every
other frame when the target is within its window, thrusts away from a rock that comes too
near and jumps to hyperspace when one is nearer still.  Its seven numbers are learnt by the
cross-entropy method: each generation plays a population of candidates, four games each,
on one VectorEnv (all candidates at once, in C++ on two threads), and the best quarter
shapes the next generation.  It trains on games that the arena's first 200 distinct games
(--seeds 200 --distinct) never play, so the verdict is on games it never saw.
"""
import argparse
import json
import math
import sys
import time

import numpy as np

import asteroids

# The actions used (asteroids.ACTIONS numbers).
NOOP, FIRE, THRUST, RIGHT, LEFT, RIGHT_FIRE, LEFT_FIRE, HYPERSPACE = 0, 1, 2, 3, 4, 6, 7, 12
# The parameters, their starting mean and spread: the dead band of the turn (radians), the
# fire window (radians), the lead (radians per 100 units of distance), the distance (units)
# under which it thrusts away, under which it jumps, the weight of the saucer against the
# nearest rock, and how far (units) a rock may be to be a target at all.
NAMES = ["dead_band", "fire_window", "lead", "thrust_under", "jump_under", "saucer_weight", "reach"]
MEAN = np.array([0.08, 0.3, 0.0, 60.0, 25.0, 1.0, 500.0])
SPREAD = np.array([0.05, 0.2, 0.1, 40.0, 15.0, 0.5, 200.0])
LOW = np.array([0.0, 0.02, -0.5, 0.0, 0.0, 0.0, 50.0])
HIGH = np.array([0.5, 1.5, 0.5, 200.0, 100.0, 3.0, 1000.0])


def first_distinct_seeds(count):
    """The arena's --seeds COUNT --distinct: the smallest seed of each of the first games."""
    seen, seeds, seed = set(), [], 1
    while len(seeds) < count:
        game = asteroids.game_of(seed)
        if game not in seen:
            seen.add(game)
            seeds.append(seed)
        seed += 1
    return seeds


def training_seeds(count, held_out):
    """count seeds from 1,000,000 on whose games are none of held_out's."""
    banned = {asteroids.game_of(s) for s in held_out}
    seeds, seed = [], 1_000_000
    while len(seeds) < count:
        if asteroids.game_of(seed) not in banned:
            banned.add(asteroids.game_of(seed))
            seeds.append(seed)
        seed += 1
    return seeds


def act(p, obs, frame):
    """One action for one objects table, in plain Python (the served loop's cost)."""
    ship = obs[asteroids.OBJECT_SHIP_ROW]
    if ship[0] == 0:
        return FIRE if frame % 2 else NOOP
    fx, fy = float(ship[3]), float(ship[4])
    target, near = None, None
    rock = obs[asteroids.OBJECT_FIRST_ROCK]
    if rock[0]:
        d = math.hypot(rock[3], rock[4])
        near = d
        if d < p[6]:
            target = (float(rock[3]), float(rock[4]), d)
    saucer = obs[asteroids.OBJECT_SAUCER_ROW]
    if saucer[0]:
        d = math.hypot(saucer[3], saucer[4])
        if target is None or d * p[5] < target[2]:
            target = (float(saucer[3]), float(saucer[4]), d)
    if near is not None and near < p[4]:
        return HYPERSPACE
    if target is None:
        return FIRE if frame % 2 else NOOP
    tx, ty, d = target
    angle = math.atan2(fx * ty - fy * tx, fx * tx + fy * ty) + p[2] * d / 100.0
    fire = frame % 2 == 0 and abs(angle) < p[1]
    if near is not None and near < p[3] and abs(angle) > 2.0:
        return THRUST
    if angle > p[0]:
        return LEFT_FIRE if fire else LEFT
    if angle < -p[0]:
        return RIGHT_FIRE if fire else RIGHT
    return FIRE if fire else NOOP


def evaluate(population, seeds, frames, threads):
    """Points of each candidate over its games (len(seeds) of them), all played at once."""
    games = len(seeds)
    env = asteroids.VectorEnv(len(population) * games, seeds=seeds * len(population), obs_type="objects",
                              max_frames=frames, num_threads=threads)
    obs, _ = env.reset()
    total = np.zeros(len(population) * games)
    done = np.zeros(len(population) * games, dtype=bool)
    actions = np.zeros(len(population) * games, dtype=np.int64)
    for frame in range(1, frames):
        for i in range(len(actions)):
            actions[i] = act(population[i // games], obs[i], frame)
        obs, reward, terminated, truncated, _ = env.step(actions)
        total += np.where(done, 0, reward)
        done |= terminated | truncated
        if done.all():
            break
    return total.reshape(len(population), games).mean(axis=1)


def train(args):
    start = time.monotonic()
    rng = np.random.default_rng(args.seed)
    seeds = training_seeds(args.generations * args.games, first_distinct_seeds(args.held_out))
    mean, spread = MEAN.copy(), SPREAD.copy()
    for g in range(args.generations):
        population = np.clip(mean + spread * rng.standard_normal((args.population, len(MEAN))), LOW, HIGH)
        population[0] = mean
        scores = evaluate(list(population), seeds[g * args.games:(g + 1) * args.games], args.frames, args.threads)
        elite = population[np.argsort(scores)[-max(2, args.population // 4):]]
        mean, spread = elite.mean(axis=0), np.maximum(elite.std(axis=0), SPREAD * 0.05)
        print(f"generation {g + 1:3d}: mean policy {scores[0]:8.0f}, best {scores.max():8.0f}, "
              f"{time.monotonic() - start:6.0f} s", flush=True)
        if time.monotonic() - start > args.minutes * 60:
            break
    with open(args.out, "w") as out:
        json.dump(dict(zip(NAMES, map(float, mean))), out, indent=1)
    print(f"policy written to {args.out}: {dict(zip(NAMES, np.round(mean, 3)))}")


def play(args):
    with open(args.policy) as f:
        saved = json.load(f)
    p = [saved[name] for name in NAMES]
    frame = [0]

    def policy(obs):
        frame[0] += 1
        return act(p, obs, frame[0])

    asteroids.serve(policy, host=args.host, port=args.port, obs_type="objects")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    t = sub.add_parser("train", help="learn the policy's numbers")
    t.add_argument("--out", default="policy.json")
    t.add_argument("--generations", type=int, default=40)
    t.add_argument("--population", type=int, default=16)
    t.add_argument("--games", type=int, default=4, help="games per candidate and generation")
    t.add_argument("--frames", type=int, default=8000, help="frames per training game")
    t.add_argument("--threads", type=int, default=2)
    t.add_argument("--minutes", type=float, default=15, help="stop after the generation that passes this")
    t.add_argument("--held-out", type=int, default=200, help="the arena's first distinct games never trained on")
    t.add_argument("--seed", type=int, default=1)
    p = sub.add_parser("play", help="serve the learnt policy over the link")
    p.add_argument("host")
    p.add_argument("port", type=int)
    p.add_argument("--policy", default="policy.json")
    args = parser.parse_args()
    train(args) if args.command == "train" else play(args)


if __name__ == "__main__":
    sys.exit(main())
