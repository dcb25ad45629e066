// bridge_test.cpp -- the bridge's plain functions in this process: the ROM folder check, MAME's log, the statistics file
//
// None of them needs MAME: the folders are made here with files of the driver's sizes.
#include "mame/bridge_report.h"
#include "support/process.h"
#include "mame/romset.h"
#include "support/case_id.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

using mame::BridgeRun, mame::ROM_FILES, mame::RomCheck, mame::RomFile, mame::bridgeHighScore,
      mame::checkRomFolder, mame::missingFromMameLog, mame::readBridgeStats;

namespace {

using case_print::PrintTo;

namespace fs = std::filesystem;

// A file of `size` zero bytes.
void writeFileOfSize(const fs::path &path, long long size)
{
    // create_directories makes every missing folder above the file, so a case can write straight
    // into roms/asteroid; it does nothing when the folders are already there.
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of this statement, so the file has its full size
    // before the case goes on to check or resize it.
    std::ofstream(path, std::ios::binary) << std::string(static_cast<std::size_t>(size), '\0');
}

// The five files, as the driver wants them, in folder.
void writeRomSet(const fs::path &folder)
{
    // ROM_FILES gives each file's name and size; writing all of them gives the set that the
    // whole_set case expects to pass.
    for (const RomFile &f : ROM_FILES)
        writeFileOfSize(folder / f.name, f.size);
}

// One row of the table: make builds the folder, given is joined to the test's folder and checked,
// and ok says whether the check must pass.
struct FolderCase {
    const char *id;
    void (*make)(const fs::path &dir);      // fills the folder given as --rompath
    const char *given;                      // what the user gives, below the test's folder
    bool ok;
    const char *rompath;                    // when ok: what MAME gets, below the test's folder
    // Every needle must appear somewhere in the message; without needles only ok, rompath and the
    // empty message are compared.
    std::vector<std::string> needles;       // in the message; "@" stands for the test's folder
};

// Each id names both the test instance and its folder; the_asteroid_folder_itself shows that
// giving roms/asteroid still expects rompath roms, the folder above it.
const FolderCase FOLDER_CASES[] = {
    {"whole_set", [](const fs::path &d) { writeRomSet(d / "roms/asteroid"); }, "roms", true, "roms", {}},
    {"trailing_slash", [](const fs::path &d) { writeRomSet(d / "roms/asteroid"); }, "roms/", true, "roms", {}},
    {"the_asteroid_folder_itself", [](const fs::path &d) { writeRomSet(d / "roms/asteroid"); }, "roms/asteroid",
     true, "roms", {}},
    {"zip_left_to_mame", [](const fs::path &d) { writeFileOfSize(d / "roms/asteroid.zip", 10); }, "roms", true,
     "roms", {}},
    {"no_such_folder", [](const fs::path &) {}, "nowhere", false, "",
     {"--rompath @/nowhere: there is no such folder", "into @/nowhere/asteroid/", "035145-04e.ef2 (2048 bytes)"}},
    {"empty_asteroid_folder", [](const fs::path &d) { fs::create_directories(d / "roms/asteroid"); }, "roms",
     false, "roms",
     {"in @/roms/asteroid is incomplete", "missing: 035145-04e.ef2, 035144-04e.h2, 035143-02.j2, 035127-02.np3, "
                                          "034602-01.c8"}},
    {"misnamed",
     [](const fs::path &d) {
         writeRomSet(d / "roms/asteroid");
         // Only the case of the extension changes, so the exact name is reported missing while the
         // file shows up among the other files.
         fs::rename(d / "roms/asteroid/034602-01.c8", d / "roms/asteroid/034602-01.C8");
     },
     "roms", false, "roms", {"missing: 034602-01.c8", "other files there (misnamed?): 034602-01.C8"}},
    {"wrong_size",
     [](const fs::path &d) {
         writeRomSet(d / "roms/asteroid");
         // resize_file cuts the 2048-byte file to 1000, and the message must name both sizes.
         fs::resize_file(d / "roms/asteroid/035127-02.np3", 1000);
     },
     "roms", false, "roms", {"wrong size: 035127-02.np3 (1000 bytes, not 2048)"}},
    {"loose_files", [](const fs::path &d) { writeRomSet(d / "roms"); }, "roms", false, "roms",
     {"the folder @/roms/asteroid does not exist", "lie in @/roms itself; MAME looks in @/roms/asteroid/"}},
};

class RomFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(RomFolder, IsCheckedBeforeMameStarts)
{
    const FolderCase &c = GetParam();
    // Each case gets a fresh folder named after its id, so files from one case never reach
    // another.
    fs::path dir = freshTestDir(std::string("romset-") + c.id);
    c.make(dir);
    // given is joined below dir as it stands, trailing slash included, as the trailing_slash row
    // needs.
    RomCheck check = checkRomFolder((dir / c.given).string());
    EXPECT_EQ(check.ok, c.ok) << check.message;
    if (c.ok) {
        // weakly_canonical on both sides lets "roms/" and "roms" compare equal without both paths
        // having to exist.
        EXPECT_EQ(fs::weakly_canonical(check.rompath), fs::weakly_canonical(dir / c.rompath));
    }
    // A passing check must carry no message and a failing one must always carry one.
    EXPECT_EQ(check.message.empty(), c.ok) << check.message;
    for (std::string needle : c.needles) {
        // The loop replaces every "@", not just the first; at is set in the condition before any
        // use. For example, "into @/nowhere/asteroid/" becomes the test folder followed by
        // "/nowhere/asteroid/".
        for (std::size_t at; (at = needle.find('@')) != std::string::npos;)
            needle.replace(at, 1, dir.string());
        EXPECT_NE(check.message.find(needle), std::string::npos) << "no \"" << needle << "\" in\n" << check.message;
    }
}

// caseId is the name generator, so each instance is reported under its row's id.
INSTANTIATE_TEST_SUITE_P(Table, RomFolder, ::testing::ValuesIn(FOLDER_CASES),
                         caseId);

// MAME's own log of a zip that lacks files: the names it did not find, or nothing.
TEST(MameLog, NamesTheFilesMameDidNotFind)
{
    struct Case {
        const char *id;
        std::string log;
        std::string expected;   // in the message; "" for no message
    };
    // The expected text shows the message names the given rompath "/r" and lists the names in the
    // order the log gives them; no_name_before needs a bare NOT FOUND to yield nothing.
    const Case cases[] = {
        {"two_missing",
         "035145-04e.ef2 NOT FOUND (tried in asteroid)\n034602-01.c8 NOT FOUND (tried in asteroid)\n",
         "in /r: 035145-04e.ef2, 034602-01.c8\n"},
        {"none_missing", "Average speed: 100.00%\n", ""},
        {"empty", "", ""},
        {"no_name_before", " NOT FOUND\n", ""},
    };
    // A plain loop instead of parameters, so each failure is tagged with c.id to tell which case
    // it came from.
    for (const Case &c : cases) {
        std::string message = missingFromMameLog(c.log, "/r");
        if (c.expected.empty())
            EXPECT_EQ(message, "") << c.id;
        else
            EXPECT_NE(message.find(c.expected), std::string::npos) << c.id << ": " << message;
    }
}

// The statistics file the script writes at its end, read back; anything else is refused.
TEST(BridgeStats, ReadsTheScriptsFileAndRefusesAnythingElse)
{
    struct Case {
        const char *id;
        std::string text;
        bool ok;
        std::uint64_t framesSent, requests, ignored, late;
        double seconds;
        std::size_t games;
    };
    const std::string whole = "frames_sent 37000\nrequests 36990\nignored 2\nlate 5\nsend_failures 0\ngoes 37010\n"
                              "seconds 601.500000\nlongest_gap 0.050000\ngame 1 12340 20000 1\ngame 2 560 17000 0\n";
    // unknown_key_skipped needs an unknown key to be passed over while later keys are still read;
    // game_cut_short needs a game line with too few fields to refuse the whole text.
    const Case cases[] = {
        {"whole", whole, true, 37000, 36990, 2, 5, 601.5, 2},
        {"no_games", "frames_sent 3\nrequests 3\n", true, 3, 3, 0, 0, 0, 0},
        {"unknown_key_skipped", "frames_sent 3\nfuture 9\nrequests 4\n", true, 3, 4, 0, 0, 0, 0},
        {"empty", "", false, 0, 0, 0, 0, 0, 0},
        {"not_a_number", "frames_sent many\n", false, 0, 0, 0, 0, 0, 0},
        {"game_cut_short", "frames_sent 3\ngame 1 100\n", false, 3, 0, 0, 0, 0, 0},
        {"seconds_without_value", "seconds\n", false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        BridgeRun run;
        EXPECT_EQ(readBridgeStats(c.text, &run), c.ok) << c.id;
        // For refused text the counts in the row are not compared.
        if (!c.ok)
            continue;
        EXPECT_EQ(run.framesSent, c.framesSent) << c.id;
        EXPECT_EQ(run.requests, c.requests) << c.id;
        EXPECT_EQ(run.ignored, c.ignored) << c.id;
        EXPECT_EQ(run.lateFrames, c.late) << c.id;
        EXPECT_DOUBLE_EQ(run.seconds, c.seconds) << c.id;
        // ASSERT ends the test on a wrong game count.
        ASSERT_EQ(run.games.size(), c.games) << c.id;
    }
    BridgeRun run;
    // whole is read again so its individual games can be checked: game 1 has number 1, score 12340
    // and final field 1, which reads as finished, while game 2's final 0 reads as not finished.
    ASSERT_TRUE(readBridgeStats(whole, &run));
    EXPECT_EQ(run.games[0].number, 1);
    EXPECT_EQ(run.games[0].score, 12340);
    EXPECT_TRUE(run.games[0].finished);
    EXPECT_FALSE(run.games[1].finished);
    // Of the two games only game 1 is finished, and its score, 12340, must be the high score.
    EXPECT_EQ(bridgeHighScore(run), 12340) << "only a finished game counts";
}

} // namespace
