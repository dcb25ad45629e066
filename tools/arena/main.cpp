// arena_main.cpp -- asteroids-arena: many seeded runs of a player against the game model, as a table
#include "arena/arena.h"
#include "arena/compare.h"
#include "arena/plot.h"
#include "arena/pool.h"
#include "arena/program.h"
#include "arena/ranks.h"
#include "arena/report.h"
#include "arena/verdict.h"

#include "net/host.h"
#include "version/version.h"
#include "workers/workers.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using arena::ArenaPlayer, arena::ArenaProgram, arena::ArenaTask, arena::CompareRequest,
      arena::PROGRAM_SILENCE_SECONDS, arena::PlotPanel, arena::RUN_COMPLETE, arena::RunResult,
      arena::TablePlayer, arena::VerdictRequest, arena::arenaPlayerFromName,
      arena::arenaProgramFromText, arena::arenaSeedsFromText, arena::compareResults,
      arena::playTasks, arena::plotPanels, arena::printTable, arena::programLogPath,
      arena::ranksAbort, arena::ranksJoin, arena::ranksLeave, arena::ranksPlay,
      arena::printWhy, arena::runFailureText, arena::tableJson, arena::writeVerdict;
using net::hostNowNs, net::hostStderrIsTerminal;
using workers::hostProcessors;

namespace {

constexpr int DEFAULT_FRAMES = 37000;  // one run of 602 seconds at 61.5 frames per second

// Progress on standard error: on a terminal a bar redrawn in place at most ten times a
// second, elsewhere (a log file, a pipe) a line at each tenth of the frames; both give the
// frames played by all workers and the time still to go at the pace so far.
class ProgressBar {
public:
    enum class Style { None, Bar, Lines };
    // start_ is taken at construction, so the time still to go is paced from the bar's creation,
    // not from the first update.
    ProgressBar(long long totalFrames, Style style) : total_(totalFrames), style_(style), start_(hostNowNs()) {}
    void update(long long done)
    {
        // A zero total is taken as 1. The tenth is clamped with min so it stays between 0 and 10.
        // With 2500 of 10000 frames done it is 2.
        long long now = hostNowNs();
        long long total = total_ > 0 ? total_ : 1;
        int tenth = static_cast<int>(10 * std::min(done, total) / total);
        // Three cases write nothing. None never writes. Bar redraws only when at least 100000000
        // ns (a tenth of a second) have passed since the last drawing. Lines writes only when a
        // new tenth is reached, and since tenth_ starts at 0, the first line appears at 10%.
        if (style_ == Style::None || (style_ == Style::Bar && now - drawn_ < 100000000LL) ||
            (style_ == Style::Lines && tenth <= tenth_))
            return;
        drawn_ = now;
        tenth_ = tenth;
        double seconds = static_cast<double>(now - start_) / 1e9;
        char left[32] = "";
        // The estimate waits for some frames and more than a second of play. It scales the time so
        // far by the frames left over the frames done. 20 s for 1000 of 4000 frames gives 20 *
        // 3000 / 1000 = 60 s, shown as "0:01:00 left".
        if (done > 0 && seconds > 1) {
            long long rest = static_cast<long long>(seconds * static_cast<double>(total - done) / static_cast<double>(done));
            std::snprintf(left, sizeof left, "%lld:%02lld:%02lld left", rest / 3600, rest / 60 % 60, rest % 60);
        }
        if (style_ == Style::Lines) {
            // The percentage divides by the guarded total, but the frame count shows total_ as
            // given.
            std::fprintf(stderr, "asteroids-arena: %3lld%%  %lld of %lld frames%s%s\n", 100 * done / total, done, total_,
                         left[0] ? "  " : "", left);
            return;
        }
        int width = 30;
        // Clamping done keeps filled between 0 and the width, so the padding string never gets a
        // negative length.
        int filled = static_cast<int>(width * std::min(done, total) / total);
        std::fprintf(stderr, "\r[%s%s] %3lld%%  %lld of %lld frames  %s ", std::string(filled, '#').c_str(),
                     std::string(width - filled, ' ').c_str(), 100 * done / total, done, total_, left);
        std::fflush(stderr);
    }
    void finish()
    {
        // Only the bar is cleared. Written lines stay in the log. The 100 spaces are wider than
        // the longest bar line.
        if (style_ == Style::Bar)
            std::fprintf(stderr, "\r%100s\r", "");
    }

private:
    long long total_;
    Style style_;
    long long start_;
    long long drawn_ = 0;
    int tenth_ = 0;  // the last tenth written as a line
};

// The runs' score distributions, one panel per player.
bool plotTable(const std::string &path, const std::vector<RunResult> &runs, const std::vector<TablePlayer> &players,
               int frames, std::string *error)
{
    // Panels follow the order of players. Each panel takes the scores of the runs that player
    // plays.
    std::vector<PlotPanel> panels;
    for (const TablePlayer &player : players) {
        PlotPanel panel;
        double total = 0;
        for (const RunResult &r : runs)
            if (player.plays(r)) {
                panel.values.push_back(static_cast<double>(r.score));
                total += static_cast<double>(r.score);
            }
        // A player without runs gets a mean of 0 rather than a division by zero.
        double mean = panel.values.empty() ? 0 : total / static_cast<double>(panel.values.size());
        char caption[160];
        std::snprintf(caption, sizeof caption, "%s: score of %zu runs, mean %.1f", player.name.c_str(),
                      panel.values.size(), mean);
        panel.caption = caption;
        // The mean is marked on the panel as well as stated in the caption.
        panel.marks = {{mean, "mean"}};
        panels.push_back(panel);
    }
    return plotPanels(path, "asteroids-arena: " + std::to_string(frames) + " frames per run", panels, error);
}

// What a table is asked to play and write.
struct TableRequest {
    std::string seeds = "10";  // the text of --seeds
    std::uint32_t firstSeed = 1;
    bool distinct = false;
    int frames = DEFAULT_FRAMES;
    // main replaces this with the number of processors before parsing.
    int jobs = 1;
    std::vector<std::string> players;         // -p; "real" when neither -p nor --program is given
    std::vector<std::string> programTexts;    // --program NAME=COMMAND
    std::string logs = "arena-logs";
    // Passed to every program as its silenceSeconds.
    int silence = PROGRAM_SILENCE_SECONDS;
    std::string json;  // a file, "-" for standard output, or empty
    std::string plot;  // a picture, or empty
    bool quiet = false;
    bool why = false;  // how each ship was lost: a listing, and the lost_* keys in the JSON
};

// Plays the table over the MPI job's ranks (mpi) or on worker processes, and on rank 0
// writes the table, the JSON and the picture.  Returns the exit code: 0 done, 1 a
// failed run or an output that cannot be written, 2 seeds it cannot read.  Ends the
// whole job when a run fails under MPI.
int playTable(const TableRequest &t, bool mpi, int rank, int ranks)
{
    std::vector<std::uint32_t> seeds;
    std::string error;
    // Every rank parses the same arguments and returns 2, but only rank 0 prints, so an MPI job
    // reports the error once.
    if (!arenaSeedsFromText(t.seeds, t.firstSeed, t.distinct, &seeds, &error)) {
        if (rank == 0)
            std::fprintf(stderr, "asteroids-arena: %s\n", error.c_str());
        return 2;
    }
    // A program's index is its position here. TablePlayer.program and RunResult.program refer back
    // to it by that index.
    std::vector<ArenaProgram> programs(t.programTexts.size());
    for (std::size_t i = 0; i < programs.size(); ++i) {
        if (!arenaProgramFromText(t.programTexts[i], &programs[i], &error)) {
            if (rank == 0)
                std::fprintf(stderr, "asteroids-arena: %s\n", error.c_str());
            return 2;
        }
        programs[i].index = static_cast<int>(i);
        programs[i].logDir = t.logs;
        programs[i].silenceSeconds = t.silence;
    }
    std::vector<TablePlayer> players;
    std::vector<ArenaTask> tasks;
    std::vector<std::string> builtIn = t.players;
    // "real" is added only when neither -p nor --program names a player.
    if (builtIn.empty() && programs.empty())
        builtIn.push_back("real");
    for (const std::string &name : builtIn) {
        // Starts as Real in case the lookup fails. The IsMember check in main limits -p to known
        // names.
        ArenaPlayer p = ArenaPlayer::Real;
        arenaPlayerFromName(name, &p);
        // A program index of -1 marks a built-in player.
        players.push_back(TablePlayer{p, -1, name});
    }
    for (const ArenaProgram &program : programs)
        players.push_back(TablePlayer{ArenaPlayer::Program, program.index, program.name});
    // Built-in names and program names share one namespace. Any name given twice is rejected with
    // exit code 2, including "real" given twice with -p.
    for (std::size_t i = 0; i < players.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (players[i].name == players[j].name) {
                if (rank == 0)
                    std::fprintf(stderr, "asteroids-arena: player %s is named twice\n", players[i].name.c_str());
                return 2;
            }
    // Tasks are ordered player by player, each over all seeds. Program tasks point into programs,
    // which must not grow after this, or the pointers would dangle.
    for (const TablePlayer &player : players)
        for (std::uint32_t seed : seeds)
            tasks.push_back(ArenaTask{player.player, seed, player.program >= 0 ? &programs[player.program] : nullptr});

    // Play: over the ranks of an MPI job, or on this machine's worker processes.
    long long totalFrames = static_cast<long long>(t.frames) * static_cast<long long>(tasks.size());
    // Ranks other than 0 and --quiet show no progress. On a terminal the progress is a bar, and
    // elsewhere it is lines.
    ProgressBar::Style style = rank != 0 || t.quiet       ? ProgressBar::Style::None
                               : hostStderrIsTerminal() ? ProgressBar::Style::Bar
                                                        : ProgressBar::Style::Lines;
    ProgressBar bar(totalFrames, style);
    auto progress = [&](long long done) { bar.update(done); };
    long long startNs = hostNowNs();
    std::vector<RunResult> runs;
    // Under MPI the ranks share the tasks. Otherwise up to t.jobs worker processes on this machine
    // do.
    bool played = mpi ? ranksPlay(tasks, t.frames, progress, &runs, &error)
                      : playTasks(tasks, t.frames, t.jobs, progress, &runs, &error);
    double seconds = static_cast<double>(hostNowNs() - startNs) / 1e9;
    bar.finish();
    // Under MPI, ranksAbort(1) ends the whole job. Otherwise the exit code is 1.
    if (!played) {
        std::fprintf(stderr, "asteroids-arena: %s\n", error.c_str());
        if (mpi)
            ranksAbort(1);
        return 1;
    }
    // Other ranks return 0 here. Only rank 0 writes the table, the JSON and the picture.
    if (rank != 0)
        return 0;

    // Report: the table, the timing (standard error, so that the table is the same for
    // any number of workers), the JSON and the picture.
    bool jsonToStdout = t.json == "-";
    if (!jsonToStdout) {
        printTable(runs, players);
        if (t.why)
            printWhy(runs, players);
    }
    // Reports MPI ranks, or jobs capped by the task count and never below 1. 16 jobs and 3 tasks
    // report 3.
    int workers = mpi ? ranks : std::min<int>(t.jobs, std::max<int>(1, static_cast<int>(tasks.size())));
    std::fprintf(stderr, "%lld frames in %.2f s: %.0f frames per second (%s %d)\n", totalFrames, seconds,
                 seconds > 0 ? static_cast<double>(totalFrames) / seconds : 0.0, mpi ? "MPI ranks:" : "jobs:", workers);
    int code = 0;
    // The version and each program's command are added on top of the table's JSON.
    nlohmann::json json = tableJson(runs, players, t.frames, static_cast<int>(seeds.size()), t.why);
    json["version"] = ASTEROIDS_VERSION;
    for (const ArenaProgram &program : programs)
        json["programs"][program.name] = program.command;

    // A program's run that ended early: named on standard error, below the table and
    // in the JSON; the other runs stand.
    std::vector<std::string> failures;
    // The index i is also used to find the matching entry in json["runs"], where the failure text
    // is attached.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const RunResult &r = runs[i];
        // Complete runs are skipped. Built-in players have program -1, so only program runs can be
        // named here.
        if (r.failure == RUN_COMPLETE || r.program < 0)
            continue;
        std::string text = runFailureText(r, programs[r.program].name, programLogPath(programs[r.program], r.seed),
                                          t.frames);
        json["runs"][i]["failure"] = text;
        failures.push_back(text);
        std::fprintf(stderr, "asteroids-arena: %s\n", text.c_str());
        // A failed run makes the exit code 1, but the table, the JSON and the picture are still
        // written.
        code = 1;
    }
    // The list of failures goes below the table only when the table was printed.
    if (!jsonToStdout && !failures.empty()) {
        std::printf("\n%zu of %zu runs failed:\n", failures.size(), runs.size());
        for (const std::string &f : failures)
            std::printf("  %s\n", f.c_str());
    }
    if (jsonToStdout) {
        std::cout << json.dump(2) << "\n";
    } else if (!t.json.empty()) {
        // Writing the file does not stop the picture below. A write failure only sets code 1.
        std::ofstream out(t.json);
        out << json.dump(2) << "\n";
        if (!out) {
            std::fprintf(stderr, "asteroids-arena: cannot write %s\n", t.json.c_str());
            code = 1;
        }
    }
    // A picture that cannot be drawn also sets code 1.
    if (!t.plot.empty() && !plotTable(t.plot, runs, players, t.frames, &error)) {
        std::fprintf(stderr, "asteroids-arena: %s\n", error.c_str());
        code = 1;
    }
    // Flushes the table and the JSON before main leaves the MPI job.
    std::fflush(stdout);
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    int rank = 0, ranks = 1;
    // Joins before parsing, because ranksJoin gets argc and argv by address. It tells whether this
    // process runs under MPI and sets the rank and rank count.
    bool mpi = ranksJoin(&argc, &argv, &rank, &ranks);

    CLI::App app{"asteroids-arena: plays seeded runs of the player against the game model, in lock step, "
                 "without sockets or a clock, and tabulates how well it plays; any program plays too, over UDP "
                 "on loopback (--program).  Under mpirun or srun the ranks share the runs and rank 0 writes "
                 "the table."};
    app.set_version_flag("--version", std::string("asteroids-arena ") + ASTEROIDS_VERSION);
    TableRequest table;
    table.jobs = hostProcessors();
    // capture_default_str shows the default "10" in the help.
    app.add_option("-n,--seeds", table.seeds,
                   "the seeds: a count N from --first-seed, a range A-B, or all (every game once)")
        ->capture_default_str();
    app.add_option("--first-seed", table.firstSeed, "seed of the first run of a count; the others follow it");
    app.add_flag("-d,--distinct", table.distinct, "leave out seeds whose game a smaller seed plays (all does)");
    app.add_option("-f,--frames", table.frames, "frames per run (37000: one ten-minute run)")->check(CLI::Range(1, 100000000));
    app.add_option("-j,--jobs", table.jobs, "worker processes, one player in each (default: the processors; not under MPI)")
        ->check(CLI::Range(1, 4096));
    app.add_option("-p,--player", table.players, "real, ace, idle, random or spin; several for a comparison")
        ->check(CLI::IsMember({"real", "ace", "idle", "random", "spin"}));
    app.add_option("--program", table.programTexts,
                   "NAME=\"COMMAND ...\": a program as a player over UDP, in lock step, on a loopback address "
                   "of each run's own, put in for {host} (and the port for {port}); repeatable, beside -p");
    app.add_option("--logs", table.logs, "folder of the programs' output, one file per run (NAME-seedS.log)")
        ->capture_default_str();
    app.add_option("--silence", table.silence, "seconds without a request after which a program's run ends")
        ->capture_default_str()
        ->check(CLI::Range(1, 3600));
    app.add_option("--json", table.json, "also write the results as JSON to this file (- for standard output)");
    app.add_option("--plot", table.plot, "draw each player's scores to FILE.svg or FILE.png");
    app.add_flag("-q,--quiet", table.quiet, "no progress (bar or lines)");
    app.add_flag("--why", table.why,
                 "how each ship was lost (asteroid, saucer, saucer's shot, own shot, failed jump): a listing after "
                 "the table, and lost_* counts in each run of the JSON");

    // compare and report are subcommands. Without either, the options above play a table.
    CompareRequest compare;
    std::vector<std::string> files;
    CLI::App *compareCommand = app.add_subcommand(
        "compare", "compare two results (the JSON of two tables on the same seeds) run for run: B against A");
    // The files option needs one or two files.
    compareCommand->add_option("files", files, "A.json B.json, or one file with --players A B")
        ->required()
        ->expected(1, 2);
    compareCommand->add_option("--players", compare.players, "the players to pair: one name for both files, or A's and B's")
        ->expected(1, 2);
    compareCommand->add_option("--plot", compare.plotPath, "draw the score differences to FILE.svg or FILE.png");

    VerdictRequest verdict;
    CLI::App *reportCommand = app.add_subcommand(
        "report", "one self-contained HTML page of one or two results, with a replay page of each game it lists");
    reportCommand->add_option("files", verdict.files, "RESULT.json, or A.json B.json to compare")
        ->required()
        ->expected(1, 2);
    reportCommand->add_option("-o,--output", verdict.output, "the page; its replays go to the folder replays beside it")
        ->required();
    reportCommand->add_option("--players", verdict.players,
                              "the players to show: of one file, any; A B to compare two (one name: in both files)")
        ->expected(1, 2);
    reportCommand->add_option("--replay-frames", verdict.replayFrames,
                              "frames on each replay page, around its first ship lost; 0: the whole run")
        ->capture_default_str()
        ->check(CLI::Range(0, 100000000));

    // A parse error, --help or --version all leave through app.exit, which prints and gives the
    // exit code. Each way out of main leaves the MPI job when one was joined.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        int code = app.exit(e);
        if (mpi)
            ranksLeave();
        return code;
    }
    if (reportCommand->parsed()) {
        // Only rank 0 writes the report. Other ranks return 0.
        int code = rank == 0 ? writeVerdict(verdict) : 0;
        if (mpi)
            ranksLeave();
        return code;
    }
    if (compareCommand->parsed()) {
        // files[0] exists because the option is required. With one file, B is empty, and --players
        // names the two players within that file.
        compare.fileA = files[0];
        compare.fileB = files.size() > 1 ? files[1] : "";
        int code = rank == 0 ? compareResults(compare) : 0;
        if (mpi)
            ranksLeave();
        return code;
    }

    // With no subcommand given, main plays the table.
    int code = playTable(table, mpi, rank, ranks);
    if (mpi)
        ranksLeave();
    return code;
}
