// replays.cpp -- the report's replays: each listed game played once again, its viewer pages written
#include "arena/replays.h"

#include "arena/arena.h"
#include "arena/html.h"
#include "arena/program.h"

#include "display/recording.h"
#include "game/game.h"
#include "net/host.h"
#include "view/viewer.h"
#include "wire/wire.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace arena {

using display::RunFrame, display::gameShapes, display::recordOf, display::runFrameOf;
using game::EVENT_SHIP_LOST;
using net::hostNowNs;
using view::ViewOptions, view::makePages;

Replays::Replays(const std::string &reportDir, int replayFrames)
    : dir_(reportDir), frames_(replayFrames), shapes_(gameShapes())
{
}

// The game of the player's seed, added (with no page yet) when new.
Replays::Game &Replays::gameOf(const ReplayPlayer &player, std::uint32_t seed, long long frames)
{
    Key key{player.stem, seed};
    auto found = games_.find(key);
    if (found == games_.end()) {
        found = games_.emplace(key, Game{player, seed, frames, {}, false, -1, -1, "", {}}).first;
        order_.push_back(key);
    }
    return found->second;
}

void Replays::want(const ReplayPlayer &player, std::uint32_t seed, long long frames, const ReplayPlayer *openAt)
{
    if (openAt != nullptr && openAt->stem != player.stem)
        gameOf(*openAt, seed, frames);   // played for its moment, before this one
    std::vector<std::string> &opens = gameOf(player, seed, frames).openAt;
    std::string at = openAt != nullptr ? openAt->stem : player.stem;
    if (std::find(opens.begin(), opens.end(), at) == opens.end())
        opens.push_back(at);
}

// The frame a page of the game opens at: the first ship lost of the player named by
// openAt (this game's own, or another player's in the same seed, played already); 0
// when that game lost no ship or was not played.
int Replays::momentOf(const Game &game, const std::string &openAt) const
{
    auto other = games_.find({openAt, game.seed});
    const Game &source = other != games_.end() ? other->second : game;
    return std::max(0, source.firstLost);
}

bool Replays::play()
{
    long long start = hostNowNs();
    bool ok = true;
    // A game whose pages open at another player's moment waits for that game; a round
    // that plays none of the waiting (a cycle, which the page never asks for) plays them
    // all, each at the moments known by then.
    for (bool stuck = false;;) {
        bool left = false, progress = false;
        for (const Key &key : order_) {
            Game &game = games_.at(key);
            if (game.played)
                continue;
            bool ready = stuck || std::all_of(game.openAt.begin(), game.openAt.end(), [&](const std::string &at) {
                auto other = games_.find({at, game.seed});
                return at == game.player.stem || other == games_.end() || other->second.played;
            });
            if (!ready) {
                left = true;
                continue;
            }
            ok = playGame(game) && ok;
            progress = true;
        }
        if (!left)
            break;
        stuck = !progress;
    }
    seconds_ = static_cast<double>(hostNowNs() - start) / 1e9;
    return ok;
}

// Plays the game once, recording every frame into run_, and writes a page for each
// moment wanted (one page for moments that share a range).  Sets the game's score,
// first ship lost, trouble and pages.  False when a page cannot be written.
bool Replays::playGame(Game &game)
{
    game.played = true;
    const ReplayPlayer &p = game.player;
    int frames = static_cast<int>(game.frames);
    run_.hasStatus = true;
    run_.seed = game.seed;
    run_.kind = "recording";
    run_.frames.clear();
    run_.frames.reserve(static_cast<std::size_t>(frames));
    std::uint32_t index = 0;
    FrameWatcher keep = [&](const game::Game &g, const unsigned char *packet, int keys) {
        const RunFrame &f = run_.frames.emplace_back(runFrameOf(recordOf(g, keys, index++, packet)));
        if ((f.events & EVENT_SHIP_LOST) && game.firstLost < 0)
            game.firstLost = static_cast<int>(run_.frames.size() - 1);
    };
    ArenaPlayer builtIn;
    RunResult result{};
    if (!p.command.empty()) {
        ArenaProgram program;
        program.name = p.stem;
        program.command = p.command;
        program.logDir = dir_ + "/replays/logs";
        result = playProgramRun(program, game.seed, frames, nullptr, keep);
        if (result.failure != RUN_COMPLETE)
            game.trouble = runFailureText(result, p.label, programLogPath(program, game.seed), frames);
    } else if (arenaPlayerFromName(p.name, &builtIn) && builtIn != ArenaPlayer::Program) {
        result = playRun(builtIn, game.seed, frames, nullptr, nullptr, keep);
    } else {
        game.trouble = "no replay: " + p.label + " is no built-in player, and its file names no program for it";
        return true;
    }
    game.score = result.score;

    // The pages: one per range, each moment's link opening its range at the moment.
    std::vector<ViewOptions> options;
    std::vector<std::string> names, titles;
    for (const std::string &at : game.openAt) {
        int moment = momentOf(game, at);
        ViewOptions o;
        if (frames_ > 0) {
            o.from = std::max(0, moment - frames_ / 2);
            o.count = frames_;
        }
        std::string name = p.stem + "-seed" + std::to_string(game.seed) + "-" + std::to_string(o.from) + ".html";
        game.pages[at] = name;
        if (std::find(names.begin(), names.end(), name) != names.end())
            continue;
        options.push_back(o);
        names.push_back(name);
        titles.push_back(p.label + ", seed " + std::to_string(game.seed));
    }
    std::vector<std::string> html = makePages(run_, shapes_, options, titles);
    bool ok = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::ofstream out(dir_ + "/replays/" + names[i], std::ios::binary);
        out << html[i];
        if (out.flush()) {
            ++written_;
            continue;
        }
        game.trouble = "cannot write " + dir_ + "/replays/" + names[i];
        for (auto &page : game.pages)
            if (page.second == names[i])
                page.second.clear();
        ok = false;
    }
    return ok;
}

Replay Replays::replay(const ReplayPlayer &player, std::uint32_t seed, const ReplayPlayer *openAt) const
{
    Replay r;
    auto found = games_.find({player.stem, seed});
    if (found == games_.end())
        return r;
    const Game &game = found->second;
    r.score = game.score;
    r.trouble = game.trouble;
    std::string at = openAt != nullptr ? openAt->stem : player.stem;
    auto page = game.pages.find(at);
    if (page != game.pages.end() && !page->second.empty())
        r.page = "replays/" + page->second + "#" + std::to_string(momentOf(game, at));
    return r;
}

bool writePairPage(const std::string &reportDir, const std::string &name, std::uint32_t seed,
                   const std::string &labelA, const std::string &pageA, const std::string &labelB,
                   const std::string &pageB)
{
    // The pages sit beside this one: their paths without the folder.
    auto local = [](const std::string &page) { return page.substr(std::string("replays/").size()); };
    const std::string title = "seed " + std::to_string(seed) + ": " + escapeHtml(labelA) + " and " + escapeHtml(labelB);
    // Two halves of the window, the line above them included in its height: nothing
    // scrolls sideways, and each viewer page lays itself out in its half.
    const char *style = "html,body{margin:0;height:100%;overflow:hidden}"
                        "body{display:flex;flex-direction:column;font:14px sans-serif;background:#111;color:#ddd}"
                        "p{margin:0;padding:.3em .6em;flex:none}"
                        "div{display:flex;flex:1;min-height:0}"
                        "iframe{flex:1 1 0;min-width:0;border:0;border-right:1px solid #444}"
                        "iframe:last-child{border-right:0}";
    std::ofstream out(reportDir + "/replays/" + name, std::ios::binary);
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">" << element("title", title) << "\n"
        << element("style", style) << "</head>\n<body>"
        << element("p", "seed " + std::to_string(seed) + ": A " + escapeHtml(labelA) + " (left) and B " +
                            escapeHtml(labelB) + " (right), both opened at B's first ship lost")
        << "\n"
        << element("div", element("iframe", {{"class", "a"}, {"src", local(pageA)}}, "") +
                              element("iframe", {{"class", "b"}, {"src", local(pageB)}}, ""))
        << "\n</body></html>\n";
    return static_cast<bool>(out.flush());
}

}  // namespace arena
