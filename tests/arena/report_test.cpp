// report_test.cpp -- asteroids-arena report as a program: the page and its replays, each
// link leading to a file beside it, a program's games played again through the program;
// results it cannot show refused.
#include "support/process.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct ReportRun {
    int code;
    std::string out, err;
};

ReportRun run(const std::string &dir, const std::string &name, std::vector<std::string> args)
{
    args.insert(args.begin(), ARENA_PROGRAM);
    ChildProcess arena(args, dir + "/" + name + ".out", dir + "/" + name + ".err");
    return {arena.wait(900), readFile(dir + "/" + name + ".out"), readFile(dir + "/" + name + ".err")};
}

// The targets of the page's links (href and iframe src), without the frame after '#'.
std::vector<std::string> linksOf(const std::string &html, const char *attribute)
{
    std::vector<std::string> links;
    const std::string opening = std::string(" ") + attribute + "=\"";
    for (std::size_t at = html.find(opening); at != std::string::npos; at = html.find(opening, at + 1)) {
        std::size_t from = at + opening.size();
        std::size_t end = html.find_first_of("#\"", from);
        links.push_back(html.substr(from, end - from));
    }
    return links;
}

// Results of the real player as a program (its replays go through the program again) and
// of spin, in one file and in two: each page's links lead to pages beside it, the
// pairs' pages to both replays, and every replay scores as its row.  The program notes
// each start in a file: it is started once for each game the page lists, however many
// lists and pages show that game.
TEST(ArenaReport, EveryLinkOfThePageLeadsToAReplayBesideIt)
{
    const std::string dir = freshTestDir("arena-report");
    const std::vector<std::string> table = {"--seeds", "3", "--frames", "3000", "-q", "--logs", dir + "/logs"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), table.begin(), table.end());
        return more;
    };
    const std::string starts = dir + "/starts.txt";
    const std::string mine = "mine=echo started >> " + starts + "; exec " + PLAYER_PROGRAM + " {host}";
    ASSERT_EQ(run(dir, "both", with({"-p", "spin", "--program", mine, "--json", dir + "/both.json"})).code, 0);
    ASSERT_EQ(run(dir, "spin", with({"-p", "spin", "--json", dir + "/spin.json"})).code, 0);
    ASSERT_EQ(run(dir, "real", with({"-p", "real", "--json", dir + "/real.json"})).code, 0);

    struct Case {
        const char *name;
        std::vector<std::string> files;
        const char *title;
        std::size_t starts;   // of the program: the seeds it plays on the page
    };
    const std::vector<Case> cases = {
        {"one-file", {dir + "/both.json"}, "spin against mine", 3},
        {"two-files", {dir + "/real.json", dir + "/spin.json"}, "real against spin", 0},
        {"one-player", {dir + "/both.json", "--players", "mine"}, "asteroids-arena: mine</h1>", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = dir + "/" + c.name;
        std::vector<std::string> args = {"report"};
        args.insert(args.end(), c.files.begin(), c.files.end());
        args.insert(args.end(), {"-o", out + "/report.html", "--replay-frames", "600"});
        std::filesystem::remove(starts);
        ReportRun o = run(dir, c.name, args);
        ASSERT_EQ(o.code, 0) << o.err;
        std::string started = std::filesystem::exists(starts) ? readFile(starts) : "";
        EXPECT_EQ(static_cast<std::size_t>(std::count(started.begin(), started.end(), '\n')), c.starts) << started;
        EXPECT_NE(o.err.find("replay pages in " + out + "/replays, written in"), std::string::npos) << o.err;
        std::string html = readFile(out + "/report.html");
        EXPECT_NE(html.find(c.title), std::string::npos);
        EXPECT_EQ(html.find("class=\"trouble\""), std::string::npos) << "a replay that is not its run";
        EXPECT_EQ(html.find("http"), std::string::npos) << "the page reaches outside its folder";
        std::vector<std::string> links = linksOf(html, "href");
        EXPECT_GE(links.size(), 6u);   // three seeds: every game is among the worst and the best
        for (const std::string &link : links) {
            EXPECT_TRUE(std::filesystem::is_regular_file(out + "/" + link)) << link;
            if (link.find("pair-") == std::string::npos)
                continue;
            std::vector<std::string> sides = linksOf(readFile(out + "/" + link), "src");
            EXPECT_EQ(sides.size(), 2u) << link;
            for (const std::string &replay : sides)
                EXPECT_TRUE(std::filesystem::is_regular_file(out + "/replays/" + replay)) << replay;
        }
        bool compared = std::string(c.name) != "one-player";
        EXPECT_EQ(html.find("B against A") != std::string::npos, compared);
        EXPECT_EQ(html.find("class=\"pair\"") != std::string::npos, compared);
    }
}

// Results it cannot read, pair or write are refused with a message and no page.
TEST(ArenaReport, ResultsItCannotShowAreRefused)
{
    const std::string dir = freshTestDir("arena-report-refused");
    ASSERT_EQ(run(dir, "a", {"--seeds", "2", "--frames", "500", "-p", "spin", "-q", "--json", dir + "/a.json"}).code, 0);
    ASSERT_EQ(run(dir, "b", {"--seeds", "3-4", "--frames", "500", "-p", "spin", "-q", "--json", dir + "/b.json"}).code, 0);
    struct Case {
        std::vector<std::string> args;
        int code;
        const char *says;
    };
    const std::vector<Case> cases = {
        {{dir + "/none.json"}, 1, "cannot read"},
        {{dir + "/a.json", dir + "/b.json"}, 2, "different seeds"},
        {{dir + "/a.json", "--players", "nobody"}, 2, "no run of player nobody"},
        {{dir + "/a.json", "--players", "spin", "real"}, 2, "no run of player real"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args = {"report"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", dir + "/out/report.html"});
        ReportRun o = run(dir, "refused", args);
        EXPECT_EQ(o.code, c.code);
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_FALSE(std::filesystem::exists(dir + "/out/report.html"));
    }
}

} // namespace
