// request_fuzz.cpp -- libFuzzer target: datagrams at the game server, as its loop takes them
//
// Anything on loopback can send the server a datagram.  One input is a run of datagrams,
// each a length byte and that many bytes (the last one cut short by the input's end).
// Each goes through requestKeys() as the serving loop takes it; a request plays and draws
// one frame of a fresh game with its keys, as in lock step, and the frame is recorded.
// Checked: exactly "kelvor", a key byte and 0 is a request and yields that key byte;
// every frame sent has its number and starts with one of the two jumps.
#include "game/game.h"
#include "display/recording.h"
#include "server/serve.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using display::FrameRecord, display::recordOf;
using game::Game, game::gameDraw, game::gameInit, game::gameStep;
using server::requestKeys;

namespace {

Game model;

bool isRequest(const unsigned char *d, int n)
{
    return n == 8 && std::memcmp(d, "kelvor", 6) == 0 && d[7] == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    gameInit(model, 1979);
    unsigned char packet[FRAME_SIZE];
    std::size_t at = 0;
    while (at < size) {
        int length = data[at++];
        if (static_cast<std::size_t>(length) > size - at)
            length = static_cast<int>(size - at);
        const unsigned char *d = data + at;
        at += static_cast<std::size_t>(length);

        int keys = requestKeys(d, length);
        if (keys != (isRequest(d, length) ? d[6] : -1))
            __builtin_trap();
        if (keys < 0)
            continue;
        gameStep(model, keys);
        gameDraw(model, packet);
        FrameRecord r = recordOf(model, keys, model.framesPlayed - 1, packet);
        int word0 = packet[0] | packet[1] << 8;
        if (packet[1024] != (model.framesPlayed & 0xFF) || (word0 != 0xE001 && word0 != 0xE201) ||
            r.keys != keys || std::memcmp(r.packet, packet, FRAME_SIZE) != 0)
            __builtin_trap();
    }
    return 0;
}
