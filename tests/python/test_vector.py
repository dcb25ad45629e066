"""test_vector.py -- many games stepped together: the same arrays on any number of threads, autoreset."""
import numpy as np
import pytest

import asteroids

ARRAYS = ["obs", "reward", "terminated", "truncated"]
INFO = ["frame", "score", "ships", "wave", "ships_lost", "hyperspace", "seed", "autoreset"]


def run(env, steps, seed=0):
    """Every array of every step, copied, for random actions."""
    actions = np.random.default_rng(seed).integers(0, env.single_action_space.n, (steps, env.num_envs))
    out = [env.reset()]
    for a in actions:
        obs, reward, terminated, truncated, info = env.step(a)
        out.append((obs.copy(), reward.copy(), terminated.copy(), truncated.copy(),
                    {k: v.copy() for k, v in info.items()}))
    return out


@pytest.mark.parametrize("obs_type", ["frame", "objects", "pixels"])
def test_one_thread_and_two_give_the_same_arrays(obs_type):
    one = asteroids.VectorEnv(5, obs_type=obs_type, max_frames=120, num_threads=1)
    two = asteroids.VectorEnv(5, obs_type=obs_type, max_frames=120, num_threads=2)
    assert (one.num_threads, two.num_threads) == (1, 2)
    a, b = run(one, 400), run(two, 400)
    for x, y in zip(a[1:], b[1:]):
        for u, v in zip(x[:4], y[:4]):
            assert np.array_equal(u, v)
        assert all(np.array_equal(x[4][k], y[4][k]) for k in INFO)
    assert any(step[4]["autoreset"].any() for step in a[1:])


def test_each_game_is_the_game_env_plays():
    vector = asteroids.VectorEnv(3, seeds=[21, 22, 23], obs_type="objects", num_threads=2)
    obs, _ = vector.reset()
    actions = np.random.default_rng(1).integers(0, 13, (300, 3))
    singles = [asteroids.Env(obs_type="objects") for _ in range(3)]
    for i, env in enumerate(singles):
        assert np.array_equal(env.reset(seed=21 + i)[0], obs[i])
    for a in actions:
        obs, reward, *_ = vector.step(a)
        for i, env in enumerate(singles):
            o, r, *_ = env.step(a[i])
            assert np.array_equal(o, obs[i]) and r == reward[i]


def test_a_finished_game_starts_the_next_seed_of_its_list():
    seeds = [10, 11, 12, 13, 14, 15, 16]
    env = asteroids.VectorEnv(3, seeds=seeds, obs_type="frame", max_frames=30, num_threads=2)
    obs, info = env.reset()
    assert list(info["seed"]) == [10, 11, 12]
    for _ in range(29):
        obs, reward, terminated, truncated, info = env.step(np.zeros(3, dtype=np.int64))
    assert truncated.all() and not info["autoreset"].any()
    obs, reward, terminated, truncated, info = env.step(np.full(3, 7))
    assert info["autoreset"].all() and not truncated.any() and not reward.any()
    assert list(info["seed"]) == [13, 14, 15] and list(info["frame"]) == [1, 1, 1]
    for i, seed in enumerate([13, 14, 15]):
        assert np.array_equal(obs[i], asteroids.Env(obs_type="frame").reset(seed=seed)[0])
    for _ in range(30):
        *_, info = env.step(np.zeros(3, dtype=np.int64))
    assert list(info["seed"]) == [16, 11, 12]   # game 0's list runs on; the others' start over


def test_the_arrays_are_the_environments_own():
    env = asteroids.VectorEnv(4, num_threads=2)
    obs, info = env.reset(seed=100)
    assert list(info["seed"]) == [100, 101, 102, 103]
    first = env.step(np.zeros(4, dtype=np.int64))
    second = env.step(np.zeros(4, dtype=np.int64))
    assert all(x is y for x, y in zip(first[:4], second[:4])) and first[0] is obs


BAD_INPUT = [
    pytest.param(lambda e: e.step(np.array([0, 1, 13])), ValueError, id="action-out-of-range"),
    pytest.param(lambda e: e.step(np.array([0, 1])), ValueError, id="too-few-actions"),
    pytest.param(lambda e: e.step(np.zeros((3, 1), dtype=np.int64)), ValueError, id="wrong-shape"),
    pytest.param(lambda e: e.step(np.zeros(3)), TypeError, id="float-actions"),
    pytest.param(lambda e: e.step(np.zeros(3, dtype=bool)), TypeError, id="bool-actions"),
    pytest.param(lambda e: e.step(5), TypeError, id="not-an-array"),
    pytest.param(lambda e: e.reset(seed=[1, 2]), ValueError, id="too-few-seeds"),
]


@pytest.mark.parametrize("bad, error", BAD_INPUT)
def test_bad_input_is_refused_and_changes_nothing(bad, error):
    env, twin = asteroids.VectorEnv(3, num_threads=2), asteroids.VectorEnv(3, num_threads=1)
    env.reset(seed=8)
    twin.reset(seed=8)
    with pytest.raises(error):
        bad(env)
    for a in [[1, 2, 3], [4, 5, 6]]:
        got, want = env.step(np.array(a)), twin.step(np.array(a))
        for u, v in zip(got[:4], want[:4]):
            assert np.array_equal(u, v)


# The same actions as other integer arrays: each is read as the int64 array of its values.
ACTION_FORMS = [
    pytest.param(lambda a: a.astype(np.int32), id="int32"),
    pytest.param(lambda a: a.astype(np.uint8), id="uint8"),
    pytest.param(lambda a: a.astype(">i8"), id="int64-big-endian"),
    pytest.param(lambda a: np.repeat(a, 2)[::2], id="int64-strided"),
    pytest.param(lambda a: a.tolist(), id="list"),
]


@pytest.mark.parametrize("form", ACTION_FORMS)
def test_actions_of_any_integer_form_play_as_int64(form):
    env, twin = asteroids.VectorEnv(3, num_threads=2), asteroids.VectorEnv(3, num_threads=1)
    env.reset(seed=5)
    twin.reset(seed=5)
    for a in np.random.default_rng(2).integers(0, env.single_action_space.n, (200, 3)):
        got, want = env.step(form(a)), twin.step(a)
        for u, v in zip(got[:4], want[:4]):
            assert np.array_equal(u, v)


CANNOT_START = [
    pytest.param(lambda: asteroids.VectorEnv(0), ValueError, id="no-games"),
    pytest.param(lambda: asteroids.VectorEnv(2.0), TypeError, id="float-count"),
    pytest.param(lambda: asteroids.VectorEnv(2, obs_type="ram"), ValueError, id="unknown-observation"),
    pytest.param(lambda: asteroids.VectorEnv(2, num_threads=0), ValueError, id="no-threads"),
    pytest.param(lambda: asteroids.VectorEnv(3, seeds=[1, 2]), ValueError, id="too-few-seeds"),
    pytest.param(lambda: asteroids.VectorEnv(2, seeds=[1, -2]), ValueError, id="negative-seed"),
    pytest.param(lambda: asteroids.VectorEnv(2).step(np.zeros(2, dtype=np.int64)), asteroids.ResetNeeded,
                 id="step-before-reset"),
]


@pytest.mark.parametrize("bad, error", CANNOT_START)
def test_what_cannot_work_says_so(bad, error):
    with pytest.raises(error):
        bad()


def test_a_closed_environment_refuses():
    env = asteroids.VectorEnv(2)
    env.reset()
    env.close()
    with pytest.raises(asteroids.EnvClosed):
        env.step(np.zeros(2, dtype=np.int64))


@pytest.mark.parametrize("full_action_space, n", [pytest.param(False, 13, id="reduced"),
                                                  pytest.param(True, 32, id="full")])
def test_the_action_space_is_one_discrete_a_game(full_action_space, n):
    env = asteroids.VectorEnv(5, full_action_space=full_action_space, num_threads=1)
    space = env.action_space
    assert space.shape == (5,) and space.dtype == np.int64 and list(space.nvec) == [n] * 5
    assert env.single_action_space.n == n
    space.seed(4)
    first = [space.sample() for _ in range(30)]
    space.seed(4)
    assert all(np.array_equal(a, b) for a, b in zip(first, [space.sample() for _ in range(30)]))
    assert all(space.contains(a) and a.shape == (5,) and a.dtype == np.int64 for a in first)
    assert {int(v) for a in first for v in a} == set(range(n))   # 150 draws reach each of n values
    env.reset(seed=3)
    env.step(first[0])


NOT_AN_ACTION = [
    pytest.param(np.array([0, 1, 2, 3, 13]), id="out-of-range"),
    pytest.param(np.array([0, 1, 2, 3, -1]), id="negative"),
    pytest.param(np.array([0, 1, 2, 3]), id="too-few"),
    pytest.param(np.zeros((5, 1), dtype=np.int64), id="wrong-shape"),
    pytest.param(np.zeros(5), id="floats"),
    pytest.param(3, id="one-integer"),
]


@pytest.mark.parametrize("action", NOT_AN_ACTION)
def test_the_action_space_holds_no_bad_action(action):
    assert not asteroids.VectorEnv(5, num_threads=1).action_space.contains(action)


def test_the_info_masks_say_every_game_has_every_key():
    env = asteroids.VectorEnv(3, num_threads=1)
    _, after_reset = env.reset(seed=2)
    *_, after_step = env.step(np.zeros(3, dtype=np.int64))
    for info in (after_reset, after_step):
        keys = [k for k in info if not k.startswith("_")]
        assert sorted(k for k in info if k.startswith("_")) == sorted("_" + k for k in keys)
        for k in keys:
            mask = info["_" + k]
            assert mask.dtype == bool and mask.shape == (3,) and mask.all()
