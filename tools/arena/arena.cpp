// arena.cpp -- whole seeded runs in one process: the game model draws, a player answers
#include "arena.h"

#include "cycle/cycle.h"
#include "game/game.h"
#include "run/run.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct PlayerName {
    ArenaPlayer player;
    const char *name;
};

constexpr PlayerName PLAYER_NAMES[] = {
    {ArenaPlayer::Real, "real"},
    {ArenaPlayer::Idle, "idle"},
    {ArenaPlayer::Random, "random"},
    {ArenaPlayer::Spin, "spin"},
};

constexpr int PROGRESS_EVERY = 1024;  // frames between progress calls

// The baselines' key bytes for frame number `frame` (from 1); random ones from the
// run's own generator, so a seed gives the same keys everywhere.
int baselineKeys(ArenaPlayer player, int frame, Rng &random)
{
    switch (player) {
    case ArenaPlayer::Random:
        return KEY_ALWAYS | static_cast<int>(rngNext(random) & 0x1F);
    case ArenaPlayer::Spin:
        return KEY_ALWAYS | KEY_LEFT | (frame % 2 == 0 ? KEY_FIRE : 0);
    default:
        return KEY_ALWAYS;
    }
}

} // namespace

const char *arenaPlayerName(ArenaPlayer player)
{
    for (const PlayerName &p : PLAYER_NAMES)
        if (p.player == player)
            return p.name;
    return "?";
}

bool arenaPlayerFromName(const std::string &name, ArenaPlayer *player)
{
    for (const PlayerName &p : PLAYER_NAMES)
        if (name == p.name) {
            *player = p.player;
            return true;
        }
    return false;
}

// Resets the real player's state first: every run starts as a freshly started player.
// The real player answers through playFrame, the very cycle the main loop runs, and the
// key byte its next request would carry.
RunResult playRun(ArenaPlayer player, std::uint32_t seed, int frames, const std::function<void(int)> &progress,
                  const std::function<void(int, int)> &onKeys)
{
    auto game = std::make_unique<Game>();
    gameInit(*game, seed);
    resetPlayerState();
    Rng random = rngSeeded(seed ^ 0xA5A5A5A5u);

    RunResult result{};
    result.player = player;
    result.seed = seed;
    int keys = KEY_ALWAYS;  // the first request presses nothing
    unsigned char packet[PACKET_SIZE];
    for (int frame = 1; frame <= frames; ++frame) {
        if (onKeys)
            onKeys(frame, keys);
        gameStep(*game, keys);
        gameDraw(*game, packet);
        if (game->ship.state == ShipState::Alive)
            ++result.framesWithShip;

        if (player == ArenaPlayer::Real) {
            playFrame(packet);
            keys = requestKeyByte();
        } else {
            keys = baselineKeys(player, frame, random);
        }
        if (progress && frame % PROGRESS_EVERY == 0)
            progress(frame);
    }

    result.frames = frames;
    for (const GameStats &s : game->games) {
        ++result.games;
        result.score += s.score;
        result.bestGame = std::max(result.bestGame, s.score);
        result.shipsLost += s.shipsLost;
        result.asteroids += s.asteroids[LARGE] + s.asteroids[MEDIUM] + s.asteroids[SMALL];
        result.saucers += s.saucers[0] + s.saucers[1];
        result.shots += s.shotsFired;
        result.hyperspaceSurvived += s.hyperspaceSurvived;
        result.hyperspaceFailed += s.hyperspaceFailed;
    }
    return result;
}
