// replays.h -- the report's replays: each listed game played once again, its viewer pages written
//
// The page asks first (want) for every replay it will link, then has them played (play):
// each player's seed is played once, however many pages of it are wanted, recording
// every frame; the viewer's own code (lib/view) writes its pages into the folder
// "replays" beside the report, and the recording is let go before the next game.  A
// program's game is played through its command, which is so started once per game.
#pragma once

#include "display/shapes.h"
#include "display/run.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace arena {

// A player whose games are played again.
struct ReplayPlayer {
    std::string name;       // a built-in player's name, or a program's in its file
    std::string label;      // shown on the pages
    std::string stem;       // the replays' file names start with it (one per player)
    std::string command;    // a program's command (from the file's "programs"); empty for a built-in player
};

// A game replayed, as a link shows it.
struct Replay {
    std::string page;           // relative to the report, with the frame to open at after '#'; empty: none
    long long score = -1;       // of the replay, to check against the table; -1 when not played
    std::string trouble;        // why it could not be replayed as it was played
};

class Replays {
public:
    // Pages go to reportDir/replays, each of replayFrames frames (0: the whole run).
    Replays(const std::string &reportDir, int replayFrames);

    // Asks for the page of the player's seed (a run of `frames` frames) opened at the
    // player's first ship lost, or at openAt's first ship lost in the same seed (a pair
    // side by side): openAt's game is then played too, first, and must not itself open
    // at this player's.
    void want(const ReplayPlayer &player, std::uint32_t seed, long long frames, const ReplayPlayer *openAt = nullptr);

    // Plays each wanted game once and writes its pages.  Returns false when a page
    // cannot be written (its Replay then says so).
    bool play();

    // The page asked for by want, after play.
    Replay replay(const ReplayPlayer &player, std::uint32_t seed, const ReplayPlayer *openAt = nullptr) const;

    double seconds() const { return seconds_; }   // that play took
    int written() const { return written_; }      // pages

private:
    struct Game {
        ReplayPlayer player;
        std::uint32_t seed = 0;
        long long frames = 0;
        std::vector<std::string> openAt;   // stems of the players whose first ship lost a page opens at
        bool played = false;
        long long score = -1;
        int firstLost = -1;                // frame of the first ship lost, from 0; -1 none
        std::string trouble;
        std::map<std::string, std::string> pages;   // openAt's stem -> page name, or "" when not written
    };
    using Key = std::pair<std::string, std::uint32_t>;   // stem, seed

    Game &gameOf(const ReplayPlayer &player, std::uint32_t seed, long long frames);
    int momentOf(const Game &game, const std::string &openAt) const;
    bool playGame(Game &game);

    std::string dir_;
    int frames_;
    display::SubroutineShapes shapes_;
    std::map<Key, Game> games_;
    std::vector<Key> order_;      // as first wanted
    display::RecordedRun run_;    // the game being written, kept to reuse its room
    double seconds_ = 0;
    int written_ = 0;
};

// Writes reportDir/replays/name: two replay pages (their paths relative to the report,
// as Replay::page) side by side, A on the left, each filling half of the window.  False
// when the file cannot be written.
bool writePairPage(const std::string &reportDir, const std::string &name, std::uint32_t seed,
                   const std::string &labelA, const std::string &pageA, const std::string &labelB,
                   const std::string &pageB);

}  // namespace arena
