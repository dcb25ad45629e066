"""test_install.py -- the package as `cmake --install` leaves it, imported from the prefix alone."""
import os
import subprocess
import sys

import pytest


def test_the_package_imports_from_an_installed_prefix(tmp_path):
    build = os.environ.get("AST_BUILD_DIR")
    cmake = os.environ.get("AST_CMAKE", "cmake")
    if not build:
        pytest.skip("AST_BUILD_DIR does not name the build folder")
    prefix = tmp_path / "prefix"
    subprocess.run([cmake, "--install", build, "--prefix", str(prefix), "--component", "python"], check=True,
                   capture_output=True, timeout=600)
    packages = prefix / "lib" / "python3" / "dist-packages"
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["PYTHONPATH"] = str(packages)
    script = ("import asteroids, sys\n"
              "env = asteroids.Env(obs_type='pixels')\n"
              "obs, info = env.reset(seed=1)\n"
              "print(asteroids.__file__, obs.shape, info['frame'])\n")
    done = subprocess.run([sys.executable, "-c", script], env=env, cwd=tmp_path, capture_output=True, text=True,
                          timeout=600)
    assert done.returncode == 0, done.stderr
    where, shape = done.stdout.split(" ", 1)
    assert where.startswith(str(packages / "asteroids")) and shape.strip() == "(84, 84) 1"
