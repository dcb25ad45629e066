"""test_observations_pinned.py -- the observations' bytes, pinned by their digests.

Each row plays fixed games with fixed actions (or reads fixed frames, junk included) and
hashes every observation it sees; the digest was taken from the first drawing code, the
viewer's general walk, so that a faster way to read or draw a frame must give the very same
bytes.  A change here is a change of what a learner sees: say so in docs/python.md.
"""
import hashlib
import os
from pathlib import Path

import numpy as np
import pytest

import asteroids


def digest(arrays):
    h = hashlib.sha256()
    for a in arrays:
        h.update(np.ascontiguousarray(a).tobytes())
    return h.hexdigest()[:32]


def vector_run(obs_type, image_size, num_envs=4, steps=2500, max_frames=2000, seed=1):
    """Every observation of num_envs games under random actions, finished games restarted."""
    env = asteroids.VectorEnv(num_envs, obs_type=obs_type, image_size=image_size, max_frames=max_frames,
                              num_threads=2)
    actions = np.random.default_rng(seed).integers(0, len(asteroids.ACTIONS), (steps, num_envs))
    obs, _ = env.reset(seed=seed)
    seen = [obs.copy()]
    for a in actions:
        obs, *_ = env.step(a)
        seen.append(obs.copy())
    return seen


ACE_KEYS = Path(__file__).resolve().parent.parent / "data" / "ace_keys_seed11.bin"


def ace_frames(seed=11, frames=6000):
    """The frames of a game the ace played: later waves, saucers, many asteroids.

    The game is replayed from the ace's recorded keys, so that the frames stay the same when
    the ace learns to play otherwise; AST_UPDATE_GOLDEN=1 records the keys of the ace as it
    is (then the digests below change with the frames)."""
    env = asteroids.Env(obs_type="frame", full_action_space=True, max_frames=frames)
    frame, _ = env.reset(seed=seed)
    if os.environ.get("AST_UPDATE_GOLDEN") == "1" and frames == 6000:
        ace, keys = asteroids.Ace(), bytearray()
        replay = asteroids.Env(obs_type="frame", full_action_space=True, max_frames=frames)
        f, _ = replay.reset(seed=seed)
        done = False
        while not done:
            keys.append(ace.act(f))
            f, _, terminated, truncated, _ = replay.step(keys[-1])
            done = terminated or truncated
        ACE_KEYS.write_bytes(bytes(keys))
    keys = ACE_KEYS.read_bytes()
    seen = [frame]
    for key in keys[:frames]:
        frame, _, terminated, truncated, _ = env.step(key)
        seen.append(frame)
        if terminated or truncated:
            break
    return seen


def junk_frames(count=400, seed=3):
    """Frames no game sends: random words, and the ace's frames with words overwritten."""
    rng = np.random.default_rng(seed)
    junk = [rng.integers(0, 256, asteroids.FRAME_SIZE, dtype=np.uint8) for _ in range(count)]
    for frame in ace_frames(frames=count)[::2]:
        f = frame.copy()
        at = rng.integers(0, asteroids.FRAME_SIZE - 2, 6)
        f[at] = rng.integers(0, 256, 6, dtype=np.uint8)
        junk.append(f)
    return junk


def observed(frames, obs_type, image_size, every=1):
    return [asteroids.observe(f, obs_type, image_size) for f in frames[::every]]


PINNED = [
    pytest.param(lambda: vector_run("frame", (84, 84)), "98d804dd2bdb445068da2d05eaf5dc23", id="vector-frame"),
    pytest.param(lambda: vector_run("objects", (84, 84)), "878a1f031b385a0ed22b986e51f38b44", id="vector-objects"),
    pytest.param(lambda: vector_run("pixels", (84, 84)), "107fc516db56b1807570cf06f0fb9472", id="vector-pixels-84x84"),
    pytest.param(lambda: vector_run("pixels", (96, 128), steps=800), "39699eb049686bfd16e23f24b62ed851", id="vector-pixels-96x128"),
    pytest.param(lambda: observed(ace_frames(), "objects", (84, 84)), "cf37a80b4b4068b3f93ccd63e25e31ca", id="ace-objects"),
    pytest.param(lambda: observed(ace_frames(), "pixels", (84, 84)), "a748c7b7c246968ae69193f7082c5363", id="ace-pixels-84x84"),
    pytest.param(lambda: observed(ace_frames(), "pixels", (210, 160)), "f22dc7bb752d831d5b6574b236411ef0", id="ace-pixels-210x160"),
    pytest.param(lambda: observed(ace_frames(), "pixels", (7, 5)), "f8e5f2e4e508eb62b8cb3e08bf6ff352", id="ace-pixels-7x5"),
    pytest.param(lambda: observed(ace_frames(), "pixels", (1, 1)), "c9573c9e87bb7798f698c5abaa72f2f2", id="ace-pixels-1x1"),
    pytest.param(lambda: observed(ace_frames(), "pixels", (1024, 1024), every=97), "63cfaabd065d6814d5dd1b11cca395e8", id="ace-pixels-1024x1024"),
    pytest.param(lambda: observed(ace_frames(), "pixels", (333, 50), every=7), "95855ccf5d6997a666126e44d04b0370", id="ace-pixels-333x50"),
    pytest.param(lambda: observed(junk_frames(), "objects", (84, 84)), "94109140620e171c66d72c073e7e8cfb", id="junk-objects"),
    pytest.param(lambda: observed(junk_frames(), "pixels", (84, 84)), "13aff081c09254b046fb67a54403abc6", id="junk-pixels-84x84"),
    pytest.param(lambda: observed(junk_frames(), "pixels", (211, 1000)), "7810cdd0199871bfeebfd84f9a8b00de", id="junk-pixels-211x1000"),
]


@pytest.mark.parametrize("observations, want", PINNED)
def test_observations_are_the_bytes_they_were(observations, want):
    assert digest(observations()) == want
