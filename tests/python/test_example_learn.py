"""test_example_learn.py -- the learning example's policy: served alone it plays as it trained among many."""
import os
import sys

import numpy as np

import asteroids

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "examples", "python"))
import learn  # noqa: E402


def test_one_game_alone_acts_as_among_many_and_scores():
    rng = np.random.default_rng(3)
    candidates = np.clip(learn.MEAN + learn.SPREAD * rng.standard_normal((3, len(learn.MEAN))), learn.LOW, learn.HIGH)
    env = asteroids.VectorEnv(3, seeds=[31, 32, 33], obs_type="objects", num_threads=1)
    obs, _ = env.reset()
    before = obs.copy()
    total = np.zeros(3)
    for frame in range(1, 1500):
        together = learn.act(candidates.T, obs, before, frame)
        alone = [learn.act(list(candidates[i]), obs[i][None], before[i][None], frame)[0] for i in range(3)]
        assert list(together) == alone
        assert all(0 <= a < len(asteroids.ACTIONS) for a in alone)
        before = obs.copy()
        obs, reward, *_ = env.step(together)
        total += reward
    assert (total > 0).all()
