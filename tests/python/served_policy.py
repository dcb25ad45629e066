"""served_policy.py -- a small policy served over the link, for test_link.py.

    python3 served_policy.py HOST PORT

Turns towards the nearest asteroid on the objects table and fires every other frame: a
policy of the observation alone, so that Env and the arena must give it the same game.
"""
import sys

import numpy as np

import asteroids

LEFT, RIGHT, FIRE, LEFT_FIRE, RIGHT_FIRE = 4, 3, 1, 7, 6


class Nearest:
    def __init__(self):
        self.frames = 0

    def __call__(self, obs):
        self.frames += 1
        fire = self.frames % 2 == 0
        ship, rock = obs[asteroids.OBJECT_SHIP_ROW], obs[asteroids.OBJECT_FIRST_ROCK]
        if not ship[0] or not rock[0]:
            return FIRE if fire else 0
        cross = ship[3] * rock[4] - ship[4] * rock[3]
        dot = ship[3] * rock[3] + ship[4] * rock[4]
        if np.arctan2(cross, dot) > 0.1:
            return LEFT_FIRE if fire else LEFT
        if np.arctan2(cross, dot) < -0.1:
            return RIGHT_FIRE if fire else RIGHT
        return FIRE if fire else 0


if __name__ == "__main__":
    asteroids.serve(Nearest(), host=sys.argv[1], port=int(sys.argv[2]), obs_type="objects")
