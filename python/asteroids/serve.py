"""serve.py -- a Python policy as a player over the game server's UDP link.

The loop of every player: send a request with the keys, receive a frame, read the
observation from it as Env does, ask the policy for the next action.  The first request
presses nothing, so the first observation is the one Env.reset gives for the server's seed.
"""
import socket

from . import _asteroids

KEY_ALWAYS = 0x40          # set in every request's key byte, as the project's players send it


def serve(policy, host="127.0.0.1", port=1979, obs_type="objects", full_action_space=False,
          image_size=(84, 84), max_frames=None, resend_after=1.0):
    """Plays policy(obs) -> action against the server at host:port until max_frames frames
    have come (None: until the process is stopped, as asteroids-arena stops its programs).
    Returns the number of frames played.  A second without a frame sends the request again."""
    from . import _action_number, _image_size, ACTIONS, FULL_ACTIONS
    size = _image_size(image_size)
    n = FULL_ACTIONS if full_action_space else len(ACTIONS)
    keys_of = list(range(FULL_ACTIONS)) if full_action_space else [keys for _, keys in ACTIONS]
    _asteroids.observe(bytes(_asteroids.FRAME_SIZE), obs_type, size)   # a bad obs_type fails here, before the link
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.settimeout(resend_after)
    address = (host, int(port))
    keys = 0
    frames = 0
    try:
        while max_frames is None or frames < max_frames:
            sock.sendto(_asteroids.REQUEST_WORD + bytes([KEY_ALWAYS | keys, 0]), address)
            try:
                frame = sock.recv(2048)
            except socket.timeout:
                continue
            if len(frame) != _asteroids.FRAME_SIZE:
                continue
            frame = _newest(sock, frame, resend_after)
            frames += 1
            keys = keys_of[_action_number(policy(_asteroids.observe(frame, obs_type, size)), n)]
    finally:
        sock.close()
    return frames


def _newest(sock, frame, timeout):
    """The last frame waiting: a request sent again is answered twice."""
    sock.setblocking(False)
    try:
        while True:
            try:
                more = sock.recv(2048)
            except (BlockingIOError, InterruptedError):
                return frame
            if len(more) == _asteroids.FRAME_SIZE:
                frame = more
    finally:
        sock.settimeout(timeout)
