#!/usr/bin/python3
"""learn.py -- a policy learnt on asteroids.VectorEnv with numpy alone, then served to the arena.

    PYTHONPATH=build/python /usr/bin/python3 examples/python/learn.py train --out policy.json
    asteroids-arena --seeds 200 --distinct -p spin -p real \\
        --program learnt="PYTHONPATH=build/python /usr/bin/python3 examples/python/learn.py play {host} {port} --policy policy.json" \\
        --json learnt.json
    asteroids-arena compare learnt.json --players spin learnt

The policy reads the objects table of this frame and of the one before (the ship's place
and facing, the asteroids, the saucer): each asteroid's velocity is its move since the
last frame, found by matching it to the nearest asteroid of its size there. It aims where
a shot would meet each target, picks the one whose turn and flight are cheapest, turns
towards it, fires every other frame when a shot would pass within a target's reach, and
jumps to hyperspace or thrusts (whichever way it faces) when an asteroid, the saucer or a
shot is about to hit the ship. Its eight numbers are learnt by the cross-entropy method:
each generation plays a population of candidates, six games each, on one VectorEnv (all
candidates at once, in C++ on two threads), and the best quarter moves the distribution
halfway to itself. The policy works on all the games of a step at once, in numpy; served,
on one. It trains on games that the arena's first 200 distinct games (--seeds 200
--distinct) never play, so the verdict is on games it never saw.
"""
import argparse
import json
import sys
import time

import numpy as np

import asteroids

# The actions by name (asteroids.ACTIONS), and by (thrust, turn, fire), the turn 0 none,
# 1 right, 2 left: "THRUST_LEFT_FIRE" and so on.
NUMBER = {name: i for i, (name, _) in enumerate(asteroids.ACTIONS)}


def _action(thrust, turn, fire):
    return NUMBER["_".join(part for part in ("THRUST" * thrust, turn, "FIRE" * fire) if part) or "NOOP"]


ACTION = np.array([[[_action(thrust, turn, fire) for fire in (False, True)] for turn in ("", "RIGHT", "LEFT")]
                   for thrust in (False, True)])
HYPERSPACE, FIRE, NOOP = NUMBER["HYPERSPACE"], NUMBER["FIRE"], NUMBER["NOOP"]
# The game's own numbers: a shot's speed (screen units a frame, from a ship at rest) and
# life in frames; how far from the ship's centre it starts; the turn a frame (radians); a
# shot's reach against an asteroid of each size and against the large and small saucer,
# the ship's against an asteroid of each size, and against the saucer or a shot (screen
# units).
SHOT_SPEED, SHOT_LIFE, SHOT_START = 7.9, 68, 19.6
TURN = 3 * 2 * np.pi / 256
SHOT_REACH = np.array([16.5, 9.0, 5.25])
SHOT_REACH_SAUCER = np.array([9.0, 5.25])
SHIP_REACH = np.array([20.0, 12.5, 8.75])
SHIP_REACH_OTHER = 10.0
# The asteroids weighed as targets and threats: the nearest this many.
TARGETS = 12

# The parameters, their starting mean and spread, and their bounds: the dead band of the
# turn (radians), the fire window (a shot's reach times this), the weight of a frame of
# turning against a frame of flight, the lead (the target's velocity times this), the
# frames a saucer is worth, the frames a small asteroid is worth, the frames ahead in
# which a coming hit makes the ship jump, and in which it makes the ship thrust away.
NAMES = ["dead_band", "fire_window", "turn_weight", "lead", "saucer_worth", "small_worth", "jump_within",
         "thrust_within"]
MEAN = np.array([0.04, 1.0, 1.0, 1.0, 40.0, 5.0, 4.0, 10.0])
SPREAD = np.array([0.03, 0.3, 0.4, 0.2, 20.0, 5.0, 1.5, 6.0])
LOW = np.array([0.0, 0.2, 0.1, 0.0, 0.0, -20.0, 0.0, 0.0])
HIGH = np.array([0.3, 3.0, 4.0, 2.0, 200.0, 40.0, 20.0, 40.0])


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


def velocities(now, before, within, saucer_first):
    """The move since the last frame (n, rows, 2) of each row of now (the saucer's first,
    then asteroids, with saucer_first; else shots) among the rows of before (the same
    kinds, in the same order): the nearest there of the same kind and size, 0 where
    none is within `within` units. The offsets are the ship's, the shorter way round:
    an object that crosses the far side of the screen from the ship is not found for a
    frame."""
    d = now[:, :, None, 3:5] - before[:, None, :, 3:5]
    far = (d ** 2).sum(axis=3)
    kind = (np.arange(before.shape[1]) == 0) & saucer_first
    same = (now[:, :, None, 5] == before[:, None, :, 5]) & (before[:, None, :, 0] > 0) & \
        (kind[:now.shape[1], None] == kind[None, :])
    far = np.where(same, far, np.inf)
    nearest = far.argmin(axis=2)
    v = np.take_along_axis(d, nearest[:, :, None, None], axis=2)[:, :, 0]
    found = np.take_along_axis(far, nearest[:, :, None], axis=2)[:, :, 0] < within ** 2
    return np.where(found[:, :, None], v, 0.0)


def soonest_hit(here, v, present, reach):
    """The first frame (n,) in 0..40 in which something at offsets here (n, rows, 2) from the
    ship, moving by v a frame, comes within reach of it while coming nearer; inf for none."""
    speed2 = np.maximum((v ** 2).sum(axis=2), 1e-9)
    when = np.clip(-(here * v).sum(axis=2) / speed2, 0, 40)
    pass_by = np.hypot(*np.moveaxis(here + v * when[..., None], 2, 0))
    nearing = (here * v).sum(axis=2) < 0
    return np.where(present & nearing & (pass_by < reach), when, np.inf).min(axis=1)


def act(p, obs, before, frame):
    """An action for each game: obs and before are the objects tables (n, 35, 6) of this
    frame and the last; p the eight numbers."""
    # Each number a column (n, 1), or one for all games.
    dead_band, fire_window, turn_weight, lead, saucer_worth, small_worth, jump_within, thrust_within = \
        np.asarray(p, dtype=float).reshape(len(NAMES), -1, 1)
    ship = obs[:, asteroids.OBJECT_SHIP_ROW]
    facing = ship[:, 3:5]
    # The targets: the saucer and the nearest asteroids, with their velocities.
    first, last = asteroids.OBJECT_SAUCER_ROW, asteroids.OBJECT_FIRST_ROCK + TARGETS
    rows = obs[:, first:last]
    here = rows[:, :, 3:5]
    v = velocities(rows, before[:, first:asteroids.OBJECT_FIRST_SHOT], 8, True)
    present = (rows[:, :, 0] > 0) & (ship[:, None, 0] > 0)
    is_saucer = np.zeros(rows.shape[1], dtype=bool)
    is_saucer[0] = True
    size = rows[:, :, 5].astype(int)
    reach = np.where(is_saucer, SHOT_REACH_SAUCER[np.clip(size, 0, 1)], SHOT_REACH[np.clip(size, 0, 2)])
    # Where a shot meets each: the flight from the distance, twice refined.
    flight = np.hypot(here[..., 0], here[..., 1]) / SHOT_SPEED
    for _ in range(2):
        aim = here + lead[..., None] * v * flight[..., None]
        flight = np.maximum(np.hypot(aim[..., 0], aim[..., 1]) - SHOT_START, 0) / SHOT_SPEED
    angle = np.arctan2(facing[:, None, 0] * aim[..., 1] - facing[:, None, 1] * aim[..., 0],
                       facing[:, None, 0] * aim[..., 0] + facing[:, None, 1] * aim[..., 1])
    can = present & (flight < SHOT_LIFE)
    cost = turn_weight * np.abs(angle) / TURN + flight - np.where(is_saucer, saucer_worth, 0) \
        - np.where(~is_saucer & (size == 2), small_worth, 0)
    cost = np.where(can, cost, np.inf)
    target = cost.argmin(axis=1)
    has_target = np.isfinite(cost.min(axis=1))
    turn_to = np.take_along_axis(angle, target[:, None], axis=1)[:, 0]
    turn = np.where(~has_target | (np.abs(turn_to) <= dead_band[:, 0]), 0, np.where(turn_to > 0, 2, 1))
    # Fire every other frame when a shot from here passes within reach of something.
    miss = np.abs(np.sin(np.clip(angle, -np.pi / 2, np.pi / 2))) * np.hypot(aim[..., 0], aim[..., 1])
    fire = (frame % 2 == 0) & (can & (np.abs(angle) < np.pi / 2) & (miss < fire_window * reach)).any(axis=1)
    # What is about to hit the ship: the saucer, the asteroids and the shots (its own as
    # well) that come nearer, each on its course for 40 frames.  A shot within 30 units is
    # left out: most are the ship's own, just fired, whose move cannot be told from the
    # stream of them (one every other frame, two frames' flight apart).
    shots = obs[:, asteroids.OBJECT_FIRST_SHOT:]
    shot_here = shots[:, :, 3:5]
    shot_v = velocities(shots, before[:, asteroids.OBJECT_FIRST_SHOT:], 12, False)
    shot_seen = (shots[:, :, 0] > 0) & (ship[:, None, 0] > 0) & (np.hypot(shot_here[..., 0], shot_here[..., 1]) > 30)
    soonest = np.minimum(
        soonest_hit(here, v, present, np.where(is_saucer, SHIP_REACH_OTHER, SHIP_REACH[np.clip(size, 0, 2)] + 4)),
        soonest_hit(shot_here, shot_v, shot_seen, SHIP_REACH_OTHER))
    thrust = soonest <= thrust_within[:, 0]
    action = ACTION[thrust.astype(int), turn, fire.astype(int)]
    action = np.where(soonest <= jump_within[:, 0], HYPERSPACE, action)
    # No ship: fire to start the next game.
    return np.where(ship[:, 0] > 0, action, np.where(frame % 2 == 0, FIRE, NOOP))


def evaluate(population, seeds, frames, threads):
    """Points of each candidate over its games (len(seeds) of them), all played at once."""
    games = len(seeds)
    env = asteroids.VectorEnv(len(population) * games, seeds=seeds * len(population), obs_type="objects",
                              max_frames=frames, num_threads=threads)
    obs, _ = env.reset()
    before = obs.copy()
    params = np.repeat(np.array(population), games, axis=0).T
    total = np.zeros(len(population) * games)
    done = np.zeros(len(population) * games, dtype=bool)
    for frame in range(1, frames):
        actions = act(params, obs, before, frame)
        before = obs.copy()
        obs, reward, terminated, truncated, _ = env.step(actions)
        total += np.where(done, 0, reward)
        done |= terminated | truncated
        if done.all():
            break
    env.close()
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
        # The best quarter moves the distribution halfway to itself: a few games a candidate
        # are a noisy judge, and a whole step lets one lucky generation carry it away.
        elite = population[np.argsort(scores)[-max(2, args.population // 4):]]
        mean = (mean + elite.mean(axis=0)) / 2
        spread = np.maximum((spread + elite.std(axis=0)) / 2, SPREAD * 0.05)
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
    state = {"frame": 0, "before": None}

    def policy(obs):
        state["frame"] += 1
        before = state["before"] if state["before"] is not None else obs
        state["before"] = obs.copy()
        return int(act(p, obs[None], before[None], state["frame"])[0])

    asteroids.serve(policy, host=args.host, port=args.port, obs_type="objects")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    t = sub.add_parser("train", help="learn the policy's numbers")
    t.add_argument("--out", default="policy.json")
    t.add_argument("--generations", type=int, default=30)
    t.add_argument("--population", type=int, default=12)
    t.add_argument("--games", type=int, default=6, help="games per candidate and generation")
    t.add_argument("--frames", type=int, default=20000, help="frames per training game")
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
