"""conftest.py -- what the tests of the package asteroids share: programs, addresses, waits.

The package comes from PYTHONPATH (the build's python/ folder, as ctest sets it); the
programs from ASTEROIDS_SERVER and ASTEROIDS_ARENA.  Every server runs on a loopback
address of this run's own, drawn at random from 127.0.0.0/8 as tests/support/loopback.h
draws them, so that two test runs on one machine never meet.  Waits are for what a program
shows, within generous bounds, never for a time.
"""
import json
import os
import random
import re
import socket
import subprocess
import time

import pytest

WAIT_BOUND = 120.0       # seconds: a loaded machine starts a program slowly


def program(variable):
    path = os.environ.get(variable)
    if not path or not os.path.exists(path):
        pytest.skip(f"{variable} does not name a built program")
    return path


def own_loopback_address(port=1979):
    """An address of 127.1.0.1 .. 127.254.255.254 whose UDP port was free a moment ago."""
    draw = random.SystemRandom()
    for _ in range(200):
        address = f"127.{draw.randint(1, 254)}.{draw.randint(0, 255)}.{draw.randint(1, 254)}"
        probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            probe.bind((address, port))
            return address
        except OSError:
            continue
        finally:
            probe.close()
    raise RuntimeError("no free loopback address after 200 draws")


class LockstepServer:
    """asteroids-server --lockstep on an address of this run's own, port chosen by the system."""

    def __init__(self, tmp_path, seed, frames):
        self.record = tmp_path / "server.rec"
        self.report = tmp_path / "server.json"
        self.err = tmp_path / "server.err"
        server = program("ASTEROIDS_SERVER")
        for _ in range(20):
            address = own_loopback_address()
            with open(self.err, "w") as err:
                self.process = subprocess.Popen(
                    [server, "--lockstep", "--bind", address, "--port", "0", "--seed", str(seed), "--frames",
                     str(frames), "--record", str(self.record), "--report", str(self.report)],
                    stdout=subprocess.DEVNULL, stderr=err)
            port = self._wait_for_port()
            if port is not None:
                self.address = (address, port)
                return
            self.process.wait()
            if self.process.returncode != 2:   # 2: the address was taken meanwhile; draw again
                break
        raise RuntimeError(f"the server did not start: {self.err.read_text()}")

    def _wait_for_port(self):
        deadline = time.monotonic() + WAIT_BOUND
        while time.monotonic() < deadline:
            match = re.search(r" game on [0-9.]+:(\d+)", self.err.read_text())
            if match:
                return int(match.group(1))
            if self.process.poll() is not None:
                return None
            time.sleep(0.01)
        return None

    def finish(self):
        """Waits for the server to stop after its frames; its report."""
        self.process.wait(timeout=WAIT_BOUND)
        return json.loads(self.report.read_text())

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


@pytest.fixture
def lockstep_server(tmp_path):
    servers = []

    def start(seed, frames):
        servers.append(LockstepServer(tmp_path, seed, frames))
        return servers[-1]

    yield start
    for s in servers:
        s.close()
