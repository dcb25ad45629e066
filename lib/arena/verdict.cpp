// verdict.cpp -- arena results as one self-contained HTML page: its players, tables and lists
#include "arena/verdict.h"

#include "arena/compare.h"
#include "arena/histogram_svg.h"
#include "arena/html.h"
#include "arena/replays.h"
#include "arena/report.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

namespace arena {

namespace {

// A player on the page: how its games are played again, where its runs come from, the runs.
struct Entrant {
    ReplayPlayer player;    // its label is the name, or "NAME (A)" when both files' players share it
    std::string path;
    std::vector<RunRow> runs;
};

// What the page lists: each player's worst and best games, and the seeds where B did
// worst against A, worst first.
struct Listing {
    // worst[i] and best[i] belong to entrants[i]. worstPairs holds at most GAMES_LISTED seeds, in
    // ascending order of B's score minus A's.
    std::vector<std::vector<RunRow>> worst, best;   // by entrant
    std::vector<std::uint32_t> worstPairs;
};

// A file name's part made of a label: letters, digits and '_', other runs of characters one '-'
// ("real (A)" is "real-A").
std::string fileStem(const std::string &label)
{
    std::string out;
    for (char c : label) {
        // Letters, digits and '_' are kept, and anything else becomes '-'. A '-' is added only
        // after a kept character that is not itself '-', so a run of others collapses to one and
        // none can lead. For example, "real (A)" gives "real-A" once the trailing '-' from ')' is
        // popped; a label with nothing kept gives "player".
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
    // The file is read twice: readRuns takes the runs, then a second parse picks up the "programs"
    // object. Only string values are kept, and each replaces any command already stored under its
    // key.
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

// The games a list shows: the ten of lowest or of highest score.
std::vector<RunRow> extremes(std::vector<RunRow> runs, bool best)
{
    // The sort is stable, so games with equal scores keep their file order. runs is taken by
    // value, so the caller's list is left unsorted.
    std::stable_sort(runs.begin(), runs.end(), [&](const RunRow &x, const RunRow &y) {
        return best ? x.run.score > y.run.score : x.run.score < y.run.score;
    });
    if (runs.size() > static_cast<std::size_t>(GAMES_LISTED))
        runs.resize(GAMES_LISTED);
    return runs;
}

// Every list of the page, and each of its games asked of the replays: a player's own
// games opened at its first ship lost, a pair's both at B's.
Listing listGames(const std::vector<Entrant> &entrants, const PairedRuns *paired, Replays &replays)
{
    // Every listed game is wanted before Replays::play runs, because play only plays what was
    // asked. A seed that appears in both of a player's lists is asked twice but played once.
    Listing listing;
    for (const Entrant &e : entrants) {
        listing.worst.push_back(extremes(e.runs, false));
        listing.best.push_back(extremes(e.runs, true));
        for (const auto *list : {&listing.worst.back(), &listing.best.back()})
            for (const RunRow &r : *list)
                replays.want(e.player, r.run.seed, r.run.frames);
    }
    if (paired == nullptr)
        return listing;
    // A seed's difference is B's score minus A's, with B found by A's seed. Sorting the pairs
    // orders by difference, then by seed on ties, so the seeds where B fell furthest below A come
    // first.
    std::vector<std::pair<long long, std::uint32_t>> bySeed;   // B - A score, seed
    for (const auto &entry : paired->a)
        bySeed.push_back({paired->b.at(entry.first).run.score - entry.second.run.score, entry.first});
    std::stable_sort(bySeed.begin(), bySeed.end());
    const ReplayPlayer &a = entrants[0].player, &b = entrants[1].player;
    for (std::size_t i = 0; i < bySeed.size() && i < static_cast<std::size_t>(GAMES_LISTED); ++i) {
        std::uint32_t seed = bySeed[i].second;
        listing.worstPairs.push_back(seed);
        // B's own page is wanted because the comparison links it directly. A's page is then wanted
        // opened at B's first ship lost, with b as openAt.
        replays.want(b, seed, paired->frames);
        replays.want(a, seed, paired->frames, &b);
    }
    return listing;
}

// A link to a replay, or why there is none; a replay whose score differs from the
// table's says so.
std::string replayLink(const Replay &r, long long tableScore, const std::string &text = "replay")
{
    std::string html;
    // A link is made only when the page exists. A trouble note takes precedence over a score
    // mismatch, so a Replay carrying trouble never shows the replay's score.
    if (!r.page.empty())
        html = element("a", {{"class", "replay"}, {"href", r.page}}, escapeHtml(text));
    if (!r.trouble.empty())
        html += " " + element("span", {{"class", "trouble"}}, escapeHtml(r.trouble));
    else if (r.score != tableScore)
        html += " " + element("span", {{"class", "trouble"}}, "the replay scores " + std::to_string(r.score));
    return html;
}

std::string summaryRow(const Entrant &e)
{
    // The median is computed as in summarise. Ships lost are shown per run with two decimals, and
    // asteroids per run with formatNumber's default format.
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
    return tableRow({escapeHtml(e.player.label), std::to_string(n), formatNumber(mean), formatNumber(median),
                     std::to_string(scores.front()), std::to_string(scores.back()),
                     formatNumber(lost / static_cast<double>(n), "%.2f"),
                     formatNumber(asteroids / static_cast<double>(n))});
}

// The style is inline so the page needs no other file. .bar, .band and .mark style histogramSvg's
// output, .trouble styles replayLink's notes, and .players and .lists lay out playerPart's blocks
// in flex rows.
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


std::string gamesTable(const std::string &title, const std::vector<RunRow> &rows, const Entrant &e,
                       const Replays &replays)
{
    // The last heading is empty; that column holds the replay link.
    std::string html = element("h4", escapeHtml(title)) + "\n<table class=\"games\">" +
                       tableRow({"seed", "score", "ships lost", "asteroids", ""}, true);
    for (const RunRow &r : rows)
        html += tableRow({std::to_string(r.run.seed), std::to_string(r.run.score), std::to_string(r.run.shipsLost),
                          std::to_string(r.run.asteroids),
                          replayLink(replays.replay(e.player, r.run.seed), r.run.score)});
    return html + "</table>\n";
}

// A player's part of the page: its histograms and its lists of games.
std::string playerPart(const Entrant &e, const std::vector<RunRow> &worst, const std::vector<RunRow> &best,
                       const Replays &replays)
{
    // The panel gets a title and values, with no marks and band bounds of 0.
    PlotPanel scores{e.player.label + ": score of " + std::to_string(e.runs.size()) + " runs", {}, {}, 0, 0};
    PlotPanel lost{e.player.label + ": ships lost per run", {}, {}, 0, 0};
    for (const RunRow &r : e.runs) {
        scores.values.push_back(static_cast<double>(r.run.score));
        lost.values.push_back(static_cast<double>(r.run.shipsLost));
    }
    return "<div class=\"player\">" + element("h3", escapeHtml(e.player.label)) + "\n" + histogramSvg(scores) +
           histogramSvg(lost) + "<div class=\"lists\">" +
           element("div", gamesTable("the ten worst games", worst, e, replays)) +
           element("div", gamesTable("the ten best games", best, e, replays)) + "</div></div>\n";
}

std::string pairedRow(const char *measure, const PairedTest &t)
{
    // Differences are signed, so a difference of 0 shows as +0.0. Without an interval the cell
    // says "(one seed)".
    return tableRow({measure, formatNumber(t.mean, "%+.1f"),
                     t.interval ? formatNumber(t.low, "%+.1f") + " .. " + formatNumber(t.high, "%+.1f")
                                : "(one seed)",
                     std::to_string(t.better), std::to_string(t.worse), std::to_string(t.ties)});
}

// B against A: the paired tests and verdict, the differences' histograms, the games where
// B did worst (with both replays and the page of the two side by side), every seed's
// difference.  Sets *failed when a side-by-side page cannot be written.
std::string comparison(const PairedRuns &paired, const Entrant &a, const Entrant &b,
                       const std::vector<std::uint32_t> &worstPairs, const std::string &dir, const Replays &replays,
                       bool *failed)
{
    std::vector<double> score, lost, asteroids;
    // Each list holds one entry per seed of paired.a: B's count minus A's on the same seed, with B
    // looked up by that seed.
    for (const auto &entry : paired.a) {
        const RunRow &ra = entry.second, &rb = paired.b.at(entry.first);
        score.push_back(static_cast<double>(rb.run.score - ra.run.score));
        lost.push_back(static_cast<double>(rb.run.shipsLost - ra.run.shipsLost));
        asteroids.push_back(static_cast<double>(rb.run.asteroids - ra.run.asteroids));
    }
    PairedTest s = pairedTest(score, true);
    // The verdict rests on the score test alone. B is called better only when the whole 95%
    // interval lies above 0, and worse only when it lies wholly below 0.
    const char *verdict = !s.interval   ? "no difference shown (one seed gives no interval)"
                          : s.low > 0  ? "better: B scores more than A"
                          : s.high < 0 ? "worse: B scores less than A"
                                       : "no difference shown";
    std::string html = element("h2", "B against A") + "\n" +
                       element("p", "A: " + escapeHtml(a.player.label) + " in " + escapeHtml(a.path) + "<br>B: " +
                                        escapeHtml(b.player.label) + " in " + escapeHtml(b.path) + "<br>" +
                                        std::to_string(paired.a.size()) + " seeds paired, " +
                                        std::to_string(paired.frames) + " frames each") +
                       "\n<table class=\"paired\">" +
                       tableRow({"per seed", "mean B-A", "95% confidence interval", "B better", "B worse", "ties"},
                                true) +
                       pairedRow("score", s) + pairedRow("ships lost", pairedTest(lost, false)) +
                       pairedRow("asteroids", pairedTest(asteroids, true)) + "</table>\n" +
                       element("p", {{"class", "verdict"}}, std::string("verdict: ") + verdict) + "\n";
    // The band is drawn from the interval's bounds only when there is one; otherwise both bounds
    // are 0.
    html += histogramSvg({"score B - A per seed; the band: the mean's 95% interval", score, {{0.0, "0"}, {s.mean, "mean"}},
                          s.interval ? s.low : 0, s.interval ? s.high : 0});
    html += histogramSvg({"ships lost B - A per seed", lost, {{0.0, "0"}}, 0, 0});

    html += element("h3", "The games where B did worst against A") + "\n<table class=\"worst-pairs\">" +
            tableRow({"seed", "A score", "B score", "B - A", "A ships lost", "B ships lost", ""}, true);
    for (std::uint32_t seed : worstPairs) {
        const RunRow &ra = paired.a.at(seed), &rb = paired.b.at(seed);
        // A's page is looked up with b as openAt, so it opens at B's first ship lost, just as
        // listGames wanted it. B's page is its own.
        Replay replayB = replays.replay(b.player, seed), replayA = replays.replay(a.player, seed, &b.player);
        std::string links = replayLink(replayA, ra.run.score, "A") + " " + replayLink(replayB, rb.run.score, "B");
        // The side-by-side page is written only when both replays have pages, and its name is
        // derived from the seed alone. If writing it fails, *failed is set, but the row still
        // keeps the A and B links.
        if (!replayA.page.empty() && !replayB.page.empty()) {
            std::string name = "pair-seed" + std::to_string(seed) + ".html";
            if (writePairPage(dir, name, seed, a.player.label, replayA.page, b.player.label, replayB.page))
                links += " " + element("a", {{"class", "pair"}, {"href", "replays/" + name}}, "side by side");
            else
                *failed = true;
        }
        html += tableRow({std::to_string(seed), std::to_string(ra.run.score), std::to_string(rb.run.score),
                          std::to_string(rb.run.score - ra.run.score), std::to_string(ra.run.shipsLost),
                          std::to_string(rb.run.shipsLost), links});
    }
    html += "</table>\n<details>" + element("summary", "every seed's difference") +
            "\n<table class=\"differences\">" + tableRow({"seed", "A score", "B score", "B - A"}, true);
    for (const auto &entry : paired.a) {
        long long sa = entry.second.run.score, sb = paired.b.at(entry.first).run.score;
        html += tableRow({std::to_string(entry.first), std::to_string(sa), std::to_string(sb), std::to_string(sb - sa)});
    }
    return html + "</table></details>\n";
}

} // namespace

int writeVerdict(const VerdictRequest &request)
{
    std::string error;
    std::vector<Entrant> entrants;
    std::map<std::string, std::string> programsA, programsB;
    std::vector<RunRow> rowsA, rowsB;
    // Prints the reason on standard error with the program's prefix and returns the given exit
    // code.
    auto fail = [&](int code, const std::string &why) {
        std::fprintf(stderr, "asteroids-arena report: %s\n", why.c_str());
        return code;
    };
    if (!readEntrants(request.files[0], &rowsA, &programsA, &error) ||
        (request.files.size() > 1 && !readEntrants(request.files[1], &rowsB, &programsB, &error)))
        return fail(1, error);

    // The players: A and B of a comparison, or every player of one file.
    PairedRuns paired;
    // A comparison is made with two files or two named players. pairResults then chooses A and B,
    // and any nonzero code it returns is passed on as the exit code.
    bool compare = request.files.size() > 1 || request.players.size() == 2;
    if (compare) {
        CompareRequest c{request.files[0], request.files.size() > 1 ? request.files[1] : "", request.players, ""};
        if (int code = pairResults(c, &paired, &error); code != 0)
            return fail(code, error);
        for (int side = 0; side < 2; ++side) {
            Entrant e;
            e.player.name = side == 0 ? paired.playerA : paired.playerB;
            e.path = side == 0 ? paired.pathA : paired.pathB;
            // When both sides share a name, the labels gain " (A)" and " (B)", which keeps their
            // stems, and so their replay files, apart.
            e.player.label = paired.playerA == paired.playerB ? e.player.name + (side == 0 ? " (A)" : " (B)")
                                                              : e.player.name;
            // With one file, both sides' commands come from that file's programs.
            const auto &programs = side == 0 || request.files.size() == 1 ? programsA : programsB;
            if (programs.count(e.player.name))
                e.player.command = programs.at(e.player.name);
            for (const auto &entry : side == 0 ? paired.a : paired.b)
                e.runs.push_back(entry.second);
            entrants.push_back(e);
        }
    } else {
        std::vector<std::string> names = request.players;
        // When no players are named, every player of the file is shown, in the order each first
        // appears.
        if (names.empty())
            for (const RunRow &r : rowsA)
                if (std::find(names.begin(), names.end(), r.player) == names.end())
                    names.push_back(r.player);
        for (const std::string &name : names) {
            // The name serves as both name and label. The stem is left empty here because it is
            // set for all entrants later.
            Entrant e{{name, name, "", programsA.count(name) ? programsA[name] : ""}, request.files[0], {}};
            for (const RunRow &r : rowsA)
                if (r.player == name)
                    e.runs.push_back(r);
            if (e.runs.empty())
                return fail(2, request.files[0] + " holds no run of player " + name);
            entrants.push_back(e);
        }
        // This is reached only when the file itself has exactly two players and none were named.
        // Pairing is optional here, and if it fails the page simply has no comparison.
        if (entrants.size() == 2) {   // two players of one file: compare them too
            CompareRequest c{request.files[0], "", {entrants[0].player.name, entrants[1].player.name}, ""};
            if (pairResults(c, &paired, &error) == 0)
                compare = true;
        }
    }
    // Stems must be set before any want call, because Replays keys its games by stem and seed.
    for (Entrant &e : entrants)
        e.player.stem = fileStem(e.player.label);

    std::filesystem::path page(request.output);
    // The replays go beside the output page, in "." when the output path has no folder.
    std::string dir = page.parent_path().empty() ? "." : page.parent_path().string();
    std::error_code made;
    // The error_code overload reports failure without throwing, and a folder that already exists
    // is not an error.
    std::filesystem::create_directories(dir + "/replays", made);
    if (made)
        return fail(1, "cannot make " + dir + "/replays: " + made.message());

    // Every game listed, played once, its pages written; then the page that links them.
    Replays replays(dir, request.replayFrames);
    Listing listing = listGames(entrants, compare ? &paired : nullptr, replays);
    // A failed play does not stop the page. failed is carried to the end so the page is still
    // written but the exit code is 1.
    bool failed = !replays.play();

    // The frames of the first entrant's first run are shown as the frames of every run.
    long long frames = entrants[0].runs.front().run.frames;
    std::string heading = "asteroids-arena: ";
    for (std::size_t i = 0; i < entrants.size(); ++i)
        heading += (i ? (compare ? " against " : ", ") : "") + escapeHtml(entrants[i].player.label);
    std::string sources;
    for (std::size_t i = 0; i < request.files.size(); ++i)
        sources += (i ? " and " : "") + escapeHtml(request.files[i]);
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n" +
                       element("title", "asteroids-arena: the verdict") + "\n" + STYLE + "</head><body>\n" +
                       element("h1", heading) + "\n";
    html += element("p", std::to_string(entrants[0].runs.size()) + " seeds, " + std::to_string(frames) +
                             " frames per run; from " + sources + ". Each game listed links to its replay" +
                             (request.replayFrames > 0 ? " (" + std::to_string(request.replayFrames) +
                                                             " frames around its first ship lost)"
                                                       : std::string()) +
                             ".") +
            "\n" + element("h2", "Summary") + "\n<table class=\"summary\">" +
            tableRow({"player", "runs", "mean", "median", "min", "max", "ships lost", "asteroids"}, true);
    for (const Entrant &e : entrants)
        html += summaryRow(e);
    html += "</table>\n" + element("p", "score: all games of a run; ships lost and asteroids: the mean per run.") + "\n";
    html += "<div class=\"players\">\n";
    for (std::size_t i = 0; i < entrants.size(); ++i)
        html += playerPart(entrants[i], listing.worst[i], listing.best[i], replays);
    html += "</div>\n";
    if (compare)
        html += comparison(paired, entrants[0], entrants[1], listing.worstPairs, dir, replays, &failed);
    html += "</body></html>\n";

    // Binary mode writes each "\n" unchanged. Exit code 1 covers both a failed write of the page
    // and any replay or side-by-side page that could not be written.
    std::ofstream out(request.output, std::ios::binary);
    out << html;
    if (!out.flush() || failed)
        return fail(1, "cannot write " + request.output + " or one of its replays");
    std::fprintf(stderr, "asteroids-arena report: %s, %d replay pages in %s/replays, written in %.1f s\n",
                 request.output.c_str(), replays.written(), dir.c_str(), replays.seconds());
    return 0;
}

}  // namespace arena
