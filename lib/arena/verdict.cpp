// verdict.cpp -- arena results as one self-contained HTML page, with a replay of each game it lists
#include "arena/verdict.h"

#include "arena/arena.h"
#include "arena/compare.h"
#include "arena/program.h"
#include "arena/report.h"

#include "display/recording.h"
#include "display/run.h"
#include "display/shapes.h"
#include "game/game.h"
#include "net/host.h"
#include "view/viewer.h"
#include "wire/wire.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace arena {

using display::FrameRecord, display::RecordedRun, display::RunFrame, display::SubroutineShapes,
      display::gameShapes, display::recordOf;
using game::EVENT_SHIP_LOST, game::Game;
using net::hostNowNs;
using view::ViewOptions, view::makePage;

namespace {

constexpr int HISTOGRAM_BINS = 24;
constexpr int PLOT_WIDTH = 460, PLOT_HEIGHT = 150, PLOT_MARGIN = 28;

std::string escape(const std::string &text)
{
    std::string out;
    for (char c : text)
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    return out;
}

std::string number(double v, const char *format = "%.1f")
{
    char text[48];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// A player on the page: its name in its file, the label it is shown with, its runs.
struct Entrant {
    std::string name;
    std::string label;      // the name, or "NAME (A)" when both files' players share it
    std::string stem;       // the replays' file names start with it
    std::string path;
    std::string command;    // a program's command, from the file's "programs"
    std::vector<RunRow> runs;
};

// A game replayed: its page and the frames where a ship was lost.
struct Replay {
    std::string page;           // relative to the report, with the frame to open at
    std::vector<int> shipLost;  // frame numbers (from 0)
    long long score = -1;       // of the replay, to check against the table
    std::string trouble;        // why it could not be replayed as it was played
};

// A histogram as inline SVG: bars of class "bar" (their count in data-count), the axis
// from the smallest to the largest value, an upright line at each mark, a shaded band.
std::string histogram(const std::string &caption, const std::vector<double> &values, bool whole,
                      const std::vector<std::pair<double, std::string>> &marks = {}, double bandLow = 0,
                      double bandHigh = 0)
{
    std::string svg = "<figure><svg class=\"histogram\" viewBox=\"0 0 " + std::to_string(PLOT_WIDTH) + " " +
                      std::to_string(PLOT_HEIGHT + PLOT_MARGIN) + "\" width=\"" + std::to_string(PLOT_WIDTH) +
                      "\" height=\"" + std::to_string(PLOT_HEIGHT + PLOT_MARGIN) + "\">";
    if (values.empty())
        return svg + "</svg><figcaption>" + escape(caption) + ": no runs</figcaption></figure>\n";
    double low = *std::min_element(values.begin(), values.end());
    double high = *std::max_element(values.begin(), values.end());
    for (const auto &m : marks) {
        low = std::min(low, m.first);
        high = std::max(high, m.first);
    }
    int bins = HISTOGRAM_BINS;
    if (whole && high - low + 1 <= HISTOGRAM_BINS) {   // whole numbers: a bar each
        bins = static_cast<int>(high - low + 1);
        high = low + bins;
    } else if (high <= low) {
        high = low + 1;
    }
    double width = (high - low) / bins;
    std::vector<int> counts(static_cast<std::size_t>(bins), 0);
    for (double v : values)
        counts[static_cast<std::size_t>(std::clamp(static_cast<int>((v - low) / width), 0, bins - 1))]++;
    int most = *std::max_element(counts.begin(), counts.end());
    auto xOf = [&](double v) { return (v - low) / (high - low) * PLOT_WIDTH; };
    if (bandHigh > bandLow)
        svg += "<rect class=\"band\" x=\"" + number(xOf(bandLow)) + "\" y=\"0\" width=\"" +
               number(std::max(1.0, xOf(bandHigh) - xOf(bandLow))) + "\" height=\"" + std::to_string(PLOT_HEIGHT) +
               "\"/>";
    double barWidth = static_cast<double>(PLOT_WIDTH) / bins;
    for (int i = 0; i < bins; ++i) {
        double h = most > 0 ? static_cast<double>(counts[i]) * (PLOT_HEIGHT - 4) / most : 0;
        svg += "<rect class=\"bar\" data-count=\"" + std::to_string(counts[i]) + "\" x=\"" + number(i * barWidth) +
               "\" y=\"" + number(PLOT_HEIGHT - h) + "\" width=\"" + number(std::max(1.0, barWidth - 1)) +
               "\" height=\"" + number(h) + "\"><title>" + number(low + i * width, "%.0f") + " to " +
               number(low + (i + 1) * width, "%.0f") + ": " + std::to_string(counts[i]) + "</title></rect>";
    }
    for (const auto &m : marks)
        svg += "<line class=\"mark\" x1=\"" + number(xOf(m.first)) + "\" x2=\"" + number(xOf(m.first)) +
               "\" y1=\"0\" y2=\"" + std::to_string(PLOT_HEIGHT) + "\"/><text x=\"" + number(xOf(m.first) + 3) +
               "\" y=\"12\">" + escape(m.second) + "</text>";
    svg += "<text x=\"0\" y=\"" + std::to_string(PLOT_HEIGHT + 18) + "\">" + number(low, "%.0f") +
           "</text><text x=\"" + std::to_string(PLOT_WIDTH) + "\" y=\"" + std::to_string(PLOT_HEIGHT + 18) +
           "\" text-anchor=\"end\">" + number(high, "%.0f") + "</text></svg><figcaption>" + escape(caption) +
           "</figcaption></figure>\n";
    return svg;
}

// A file name's part made of a label: letters, digits and '_', other runs of characters one '-'
// ("real (A)" is "real-A").
std::string fileStem(const std::string &label)
{
    std::string out;
    for (char c : label) {
        char kept = std::isalnum(static_cast<unsigned char>(c)) || c == '_' ? c : '-';
        if (kept != '-' || (!out.empty() && out.back() != '-'))
            out += kept;
    }
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out.empty() ? "player" : out;
}

// Reads a file's runs and its programs' commands.
bool readEntrants(const std::string &path, std::vector<RunRow> *rows, std::map<std::string, std::string> *programs,
                  std::string *error)
{
    if (!readRuns(path, rows, error))
        return false;
    std::ifstream in(path);
    nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.contains("programs") && json["programs"].is_object())
        for (const auto &p : json["programs"].items())
            if (p.value().is_string())
                (*programs)[p.key()] = p.value().get<std::string>();
    return true;
}

// The games a list shows: the ten of lowest and of highest score.
std::vector<RunRow> extremes(std::vector<RunRow> runs, bool best)
{
    std::stable_sort(runs.begin(), runs.end(), [&](const RunRow &x, const RunRow &y) {
        return best ? x.run.score > y.run.score : x.run.score < y.run.score;
    });
    if (runs.size() > static_cast<std::size_t>(GAMES_LISTED))
        runs.resize(GAMES_LISTED);
    return runs;
}

class Replayer {
public:
    Replayer(const std::string &reportDir, int replayFrames) : dir_(reportDir), frames_(replayFrames) {}

    // The entrant's seed played again: where its ships were lost, its score, or why it
    // could not be played (kept, so that a seed is played once for this).
    const Replay &played(const Entrant &e, std::uint32_t seed, long long frames)
    {
        std::string key = e.stem + "/" + std::to_string(seed);
        auto known = played_.find(key);
        if (known != played_.end())
            return known->second;
        RecordedRun run;
        Replay &r = played_[key];
        play(e, seed, static_cast<int>(frames), &run, &r);
        return r;
    }

    // The viewer's page of the entrant's seed around frame `at` (its first ship lost when
    // at is -1); the link opens the page there.  A page is written once however often
    // it is listed.
    Replay replay(const Entrant &e, std::uint32_t seed, long long frames, int at = -1)
    {
        Replay r = played(e, seed, frames);
        if (!r.trouble.empty() && r.score < 0)
            return r;
        int moment = at >= 0 ? at : r.shipLost.empty() ? 0 : r.shipLost.front();
        ViewOptions options;
        if (frames_ > 0) {
            options.from = std::max(0, moment - frames_ / 2);
            options.count = frames_;
        }
        std::string name = e.stem + "-seed" + std::to_string(seed) + "-" + std::to_string(options.from) + ".html";
        r.page = "replays/" + name + "#" + std::to_string(moment);
        if (!written_.insert(name).second)
            return r;
        long long start = hostNowNs();
        RecordedRun run;
        Replay again;
        play(e, seed, static_cast<int>(frames), &run, &again);
        std::string html = makePage(run, shapes_, options, e.label + ", seed " + std::to_string(seed));
        std::ofstream out(dir_ + "/replays/" + name, std::ios::binary);
        out << html;
        if (!out.flush()) {
            r.trouble = "cannot write " + dir_ + "/replays/" + name;
            r.page.clear();
            failed_ = true;
        }
        seconds_ += static_cast<double>(hostNowNs() - start) / 1e9;
        return r;
    }

    double seconds() const { return seconds_; }
    int written() const { return static_cast<int>(written_.size()); }
    bool failed() const { return failed_; }

private:
    bool play(const Entrant &e, std::uint32_t seed, int frames, RecordedRun *run, Replay *r)
    {
        run->hasStatus = true;
        run->seed = seed;
        run->kind = "recording";
        std::uint32_t index = 0;
        FrameWatcher keep = [&](const Game &g, const unsigned char *packet, int keys) {
            FrameRecord record = recordOf(g, keys, index++, packet);
            RunFrame f;
            std::copy(record.packet, record.packet + FRAME_SIZE, f.packet.begin());
            f.keys = record.keys;
            f.events = record.events;
            f.game = record.gameNumber;
            f.score = record.score;
            f.ships = record.ships;
            f.wave = record.wave;
            f.index = record.frameIndex;
            run->frames.push_back(f);
        };
        ArenaPlayer builtIn;
        RunResult result{};
        if (!e.command.empty()) {
            ArenaProgram program;
            program.name = e.stem;
            program.command = e.command;
            program.logDir = dir_ + "/replays/logs";
            result = playProgramRun(program, seed, frames, nullptr, keep);
            if (result.failure != RUN_COMPLETE)
                r->trouble = runFailureText(result, e.label, programLogPath(program, seed), frames);
        } else if (arenaPlayerFromName(e.name, &builtIn) && builtIn != ArenaPlayer::Program) {
            result = playRun(builtIn, seed, frames, nullptr, nullptr, keep);
        } else {
            r->trouble = "no replay: " + e.label + " is no built-in player, and its file names no program for it";
            return false;
        }
        r->score = result.score;
        for (std::size_t i = 0; i < run->frames.size(); ++i)
            if (run->frames[i].events & EVENT_SHIP_LOST)
                r->shipLost.push_back(static_cast<int>(i));
        return !run->frames.empty();
    }

    std::string dir_;
    int frames_;
    SubroutineShapes shapes_ = gameShapes();
    std::map<std::string, Replay> played_;
    std::set<std::string> written_;
    double seconds_ = 0;
    bool failed_ = false;
};

// A link to a replay, or why there is none; a replay whose score differs from the
// table's says so.
std::string replayLink(const Replay &r, long long tableScore, const std::string &text = "replay")
{
    std::string html;
    if (!r.page.empty())
        html = "<a class=\"replay\" href=\"" + escape(r.page) + "\">" + escape(text) + "</a>";
    if (!r.trouble.empty())
        html += " <span class=\"trouble\">" + escape(r.trouble) + "</span>";
    else if (r.score != tableScore)
        html += " <span class=\"trouble\">the replay scores " + std::to_string(r.score) + "</span>";
    return html;
}

std::string summaryRow(const Entrant &e)
{
    std::vector<long long> scores;
    double lost = 0, asteroids = 0, total = 0;
    for (const RunRow &r : e.runs) {
        scores.push_back(r.run.score);
        total += static_cast<double>(r.run.score);
        lost += static_cast<double>(r.run.shipsLost);
        asteroids += static_cast<double>(r.run.asteroids);
    }
    std::sort(scores.begin(), scores.end());
    std::size_t n = scores.size();
    double mean = total / static_cast<double>(n);
    double median = n % 2 ? static_cast<double>(scores[n / 2]) : (scores[n / 2 - 1] + scores[n / 2]) / 2.0;
    return "<tr><td>" + escape(e.label) + "</td><td>" + std::to_string(n) + "</td><td>" + number(mean) + "</td><td>" +
           number(median) + "</td><td>" + std::to_string(scores.front()) + "</td><td>" + std::to_string(scores.back()) +
           "</td><td>" + number(lost / static_cast<double>(n), "%.2f") + "</td><td>" +
           number(asteroids / static_cast<double>(n)) + "</td></tr>\n";
}

const char *STYLE = R"(<style>
body { font: 14px/1.4 sans-serif; margin: 1.5em; color: #222; background: #fdfdfd; }
table { border-collapse: collapse; margin: .5em 0 1em; }
td, th { border: 1px solid #ccc; padding: 2px 8px; text-align: right; }
th { background: #eee; } td:first-child { text-align: left; }
figure { display: inline-block; margin: 0 1.5em 1em 0; }
figcaption { font-size: 12px; color: #555; }
svg.histogram { background: #fff; border: 1px solid #ddd; }
svg .bar { fill: #4a78b5; } svg .band { fill: #f3d27a; } svg .mark { stroke: #c0392b; stroke-width: 1.5; }
svg text { font-size: 11px; fill: #333; }
.players { display: flex; flex-wrap: wrap; gap: 0 2.5em; } .lists { display: flex; gap: 1.5em; }
.trouble { color: #b03030; }
</style>
)";

std::string gamesTable(const std::string &title, const std::vector<RunRow> &rows, const Entrant &e, Replayer &replayer)
{
    std::string html = "<h4>" + escape(title) + "</h4>\n<table class=\"games\"><tr><th>seed</th><th>score</th>"
                       "<th>ships lost</th><th>asteroids</th><th></th></tr>\n";
    for (const RunRow &r : rows) {
        Replay replay = replayer.replay(e, r.run.seed, r.run.frames);
        html += "<tr><td>" + std::to_string(r.run.seed) + "</td><td>" + std::to_string(r.run.score) + "</td><td>" +
                std::to_string(r.run.shipsLost) + "</td><td>" + std::to_string(r.run.asteroids) + "</td><td>" +
                replayLink(replay, r.run.score) + "</td></tr>\n";
    }
    return html + "</table>\n";
}

// The page that shows both players' replays of a seed side by side.
bool writePairPage(const std::string &dir, const std::string &name, std::uint32_t seed, const Entrant &a,
                   const Replay &ra, const Entrant &b, const Replay &rb)
{
    auto local = [](const std::string &page) { return page.substr(std::string("replays/").size()); };
    std::ofstream out(dir + "/replays/" + name, std::ios::binary);
    out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>seed " << seed << ": " << escape(a.label)
        << " and " << escape(b.label) << "</title>\n<style>body{margin:0;font:14px sans-serif;background:#111;color:#ddd}"
        << "div{display:flex;height:calc(100vh - 2em)}iframe{flex:1;border:0;border-right:1px solid #444}"
        << "p{margin:0;padding:.3em .6em;height:1.4em}</style></head>\n<body><p>seed " << seed << ": A "
        << escape(a.label) << " (left) and B " << escape(b.label)
        << " (right), both opened at B's first ship lost</p>\n<div><iframe class=\"a\" src=\"" << escape(local(ra.page))
        << "\"></iframe><iframe class=\"b\" src=\"" << escape(local(rb.page)) << "\"></iframe></div>\n</body></html>\n";
    return static_cast<bool>(out.flush());
}

std::string pairedRow(const char *measure, const PairedTest &t)
{
    return std::string("<tr><td>") + measure + "</td><td>" + number(t.mean, "%+.1f") + "</td><td>" +
           (t.interval ? number(t.low, "%+.1f") + " .. " + number(t.high, "%+.1f") : "(one seed)") + "</td><td>" +
           std::to_string(t.better) + "</td><td>" + std::to_string(t.worse) + "</td><td>" + std::to_string(t.ties) +
           "</td></tr>\n";
}

std::string comparison(const PairedRuns &paired, const Entrant &a, const Entrant &b, const std::string &dir,
                       Replayer &replayer, bool *failed)
{
    std::vector<double> score, lost, asteroids;
    std::vector<std::pair<long long, std::uint32_t>> bySeed;   // B - A score, seed
    for (const auto &entry : paired.a) {
        const RunRow &ra = entry.second, &rb = paired.b.at(entry.first);
        score.push_back(static_cast<double>(rb.run.score - ra.run.score));
        lost.push_back(static_cast<double>(rb.run.shipsLost - ra.run.shipsLost));
        asteroids.push_back(static_cast<double>(rb.run.asteroids - ra.run.asteroids));
        bySeed.push_back({rb.run.score - ra.run.score, entry.first});
    }
    PairedTest s = pairedTest(score, true);
    const char *verdict = !s.interval   ? "no difference shown (one seed gives no interval)"
                          : s.low > 0  ? "better: B scores more than A"
                          : s.high < 0 ? "worse: B scores less than A"
                                       : "no difference shown";
    std::string html = "<h2>B against A</h2>\n<p>A: " + escape(a.label) + " in " + escape(a.path) + "<br>B: " +
                       escape(b.label) + " in " + escape(b.path) + "<br>" + std::to_string(paired.a.size()) +
                       " seeds paired, " + std::to_string(paired.frames) + " frames each</p>\n" +
                       "<table class=\"paired\"><tr><th>per seed</th><th>mean B-A</th><th>95% confidence interval</th>"
                       "<th>B better</th><th>B worse</th><th>ties</th></tr>\n" +
                       pairedRow("score", s) + pairedRow("ships lost", pairedTest(lost, false)) +
                       pairedRow("asteroids", pairedTest(asteroids, true)) + "</table>\n<p class=\"verdict\">verdict: " +
                       verdict + "</p>\n";
    std::vector<std::pair<double, std::string>> marks = {{0.0, "0"}, {s.mean, "mean"}};
    html += histogram("score B - A per seed; the band: the mean's 95% interval", score, true, marks,
                      s.interval ? s.low : 0, s.interval ? s.high : 0);
    html += histogram("ships lost B - A per seed", lost, true, {{0.0, "0"}});

    std::stable_sort(bySeed.begin(), bySeed.end());
    html += "<h3>The games where B did worst against A</h3>\n<table class=\"worst-pairs\"><tr><th>seed</th><th>A score"
            "</th><th>B score</th><th>B - A</th><th>A ships lost</th><th>B ships lost</th><th></th></tr>\n";
    for (std::size_t i = 0; i < bySeed.size() && i < static_cast<std::size_t>(GAMES_LISTED); ++i) {
        std::uint32_t seed = bySeed[i].second;
        const RunRow &ra = paired.a.at(seed), &rb = paired.b.at(seed);
        const Replay &first = replayer.played(b, seed, paired.frames);
        int moment = first.shipLost.empty() ? 0 : first.shipLost.front();
        Replay replayB = replayer.replay(b, seed, paired.frames, moment);
        Replay replayA = replayer.replay(a, seed, paired.frames, moment);
        std::string links = replayLink(replayA, ra.run.score, "A") + " " + replayLink(replayB, rb.run.score, "B");
        if (!replayA.page.empty() && !replayB.page.empty()) {
            std::string name = "pair-seed" + std::to_string(seed) + ".html";
            if (writePairPage(dir, name, seed, a, replayA, b, replayB))
                links += " <a class=\"pair\" href=\"replays/" + name + "\">side by side</a>";
            else
                *failed = true;
        }
        html += "<tr><td>" + std::to_string(seed) + "</td><td>" + std::to_string(ra.run.score) + "</td><td>" +
                std::to_string(rb.run.score) + "</td><td>" + std::to_string(rb.run.score - ra.run.score) + "</td><td>" +
                std::to_string(ra.run.shipsLost) + "</td><td>" + std::to_string(rb.run.shipsLost) + "</td><td>" + links +
                "</td></tr>\n";
    }
    html += "</table>\n<details><summary>every seed's difference</summary>\n<table class=\"differences\"><tr><th>seed"
            "</th><th>A score</th><th>B score</th><th>B - A</th></tr>\n";
    for (const auto &entry : paired.a)
        html += "<tr><td>" + std::to_string(entry.first) + "</td><td>" + std::to_string(entry.second.run.score) +
                "</td><td>" + std::to_string(paired.b.at(entry.first).run.score) + "</td><td>" +
                std::to_string(paired.b.at(entry.first).run.score - entry.second.run.score) + "</td></tr>\n";
    return html + "</table></details>\n";
}

} // namespace

int writeVerdict(const VerdictRequest &request)
{
    std::string error;
    std::vector<Entrant> entrants;
    std::map<std::string, std::string> programsA, programsB;
    std::vector<RunRow> rowsA, rowsB;
    auto fail = [&](int code, const std::string &why) {
        std::fprintf(stderr, "asteroids-arena report: %s\n", why.c_str());
        return code;
    };
    if (!readEntrants(request.files[0], &rowsA, &programsA, &error) ||
        (request.files.size() > 1 && !readEntrants(request.files[1], &rowsB, &programsB, &error)))
        return fail(1, error);

    // The players: A and B of a comparison, or every player of one file.
    PairedRuns paired;
    bool compare = request.files.size() > 1 || request.players.size() == 2;
    if (compare) {
        CompareRequest c{request.files[0], request.files.size() > 1 ? request.files[1] : "", request.players, ""};
        if (int code = pairResults(c, &paired, &error); code != 0)
            return fail(code, error);
        for (int side = 0; side < 2; ++side) {
            Entrant e;
            e.name = side == 0 ? paired.playerA : paired.playerB;
            e.path = side == 0 ? paired.pathA : paired.pathB;
            e.label = paired.playerA == paired.playerB ? e.name + (side == 0 ? " (A)" : " (B)") : e.name;
            const auto &programs = side == 0 || request.files.size() == 1 ? programsA : programsB;
            if (programs.count(e.name))
                e.command = programs.at(e.name);
            for (const auto &entry : side == 0 ? paired.a : paired.b)
                e.runs.push_back(entry.second);
            entrants.push_back(e);
        }
    } else {
        std::vector<std::string> names = request.players;
        if (names.empty())
            for (const RunRow &r : rowsA)
                if (std::find(names.begin(), names.end(), r.player) == names.end())
                    names.push_back(r.player);
        for (const std::string &name : names) {
            Entrant e{name, name, "", request.files[0], programsA.count(name) ? programsA[name] : "", {}};
            for (const RunRow &r : rowsA)
                if (r.player == name)
                    e.runs.push_back(r);
            if (e.runs.empty())
                return fail(2, request.files[0] + " holds no run of player " + name);
            entrants.push_back(e);
        }
        if (entrants.size() == 2) {   // two players of one file: compare them too
            CompareRequest c{request.files[0], "", {entrants[0].name, entrants[1].name}, ""};
            if (pairResults(c, &paired, &error) == 0)
                compare = true;
        }
    }
    for (Entrant &e : entrants)
        e.stem = fileStem(e.label);

    std::filesystem::path page(request.output);
    std::string dir = page.parent_path().empty() ? "." : page.parent_path().string();
    std::error_code made;
    std::filesystem::create_directories(dir + "/replays", made);
    if (made)
        return fail(1, "cannot make " + dir + "/replays: " + made.message());

    Replayer replayer(dir, request.replayFrames);
    long long frames = entrants[0].runs.front().run.frames;
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>asteroids-arena: "
                       "the verdict</title>\n" + std::string(STYLE) + "</head><body>\n<h1>asteroids-arena: ";
    for (std::size_t i = 0; i < entrants.size(); ++i)
        html += (i ? (compare ? " against " : ", ") : "") + escape(entrants[i].label);
    html += "</h1>\n<p>" + std::to_string(entrants[0].runs.size()) + " seeds, " + std::to_string(frames) +
            " frames per run; from ";
    for (std::size_t i = 0; i < request.files.size(); ++i)
        html += (i ? " and " : "") + escape(request.files[i]);
    html += ". Each game listed links to its replay";
    if (request.replayFrames > 0)
        html += " (" + std::to_string(request.replayFrames) + " frames around its first ship lost)";
    html += ".</p>\n<h2>Summary</h2>\n<table class=\"summary\"><tr><th>player</th><th>runs</th><th>mean</th><th>median"
            "</th><th>min</th><th>max</th><th>ships lost</th><th>asteroids</th></tr>\n";
    for (const Entrant &e : entrants)
        html += summaryRow(e);
    html += "</table>\n<p>score: all games of a run; ships lost and asteroids: the mean per run.</p>\n";
    html += "<div class=\"players\">\n";
    for (const Entrant &e : entrants) {
        std::vector<double> scores, lost;
        for (const RunRow &r : e.runs) {
            scores.push_back(static_cast<double>(r.run.score));
            lost.push_back(static_cast<double>(r.run.shipsLost));
        }
        html += "<div class=\"player\"><h3>" + escape(e.label) + "</h3>\n" +
                histogram(e.label + ": score of " + std::to_string(e.runs.size()) + " runs", scores, false) +
                histogram(e.label + ": ships lost per run", lost, true) +
                "<div class=\"lists\"><div>" + gamesTable("the ten worst games", extremes(e.runs, false), e, replayer) +
                "</div><div>" + gamesTable("the ten best games", extremes(e.runs, true), e, replayer) +
                "</div></div></div>\n";
    }
    html += "</div>\n";
    bool failed = false;
    if (compare)
        html += comparison(paired, entrants[0], entrants[1], dir, replayer, &failed);
    html += "</body></html>\n";

    std::ofstream out(request.output, std::ios::binary);
    out << html;
    if (!out.flush() || failed || replayer.failed())
        return fail(1, "cannot write " + request.output + " or one of its replays");
    std::fprintf(stderr, "asteroids-arena report: %s, %d replay pages in %s/replays, written in %.1f s\n",
                 request.output.c_str(), replayer.written(), dir.c_str(), replayer.seconds());
    return 0;
}

}  // namespace arena
