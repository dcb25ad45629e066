// lockstep_keys.cpp -- a player program against the real server in lock step, recorded
#include "support/lockstep_keys.h"

#include "display/recording.h"
#include "support/files.h"
#include "support/loopback.h"
#include "support/process.h"
#include "support/programs.h"
#include "wire/wire.h"

#include <gtest/gtest.h>

using display::RECORD_HEADER_SIZE, display::RECORD_SIZE;

LockStepGame playLockStep(const std::string &dir, const std::string &name, int seed, int frames,
                          const std::function<std::vector<std::string>(const std::string &)> &argvFor,
                          int stopSignal)
{
    LockStepGame game;
    const std::string recordPath = dir + "/run.rec";
    // The server comes first; startOnOwnAddress returns only once it serves, so the player starts
    // against a live server.
    OwnAddressProcess server = startOnOwnAddress(
        [&](const std::string &address) {
            return std::vector<std::string>{SERVER_PROGRAM, "--bind", address, "--port", std::to_string(LINK_PORT),
                                            "--lockstep", "--seed", std::to_string(seed), "--frames",
                                            std::to_string(frames), "--record", recordPath};
        },
        dir + "/server.out", dir + "/server.err");
    // Without a server the result keeps no keys and exit code -1.
    if (server.process == nullptr) {
        ADD_FAILURE() << "the server did not start: " << server.failure;
        return game;
    }
    ChildProcess player(argvFor(server.address), dir + "/" + name + ".out", dir + "/" + name + ".err");
    // EXPECT, not ASSERT, so the player is still signalled and reaped. The server must end before
    // the recording is read, so that it is complete.
    EXPECT_EQ(server.process->wait(300), 0) << readFile(dir + "/server.err");
    player.signal(stopSignal);
    game.exitCode = player.wait(60);

    std::string recording = readFile(recordPath);
    const size_t header = RECORD_HEADER_SIZE, record = RECORD_SIZE;
    // For example, 100 frames need exactly RECORD_HEADER_SIZE + 100 × RECORD_SIZE bytes; any other
    // size means a cut-off or unexpected recording.
    if (recording.size() != header + static_cast<size_t>(frames) * record) {
        ADD_FAILURE() << "the recording has " << recording.size() << " bytes, not " << frames << " frames";
        return game;
    }
    // The key byte is the first byte of each record.
    for (size_t i = 0; i < static_cast<size_t>(frames); ++i)
        game.keys.push_back(static_cast<unsigned char>(recording[header + i * record]));
    return game;
}

void expectSameKeys(const std::vector<int> &arena, const std::vector<int> &recorded)
{
    // On differing lengths ASSERT_EQ returns from this function before any frame is compared.
    ASSERT_EQ(arena.size(), recorded.size());
    int differing = 0;
    for (size_t i = 0; i < arena.size(); ++i)
        if (arena[i] != recorded[i] && differing++ < 5)
            ADD_FAILURE() << "frame " << i + 1 << ": arena keys " << arena[i] << ", server recorded " << recorded[i];
    EXPECT_EQ(differing, 0);
}
