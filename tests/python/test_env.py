"""test_env.py -- one game in Python: its spaces, its observations, and bad input refused."""
import numpy as np
import pytest

import asteroids

OBS_TYPES = ["frame", "objects", "pixels"]


def played(env, seed, actions):
    """Every observation and reward of a game from seed with these actions."""
    obs, _ = env.reset(seed=seed)
    seen, rewards = [obs], []
    for a in actions:
        obs, reward, terminated, truncated, _ = env.step(a)
        seen.append(obs)
        rewards.append(reward)
        if terminated or truncated:
            break
    return seen, rewards


@pytest.mark.parametrize("obs_type", OBS_TYPES)
def test_each_observation_is_read_from_the_frame_alone(obs_type):
    frames = asteroids.Env(obs_type="frame")
    seen = asteroids.Env(obs_type=obs_type)
    actions = np.random.default_rng(5).integers(0, len(asteroids.ACTIONS), 600)
    raw, _ = played(frames, 5, actions)
    obs, _ = played(seen, 5, actions)
    assert len(raw) == len(obs)
    for frame, o in zip(raw, obs):
        assert np.array_equal(asteroids.observe(frame, obs_type), o)
        assert seen.observation_space.contains(o)


def test_objects_show_the_first_wave_and_the_ship():
    env = asteroids.Env(obs_type="objects")
    env.reset(seed=1)
    for _ in range(140):   # "PLAYER 1", then the first wave
        obs, *_ = env.step(0)
    ship = obs[asteroids.OBJECT_SHIP_ROW]
    assert ship[0] == 1 and (ship[1], ship[2]) == (524, 524)
    assert abs(np.hypot(ship[3], ship[4]) - 1) < 1e-6
    rocks = obs[asteroids.OBJECT_FIRST_ROCK:asteroids.OBJECT_FIRST_SHOT]
    assert rocks[:, 0].sum() == 4 and np.all(rocks[:4, 5] == 0)   # four large asteroids
    distances = np.hypot(rocks[:4, 3], rocks[:4, 4])
    assert np.all(np.diff(distances) >= 0)                         # nearest first


def test_pixels_draw_the_list_at_the_beams_brightness():
    env = asteroids.Env(obs_type="pixels", image_size=(96, 128))
    obs, _ = env.reset(seed=1)
    assert obs.shape == (96, 128) and obs.dtype == np.uint8
    assert obs.max() > 0 and set(np.unique(obs)) <= {17 * b for b in range(16)}
    assert obs[:8].max() > 0            # the score at the top
    assert obs[40:60].max() == 0        # nothing in the middle before the first wave


def test_spaces_have_what_learners_use():
    env = asteroids.Env()
    assert env.action_space.n == len(asteroids.ACTIONS) == 13
    assert asteroids.Env(full_action_space=True).action_space.n == 32
    env.action_space.seed(3)
    first = [env.action_space.sample() for _ in range(20)]
    env.action_space.seed(3)
    assert [env.action_space.sample() for _ in range(20)] == first
    assert all(env.action_space.contains(a) for a in first)
    assert not env.action_space.contains(13) and not env.action_space.contains(1.0)
    box = env.observation_space
    assert box.shape == (asteroids.OBJECT_ROWS, len(asteroids.OBJECT_COLUMNS)) and box.dtype == np.float32
    assert box.contains(box.sample()) and box.low.shape == box.high.shape == box.shape


def test_actions_are_the_listed_buttons():
    names = [name for name, _ in asteroids.ACTIONS]
    assert names[0] == "NOOP" and len(set(names)) == len(names)
    keys = [k for _, k in asteroids.ACTIONS]
    assert len(set(keys)) == len(keys) and all(0 <= k < 32 for k in keys)
    left_and_right = asteroids.KEY_LEFT | asteroids.KEY_RIGHT
    assert all(k & left_and_right != left_and_right for k in keys)


def test_info_and_the_end_of_a_run():
    env = asteroids.Env(max_frames=50)
    _, info = env.reset(seed=9)
    assert info == {"frame": 1, "score": 0, "ships": 3, "wave": 0, "ships_lost": 0, "hyperspace": 0, "seed": 9}
    truncated = False
    steps = 0
    while not truncated:
        _, _, terminated, truncated, info = env.step(0)
        steps += 1
        assert not terminated
    assert steps == 49 and info["frame"] == 50


def test_a_game_over_terminates():
    env = asteroids.Env()
    env.reset(seed=2)
    terminated = False
    frames = 0
    while not terminated:                       # hyperspace again and again loses every ship
        _, _, terminated, truncated, info = env.step(12 if frames % 2 else 0)
        frames += 1
        assert not truncated
    assert info["ships"] == 0 and info["ships_lost"] == 3
    with pytest.raises(asteroids.ResetNeeded):
        env.step(0)


def closed(env):
    env.close()
    env.step(0)


BAD_INPUT = [
    pytest.param(lambda e: e.step(13), ValueError, id="action-out-of-range"),
    pytest.param(lambda e: e.step(-1), ValueError, id="action-negative"),
    pytest.param(lambda e: e.step(np.array([1, 2])), ValueError, id="action-wrong-shape"),
    pytest.param(lambda e: e.step(1.0), TypeError, id="action-float"),
    pytest.param(lambda e: e.step(np.float32(1)), TypeError, id="action-float32"),
    pytest.param(lambda e: e.step("1"), TypeError, id="action-text"),
    pytest.param(lambda e: e.step(True), TypeError, id="action-bool"),
    pytest.param(lambda e: e.reset(seed=-1), ValueError, id="seed-negative"),
    pytest.param(lambda e: e.reset(seed=2 ** 32), ValueError, id="seed-too-big"),
    pytest.param(lambda e: e.reset(seed=1.5), TypeError, id="seed-float"),
]


@pytest.mark.parametrize("bad, error", BAD_INPUT)
def test_bad_input_is_refused_and_changes_nothing(bad, error):
    env, twin = asteroids.Env(), asteroids.Env()
    env.reset(seed=4)
    twin.reset(seed=4)
    for _ in range(200):
        env.step(4)
        twin.step(4)
    with pytest.raises(error):
        bad(env)
    for a in [7, 4, 7, 2]:
        got, want = env.step(a), twin.step(a)
        assert np.array_equal(got[0], want[0]) and got[1:4] == want[1:4]


CANNOT_START = [
    pytest.param(lambda: asteroids.Env(obs_type="ram"), ValueError, id="unknown-observation"),
    pytest.param(lambda: asteroids.Env(obs_type="pixels", image_size=(0, 84)), ValueError, id="empty-image"),
    pytest.param(lambda: asteroids.Env(max_frames=1), ValueError, id="max-frames-1"),
    pytest.param(lambda: asteroids.Env().step(0), asteroids.ResetNeeded, id="step-before-reset"),
    pytest.param(lambda: closed(asteroids.Env()), asteroids.EnvClosed, id="closed"),
    pytest.param(lambda: asteroids.observe(b"\0" * 1025), ValueError, id="short-frame"),
    pytest.param(lambda: asteroids.Ace().act(b"\0" * 1027), ValueError, id="long-frame-to-the-ace"),
]


@pytest.mark.parametrize("bad, error", CANNOT_START)
def test_what_cannot_work_says_so(bad, error):
    with pytest.raises(error):
        bad()


def test_the_ace_plays_from_frames():
    env = asteroids.Env(obs_type="frame", full_action_space=True, max_frames=3000)
    ace = asteroids.Ace()
    frame, _ = env.reset(seed=11)
    total = 0.0
    truncated = terminated = False
    while not (truncated or terminated):
        frame, reward, terminated, truncated, info = env.step(ace.act(frame))
        total += reward
    assert total == info["score"] > 1000
