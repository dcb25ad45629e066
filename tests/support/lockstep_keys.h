// lockstep_keys.h -- end-to-end tests: the keys a player program sends the real server
#pragma once

#include <functional>
#include <string>
#include <vector>

// A lock-step game of the real asteroids-server against a player program: the server, on
// a loopback address of its own, plays `frames` frames of game `seed` and records them in
// dir/run.rec; the program, started with argvFor(address) once the server serves (its
// output in dir/NAME.out and dir/NAME.err), plays it and is sent stopSignal when the
// server has ended.
struct LockStepGame {
    std::vector<int> keys;  // the key byte of every recorded frame
    int exitCode = -1;      // the program's, after the signal
};
LockStepGame playLockStep(const std::string &dir, const std::string &name, int seed, int frames,
                          const std::function<std::vector<std::string>(const std::string &)> &argvFor,
                          int stopSignal);

// The same keys in every frame; the first five frames that differ are reported.
void expectSameKeys(const std::vector<int> &arena, const std::vector<int> &recorded);
