"""asteroids -- the 1979 arcade game as a Python environment, at the model's own speed.

    env = asteroids.Env(obs_type="objects")
    obs, info = env.reset(seed=7)
    obs, reward, terminated, truncated, info = env.step(env.action_space.sample())

Env is one game with the shape Gymnasium made common; VectorEnv steps many in C++ on
threads, into arrays it owns; Ace is the project's second player as an object; serve()
plays any policy over the game server's UDP link, so that asteroids-arena --program judges
it.  Every observation is read from the frame a player receives (docs/python.md).
"""
import os

import numpy as np

from . import _asteroids
from ._asteroids import FRAME_SIZE, FULL_ACTIONS, KEY_FIRE, KEY_HYPERSPACE, KEY_LEFT, KEY_RIGHT, KEY_THRUST
from ._asteroids import OBJECT_FIRST_ROCK, OBJECT_FIRST_SHOT, OBJECT_ROWS, OBJECT_SAUCER_ROW, OBJECT_SHIP_ROW
from ._asteroids import Ace, game_of
from .spaces import Box, Discrete, MultiDiscrete

__all__ = ["Env", "VectorEnv", "Ace", "serve", "observe", "observation_space", "game_of", "ACTIONS",
           "OBJECT_COLUMNS", "ResetNeeded", "EnvClosed"]

# The reduced action list: (name, button bits) for each action number.
ACTIONS = tuple(tuple(a) for a in _asteroids.ACTIONS)
# The columns of the "objects" table, and its rows: the ship, the saucer, 27 asteroids, 6 shots.
OBJECT_COLUMNS = tuple(_asteroids.OBJECT_COLUMNS)

OBS_TYPES = ("frame", "objects", "pixels")
# The keys of VectorEnv's info, each an array of one value a game.
INFO_KEYS = ("frame", "score", "ships", "wave", "ships_lost", "hyperspace", "seed", "autoreset")
MAX_FRAMES = 37000        # a ten-minute run at 61.5 frames a second
IMAGE_SIZE = (84, 84)


class ResetNeeded(RuntimeError):
    """step() before reset(), or after the game ended (Env)."""


class EnvClosed(RuntimeError):
    """A call on an environment after close()."""


def observation_space(obs_type="objects", image_size=IMAGE_SIZE):
    """The space of one observation of the kind obs_type."""
    if obs_type == "frame":
        return Box(0, 255, (FRAME_SIZE,), np.uint8)
    if obs_type == "objects":
        #            present    x       y      dx      dy    size
        low = np.array([0.0, 0.0, 0.0, -512.0, -512.0, 0.0], dtype=np.float32)
        high = np.array([1.0, 1023.0, 1023.0, 512.0, 512.0, 2.0], dtype=np.float32)
        return Box(np.broadcast_to(low, (OBJECT_ROWS, 6)), np.broadcast_to(high, (OBJECT_ROWS, 6)),
                   (OBJECT_ROWS, 6), np.float32)
    if obs_type == "pixels":
        return Box(0, 255, tuple(_image_size(image_size)), np.uint8)
    raise ValueError(f"unknown observation kind {obs_type!r}: 'frame', 'objects' or 'pixels'")


def observe(frame, obs_type="objects", image_size=IMAGE_SIZE):
    """The observation of one frame (1026 bytes: bytes, bytearray or a uint8 array)."""
    return _asteroids.observe(frame, obs_type, _image_size(image_size))


def action_keys(action, full_action_space=False):
    """The button bits (KEY_*) of an action."""
    a = _action_number(action, FULL_ACTIONS if full_action_space else len(ACTIONS))
    return a if full_action_space else ACTIONS[a][1]


def _image_size(image_size):
    try:
        h, w = image_size
        return int(h), int(w)
    except (TypeError, ValueError):
        raise ValueError(f"image_size must be (height, width) (got {image_size!r})") from None


def _action_number(action, n):
    """One action as a Python int, or a clear exception."""
    if isinstance(action, np.ndarray):
        if action.shape != ():
            raise ValueError(f"an action is one integer (got an array of shape {action.shape})")
        action = action[()]
    if isinstance(action, (bool, np.bool_)) or not isinstance(action, (int, np.integer)):
        raise TypeError(f"an action is an integer 0..{n - 1} (got {type(action).__name__})")
    if not 0 <= int(action) < n:
        raise ValueError(f"action {int(action)} is out of range 0..{n - 1}")
    return int(action)


def _seed_value(seed):
    if isinstance(seed, (bool, np.bool_)) or not isinstance(seed, (int, np.integer)):
        raise TypeError(f"a seed is an integer (got {type(seed).__name__})")
    if not 0 <= int(seed) <= 0xFFFFFFFF:
        raise ValueError(f"a seed is 0..4294967295 (got {int(seed)})")
    return int(seed)


try:  # Gymnasium's Env as the base, where gymnasium is installed
    import gymnasium as _gymnasium
    _EnvBase = _gymnasium.Env
except ImportError:
    _gymnasium = None
    _EnvBase = object


class _Closable:
    """close(), and the check every call makes that the environment is still open."""

    _closed = False

    def close(self):
        self._closed = True

    def _check_open(self):
        if self._closed:
            raise EnvClosed("the environment is closed")


class Env(_Closable, _EnvBase):
    """One game.  reset(seed) starts it (the seed is the game server's --seed), step(action)
    plays one frame.  terminated: "GAME OVER"; truncated: max_frames frames played."""

    metadata = {"render_modes": []}
    render_mode = None

    def __init__(self, obs_type="objects", full_action_space=False, max_frames=MAX_FRAMES, image_size=IMAGE_SIZE):
        self._games = _asteroids.Games(1, obs_type, _image_size(image_size), bool(full_action_space),
                                       int(max_frames), False, 1)
        self.obs_type = obs_type
        self.full_action_space = bool(full_action_space)
        self.max_frames = int(max_frames)
        self.action_space = Discrete(FULL_ACTIONS if full_action_space else len(ACTIONS))
        self.observation_space = observation_space(obs_type, image_size)
        self._rng = None
        self._action = np.zeros(1, dtype=np.int64)
        self._closed = False

    def reset(self, seed=None, options=None):
        """Starts a game: from seed, or from a seed drawn by the environment's generator."""
        self._check_open()
        if seed is not None:
            game_seed = _seed_value(seed)
            self._rng = np.random.default_rng(game_seed)
        else:
            if self._rng is None:
                self._rng = np.random.default_rng()
            game_seed = int(self._rng.integers(0, 2 ** 32))
        self._games.reset(None, game_seed)
        return self._games.obs[0].copy(), self._info()

    def step(self, action):
        self._check_open()
        a = _action_number(action, int(self.action_space.n))
        if not self._games.ready:
            raise ResetNeeded("step() before reset(), or after the game ended: call reset()")
        self._action[0] = a
        self._games.step(self._action)
        g = self._games
        return g.obs[0].copy(), float(g.reward[0]), bool(g.terminated[0]), bool(g.truncated[0]), self._info()

    def _info(self):
        g = self._games
        return {"frame": int(g.frame[0]), "score": int(g.score[0]), "ships": int(g.ships[0]),
                "wave": int(g.wave[0]), "ships_lost": int(g.ships_lost[0]),
                "hyperspace": int(g.hyperspace[0]), "seed": int(g.seed[0])}


class VectorEnv(_Closable):
    """num_envs games stepped together in C++ on num_threads threads (default: the cores).

    Game i plays seeds[i], seeds[i + num_envs], ... and starts its list over when it runs
    out; without seeds, 1 + i, 1 + i + num_envs, ...  A game that ended starts its next game
    at the next step (its action is not played; info["autoreset"] says so).  The arrays
    returned are the environment's own, written again by the next step: copy what you keep.
    """

    def __init__(self, num_envs, seeds=None, obs_type="objects", full_action_space=False, max_frames=MAX_FRAMES,
                 num_threads=None, image_size=IMAGE_SIZE):
        if isinstance(num_envs, (bool, np.bool_)) or not isinstance(num_envs, (int, np.integer)):
            raise TypeError(f"num_envs is an integer (got {type(num_envs).__name__})")
        if num_threads is None:
            num_threads = os.cpu_count() or 1
        self._seeds = self._seed_list(seeds, int(num_envs)) if seeds is not None else None
        self._games = _asteroids.Games(int(num_envs), obs_type, _image_size(image_size), bool(full_action_space),
                                       int(max_frames), True, int(num_threads))
        self.num_envs = int(num_envs)
        self.num_threads = self._games.num_threads
        self.obs_type = obs_type
        self.full_action_space = bool(full_action_space)
        self.max_frames = int(max_frames)
        n = FULL_ACTIONS if full_action_space else len(ACTIONS)
        self.single_action_space = Discrete(n)
        self.single_observation_space = observation_space(obs_type, image_size)
        self.action_space = MultiDiscrete(np.full(self.num_envs, n, dtype=np.int64))
        s = self.single_observation_space
        self.observation_space = Box(np.broadcast_to(s.low, (self.num_envs,) + s.shape),
                                     np.broadcast_to(s.high, (self.num_envs,) + s.shape),
                                     (self.num_envs,) + s.shape, s.dtype)
        # Gymnasium's vector info has, beside each key's array, "_" + key: which games the
        # key holds a value for.  Every game has every key at every step: all true, fixed.
        self._masks = {}
        for key in INFO_KEYS:
            mask = np.ones(self.num_envs, dtype=bool)
            mask.flags.writeable = False
            self._masks["_" + key] = mask
        # The arrays stay the same objects for the environment's life: looked up once here,
        # not at every step.
        g = self._games
        self._arrays = (g.obs, g.reward, g.terminated, g.truncated)
        self._info_arrays = {"frame": g.frame, "score": g.score, "ships": g.ships, "wave": g.wave,
                             "ships_lost": g.ships_lost, "hyperspace": g.hyperspace, "seed": g.seed,
                             "autoreset": g.autoreset, **self._masks}
        self._closed = False

    @staticmethod
    def _seed_list(seeds, num_envs):
        values = [_seed_value(s) for s in seeds]
        if len(values) < num_envs:
            raise ValueError(f"seeds must hold at least num_envs ({num_envs}) seeds (got {len(values)})")
        return values

    def reset(self, seed=None, options=None):
        """Starts every game from its first seed: seed an int starts a run seed, seed + 1, ...;
        a list replaces the seeds; None keeps those given at construction."""
        self._check_open()
        if seed is None:
            self._games.reset(self._seeds, 1)
        elif isinstance(seed, (int, np.integer)) and not isinstance(seed, (bool, np.bool_)):
            self._games.reset(None, _seed_value(seed))
        else:
            self._seeds = self._seed_list(seed, self.num_envs)
            self._games.reset(self._seeds, 1)
        return self._games.obs, self._info()

    def step(self, actions):
        """Plays one frame of every game: actions, an integer array of shape (num_envs,)."""
        # The Python side of a step is most of its cost with a few dozen games of "frame":
        # it does no more than it must (the C++ side checks the actions, and whether a
        # reset came first).
        if self._closed:
            raise EnvClosed("the environment is closed")
        if isinstance(actions, (list, tuple)):
            actions = np.asarray(actions)
        try:
            self._games.step(actions)
        except RuntimeError:
            if not self._games.ready:
                raise ResetNeeded("step() before reset(): call reset()") from None
            raise
        obs, reward, terminated, truncated = self._arrays
        return obs, reward, terminated, truncated, self._info_arrays.copy()

    def _info(self):
        return self._info_arrays.copy()


from .serve import serve  # noqa: E402  (it uses the names above)

if _gymnasium is not None:
    try:
        _gymnasium.register(id="asteroids/Asteroids-v0", entry_point="asteroids:Env")
    except Exception:  # already registered
        pass
