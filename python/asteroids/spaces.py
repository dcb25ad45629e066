"""spaces.py -- the action and observation spaces, shaped as Gymnasium's Discrete, MultiDiscrete and Box.

Gymnasium's own classes are used where gymnasium can be imported; these stand in for them
elsewhere, with the attributes a learner reaches for: n, nvec, shape, dtype, low, high,
sample(), contains(), seed() and a seedable np_random.
"""
import numpy as np


class Space:
    """What Discrete and Box share: the shape, the dtype and the random generator."""

    def __init__(self, shape, dtype, seed=None):
        self.shape = tuple(shape)
        self.dtype = np.dtype(dtype)
        self._np_random = None
        if seed is not None:
            self.seed(seed)

    @property
    def np_random(self):
        if self._np_random is None:
            self.seed()
        return self._np_random

    def seed(self, seed=None):
        """Starts np_random from seed (from the system's entropy when None); returns [seed]."""
        self._np_random = np.random.default_rng(seed)
        return [seed]

    def __contains__(self, x):
        return self.contains(x)


class Discrete(Space):
    """The integers start .. start + n - 1."""

    def __init__(self, n, seed=None, start=0):
        if int(n) < 1:
            raise ValueError(f"n must be at least 1 (got {n})")
        self.n = np.int64(n)
        self.start = np.int64(start)
        super().__init__((), np.int64, seed)

    def sample(self, mask=None):
        if mask is not None:
            mask = np.asarray(mask, dtype=np.int8)
            if mask.shape != (int(self.n),):
                raise ValueError(f"mask must have shape ({int(self.n)},)")
            allowed = np.flatnonzero(mask)
            if allowed.size == 0:
                return self.start
            return self.start + np.int64(self.np_random.choice(allowed))
        return self.start + np.int64(self.np_random.integers(int(self.n)))

    def contains(self, x):
        if isinstance(x, (bool, np.bool_)):
            return False
        if isinstance(x, (int, np.integer)):
            v = int(x)
        elif isinstance(x, np.ndarray) and x.shape == () and np.issubdtype(x.dtype, np.integer):
            v = int(x)
        else:
            return False
        return int(self.start) <= v < int(self.start + self.n)

    def __repr__(self):
        return f"Discrete({int(self.n)})"

    def __eq__(self, other):
        return isinstance(other, Discrete) and self.n == other.n and self.start == other.start


class MultiDiscrete(Space):
    """Arrays of integers, element i in start[i] .. start[i] + nvec[i] - 1: what Gymnasium's
    vector environments make of a Discrete action space, one element a game."""

    def __init__(self, nvec, dtype=np.int64, seed=None, start=None):
        self.nvec = np.array(nvec, dtype=dtype, copy=True)
        if self.nvec.ndim == 0 or np.any(self.nvec < 1):
            raise ValueError(f"nvec must be an array of counts, each at least 1 (got {nvec!r})")
        self.start = (np.zeros_like(self.nvec) if start is None
                      else np.broadcast_to(np.asarray(start, dtype=dtype), self.nvec.shape).copy())
        super().__init__(self.nvec.shape, dtype, seed)

    def sample(self, mask=None):
        if mask is not None:
            raise NotImplementedError("a mask for MultiDiscrete.sample() is Gymnasium's alone")
        draw = self.np_random.integers(0, self.nvec.astype(np.int64), size=self.shape)
        return (draw + self.start).astype(self.dtype)

    def contains(self, x):
        if isinstance(x, (list, tuple)):
            x = np.asarray(x)
        if not isinstance(x, np.ndarray) or x.shape != self.shape or not np.issubdtype(x.dtype, np.integer):
            return False
        return bool(np.all(x >= self.start) and np.all(x < self.start + self.nvec))

    def __repr__(self):
        return f"MultiDiscrete({self.nvec})"

    def __eq__(self, other):
        return (isinstance(other, MultiDiscrete) and self.dtype == other.dtype
                and np.array_equal(self.nvec, other.nvec) and np.array_equal(self.start, other.start))


class Box(Space):
    """Arrays of one shape and dtype, each element between low and high."""

    def __init__(self, low, high, shape=None, dtype=np.float32, seed=None):
        dtype = np.dtype(dtype)
        if shape is None:
            shape = np.broadcast(np.asarray(low), np.asarray(high)).shape
        self.low = np.broadcast_to(np.asarray(low, dtype=dtype), shape).copy()
        self.high = np.broadcast_to(np.asarray(high, dtype=dtype), shape).copy()
        super().__init__(shape, dtype, seed)

    def sample(self):
        if np.issubdtype(self.dtype, np.integer):
            return self.np_random.integers(self.low, self.high.astype(np.int64) + 1, size=self.shape).astype(self.dtype)
        return self.np_random.uniform(self.low, self.high, size=self.shape).astype(self.dtype)

    def contains(self, x):
        if not isinstance(x, np.ndarray):
            try:
                x = np.asarray(x, dtype=self.dtype)
            except (ValueError, TypeError):
                return False
        return (x.shape == self.shape and np.can_cast(x.dtype, self.dtype)
                and bool(np.all(x >= self.low)) and bool(np.all(x <= self.high)))

    def __repr__(self):
        return f"Box({self.low.min()}, {self.high.max()}, {self.shape}, {self.dtype})"

    def __eq__(self, other):
        return (isinstance(other, Box) and self.shape == other.shape and self.dtype == other.dtype
                and np.array_equal(self.low, other.low) and np.array_equal(self.high, other.high))


try:  # Gymnasium's own, where it is installed
    from gymnasium.spaces import Box, Discrete, MultiDiscrete  # noqa: F811
except ImportError:
    pass
