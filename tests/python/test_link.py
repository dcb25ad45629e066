"""test_link.py -- Env against the real programs over UDP on loopback: the server's frames and
the arena's verdict on a served policy."""
import json
import os
import socket
import subprocess
import sys

import numpy as np
import pytest

import asteroids
from conftest import WAIT_BOUND, program
from served_policy import Nearest

RECORD_HEADER, RECORD_SIZE, RECORD_PACKET_AT = 16, 1042, 16


def read_recording(path):
    data = path.read_bytes()
    count = (len(data) - RECORD_HEADER) // RECORD_SIZE
    return [data[RECORD_HEADER + i * RECORD_SIZE + RECORD_PACKET_AT:RECORD_HEADER + (i + 1) * RECORD_SIZE]
            for i in range(count)]


def random_actions(seed, n, count):
    return list(np.random.default_rng(seed).integers(0, n, count))


LOCKSTEP_CASES = [
    pytest.param(3, False, lambda: random_actions(3, 13, 2999), id="seed3-random-actions"),
    pytest.param(77, True, lambda: random_actions(77, 32, 2999), id="seed77-random-buttons"),
    pytest.param(500, False, lambda: [7 if f % 2 else 4 for f in range(4999)], id="seed500-spin"),
]


@pytest.mark.parametrize("seed, full, actions", LOCKSTEP_CASES)
def test_env_frames_are_the_lockstep_servers(lockstep_server, seed, full, actions):
    actions = actions()
    env = asteroids.Env(obs_type="frame", full_action_space=full, max_frames=len(actions) + 1)
    obs, _ = env.reset(seed=seed)
    mine = [bytes(obs)]
    rewards = 0.0
    for a in actions:
        obs, reward, terminated, truncated, _ = env.step(a)
        mine.append(bytes(obs))
        rewards += reward
        if terminated or truncated:
            break
    assert rewards > 0
    server = lockstep_server(seed, len(mine))

    link = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    link.settimeout(WAIT_BOUND)
    keys = [0] + [asteroids.action_keys(a, full) for a in actions[:len(mine) - 1]]
    for k, want in zip(keys, mine):
        link.sendto(b"kelvor" + bytes([0x40 | k, 0]), server.address)
        assert link.recv(2048) == want
    link.close()
    report = server.finish()
    assert read_recording(server.record) == mine
    assert rewards == sum(game["score"] for game in report["games"])


def test_a_served_policy_scores_in_the_arena_what_it_scores_in_env(tmp_path):
    arena = program("ASTEROIDS_ARENA")
    frames, seeds = 2500, [4, 5]
    here = os.path.dirname(os.path.abspath(__file__))
    command = f"{sys.executable} {os.path.join(here, 'served_policy.py')} {{host}} {{port}}"
    table = tmp_path / "arena.json"
    done = subprocess.run([arena, "--seeds", f"{seeds[0]}-{seeds[-1]}", "--frames", str(frames), "--jobs", "2",
                           "-q", "--program", f"py={command}", "--json", str(table), "--logs",
                           str(tmp_path / "logs")], capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, done.stdout + done.stderr
    runs = {run["seed"]: run for run in json.loads(table.read_text())["runs"]}
    for seed in seeds:
        env = asteroids.Env(obs_type="objects", max_frames=frames)
        policy = Nearest()
        obs, _ = env.reset(seed=seed)
        total, terminated, truncated = 0.0, False, False
        while not (terminated or truncated):
            obs, reward, terminated, truncated, _ = env.step(policy(obs))
            total += reward
        assert truncated and not terminated   # one game the whole run, as the arena plays it
        assert runs[seed]["score"] == total > 0
