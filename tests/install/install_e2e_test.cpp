// install_e2e_test.cpp -- the programs as `cmake --install` leaves them in a fresh prefix, and the Debian package
//
// The build tree (BUILD_DIR) is installed once into a temporary prefix; every program
// below runs from there, never from the build tree.  The Debian package is made from the
// same tree by cpack and must hold exactly the installed files.
#include "e2e/process.h"
#include "version/version.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The prefix and what went into it, shared by every test of this program.
class InstalledPrefix : public ::testing::Environment {
public:
    void SetUp() override
    {
        root = freshTestDir("install");
        prefix = root + "/usr";
        ChildProcess install({CMAKE_PROGRAM, "--install", BUILD_DIR, "--prefix", prefix}, root + "/install.out",
                             root + "/install.err");
        ASSERT_EQ(install.wait(300), 0) << readWholeFile(root + "/install.err");
    }

    void TearDown() override
    {
        if (!::testing::UnitTest::GetInstance()->Failed())
            std::filesystem::remove_all(root);
    }

    std::string root;
    std::string prefix;
};

InstalledPrefix *const installed =
    static_cast<InstalledPrefix *>(::testing::AddGlobalTestEnvironment(new InstalledPrefix));

std::string program(const std::string &name) { return installed->prefix + "/bin/" + name; }

struct Finished {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs an installed program (or another command) to its end.
Finished runToEnd(const std::vector<std::string> &argv, const std::string &dir, const std::string &name, double seconds = 120)
{
    ChildProcess p(argv, dir + "/" + name + ".out", dir + "/" + name + ".err");
    int code = p.wait(seconds);
    return {code, readWholeFile(dir + "/" + name + ".out"), readWholeFile(dir + "/" + name + ".err")};
}

// The files below `dir` (no directories), as paths relative to `base` beginning with "./".
std::set<std::string> filesBelow(const std::string &base, const std::string &dir)
{
    std::set<std::string> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir))
        if (!entry.is_directory())
            files.insert("./" + std::filesystem::relative(entry.path(), base).string());
    return files;
}

std::string showSet(const std::set<std::string> &set)
{
    std::string text;
    for (const std::string &s : set)
        text += "  " + s + "\n";
    return text;
}

TEST(InstalledPrograms, EveryProgramIsInstalledWithTheDocuments)
{
    std::set<std::string> files = filesBelow(installed->root, installed->prefix);
    for (const char *name :
         {"asteroids-player", "asteroids-ace", "asteroids-server", "asteroids-arena", "asteroids-view", "asteroids-mame"})
        EXPECT_EQ(files.count(std::string("./usr/bin/") + name), 1u) << name << " is not installed:\n" << showSet(files);
    EXPECT_EQ(files.count("./usr/bin/asteroids-player-fastclock"), 0u) << "the test build of the player is installed";
    EXPECT_EQ(files.count("./usr/share/doc/asteroids-player/README.md"), 1u) << showSet(files);
    EXPECT_EQ(files.count("./usr/share/doc/asteroids-player/docs/recording.md"), 1u) << showSet(files);
}

// --version on every program but the player (whose command line has no options but its own).
class InstalledVersion : public ::testing::TestWithParam<const char *> {};

TEST_P(InstalledVersion, PrintsTheProjectVersion)
{
    std::string dir = freshTestDir(std::string("version-") + GetParam());
    Finished run = runToEnd({program(GetParam()), "--version"}, dir, "version");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string(GetParam()) + " " + ASTEROIDS_VERSION + "\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, InstalledVersion,
                         ::testing::Values("asteroids-ace", "asteroids-server", "asteroids-arena", "asteroids-view",
                                           "asteroids-mame"),
                         [](const auto &info) {
                             return std::regex_replace(std::string(info.param), std::regex("[^a-z]"), "_");
                         });

// The installed server in lock step stops by itself after a fixed number of frames,
// however slow the machine; the installed player (real clock), whose ten-minute run is
// far from over then, is stopped.  The installed viewer makes its page of the recording.
TEST(InstalledPrograms, PlayerPlaysTheServerAndTheViewerShowsTheRecording)
{
    constexpr int FRAMES = 2000;
    std::string dir = freshTestDir("play");
    std::string report = dir + "/report.json", recording = dir + "/run.rec";
    ChildProcess server({program("asteroids-server"), "--lockstep", "--bind", "127.0.9.1", "--port", "1979", "--seed",
                         "1979", "--frames", std::to_string(FRAMES), "--report", report, "--record", recording},
                        dir + "/server.out", dir + "/server.err");
    for (int i = 0; i < 500 && readWholeFile(dir + "/server.err").find(" game on ") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(server.running()) << readWholeFile(dir + "/server.err");

    ChildProcess player({program("asteroids-player"), "127.0.9.1"}, dir + "/player.out", dir + "/player.err");
    ASSERT_EQ(server.wait(300), 0) << readWholeFile(dir + "/server.err");
    EXPECT_TRUE(player.running()) << "the player's run ended early: " << readWholeFile(dir + "/player.err");
    player.signal(SIGKILL);
    player.wait(30);
    EXPECT_EQ(readWholeFile(dir + "/player.out"), "") << "the player never writes standard output";

    nlohmann::json json = nlohmann::json::parse(readWholeFile(report), nullptr, false);
    ASSERT_TRUE(json.is_object()) << readWholeFile(report);
    EXPECT_EQ(json["version"], ASTEROIDS_VERSION);
    EXPECT_EQ(json["frames_sent"].get<long long>(), FRAMES);
    EXPECT_GT(json["totals"]["shots_fired"].get<long long>(), 0) << readWholeFile(dir + "/server.out");
    std::printf("the installed player in %d frames: %s\n", FRAMES, json["totals"].dump().c_str());

    Finished view = runToEnd({program("asteroids-view"), recording, "-o", dir + "/run.html"}, dir, "view");
    EXPECT_EQ(view.exitCode, 0) << view.err;
    EXPECT_NE(view.err.find("frames 0.." + std::to_string(FRAMES - 1) + " of " + std::to_string(FRAMES)),
              std::string::npos)
        << view.err;
    std::string page = readWholeFile(dir + "/run.html");
    EXPECT_NE(page.find("<html"), std::string::npos) << page.substr(0, 200);
}

TEST(InstalledPrograms, ArenaWritesItsVersionIntoItsJson)
{
    std::string dir = freshTestDir("arena");
    Finished run = runToEnd({program("asteroids-arena"), "-n", "1", "-f", "500", "-q", "--json", "-"}, dir, "arena");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json json = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(json.is_object()) << run.out;
    EXPECT_EQ(json["version"], ASTEROIDS_VERSION);
}

// `dpkg-deb --contents` lines: "-rwxr-xr-x root/root 40280 2026-12-12 20:03 ./usr/bin/asteroids-player".
std::set<std::string> packageFiles(const std::string &listing)
{
    std::set<std::string> files;
    static const std::regex line("^([-dl])\\S+ +\\S+ +[0-9]+ +\\S+ +\\S+ +(\\./\\S+?)/?$");
    std::smatch m;
    std::size_t at = 0;
    while (at < listing.size()) {
        std::size_t end = listing.find('\n', at);
        std::string text = listing.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (std::regex_match(text, m, line) && m[1] != "d")
            files.insert(m[2]);
        at = end == std::string::npos ? listing.size() : end + 1;
    }
    return files;
}

// The Debian package installs under /usr exactly what `cmake --install` put into the
// prefix; it depends on the libraries the programs link (Open MPI's too when the arena is
// built with it), and only suggests MAME.
TEST(DebianPackage, HoldsTheInstalledFilesAndStatesItsDependencies)
{
    std::string dir = freshTestDir("deb");
    Finished cpack = runToEnd({CPACK_PROGRAM, "--config", std::string(BUILD_DIR) + "/CPackConfig.cmake", "-G", "DEB", "-B",
                          dir},
                         dir, "cpack", 300);
    ASSERT_EQ(cpack.exitCode, 0) << cpack.out << cpack.err;
    std::string deb;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".deb")
            deb = entry.path().string();
    ASSERT_FALSE(deb.empty()) << cpack.out;
    EXPECT_EQ(std::filesystem::path(deb).filename().string().rfind(std::string("asteroids-player_") + ASTEROIDS_VERSION + "_", 0), 0u)
        << deb;

    Finished contents = runToEnd({DPKG_DEB, "--contents", deb}, dir, "contents");
    ASSERT_EQ(contents.exitCode, 0) << contents.err;
    std::set<std::string> inPackage = packageFiles(contents.out);
    std::set<std::string> installedFiles = filesBelow(installed->root, installed->prefix);
    EXPECT_EQ(inPackage, installedFiles) << "in the package:\n"
                                         << showSet(inPackage) << "installed:\n"
                                         << showSet(installedFiles);

    Finished fields = runToEnd({DPKG_DEB, "--field", deb, "Package", "Version", "Depends", "Suggests"}, dir, "fields");
    ASSERT_EQ(fields.exitCode, 0) << fields.err;
    EXPECT_NE(fields.out.find("Package: asteroids-player\n"), std::string::npos) << fields.out;
    EXPECT_NE(fields.out.find(std::string("Version: ") + ASTEROIDS_VERSION + "\n"), std::string::npos) << fields.out;
    std::smatch depends;
    ASSERT_TRUE(std::regex_search(fields.out, depends, std::regex("\nDepends: ([^\n]*)\n"))) << fields.out;
    for (const char *library : {"libc6", "libstdc++6", "libcairo2", "libfontconfig1", "zlib1g"})
        EXPECT_NE(depends[1].str().find(library), std::string::npos) << depends[1];
    EXPECT_EQ(depends[1].str().find("mame"), std::string::npos) << depends[1];
    // An arena built with MPI needs Open MPI's library; one without, none of Open MPI.
    EXPECT_EQ(depends[1].str().find("libopenmpi") != std::string::npos, ARENA_MPI == 1) << depends[1];
    std::smatch suggests;
    ASSERT_TRUE(std::regex_search(fields.out, suggests, std::regex("\nSuggests: ([^\n]*)\n"))) << fields.out;
    EXPECT_NE(suggests[1].str().find("mame"), std::string::npos) << suggests[1];
    EXPECT_NE(suggests[1].str().find("lua-socket"), std::string::npos) << suggests[1];
}

} // namespace
