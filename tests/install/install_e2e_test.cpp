// install_e2e_test.cpp -- the programs as `cmake --install` leaves them in a fresh prefix, and the Debian package
//
// The build tree (BUILD_DIR) is installed once into a temporary prefix; every program
// below runs from there, never from the build tree.  The manual pages installed with them
// list what each program accepts, and the player's agrees with docs/player.md.  The
// Debian package is made from the same tree by cpack and must hold exactly the installed files.
#include "support/files.h"
#include "support/loopback.h"
#include "support/process.h"
#include "support/programs.h"
#include "version/version.h"
#include "wire/wire.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every program installed, each with its manual page (the build's list, "a,b,c").
const std::vector<std::string> PROGRAMS = [] {
    std::vector<std::string> programs;
    std::istringstream list(PROGRAM_LIST);
    for (std::string name; std::getline(list, name, ',');)
        programs.push_back(name);
    return programs;
}();

// The prefix and what went into it, shared by every test of this program.
class InstalledPrefix : public ::testing::Environment {
public:
    void SetUp() override
    {
        root = freshTestDir("install");
        prefix = root + "/usr";
        ChildProcess install({CMAKE_PROGRAM, "--install", BUILD_DIR, "--prefix", prefix}, root + "/install.out",
                             root + "/install.err");
        ASSERT_EQ(install.wait(300), 0) << readFile(root + "/install.err");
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

std::string program(const std::string &name) { return installed->prefix + "/" INSTALL_GAMESDIR "/" + name; }

// The installed manual page of a program, relative to the prefix.
std::string manualPagePath(const std::string &name)
{
    return std::string(INSTALL_MANDIR "/man" MAN_SECTION "/") + name + "." MAN_SECTION ".gz";
}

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
    return {code, readFile(dir + "/" + name + ".out"), readFile(dir + "/" + name + ".err")};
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

TEST(InstalledPrograms, EveryProgramIsInstalledWithItsPageAndTheDocuments)
{
    std::set<std::string> files = filesBelow(installed->root, installed->prefix);
    for (const char *name : {"asteroids-player", "asteroids-ace", "asteroids-server", "asteroids-arena", "asteroids-view",
                             "asteroids-mame"})
        EXPECT_NE(std::find(PROGRAMS.begin(), PROGRAMS.end(), name), PROGRAMS.end()) << name << " is not among the programs";
    for (const std::string &name : PROGRAMS) {
        EXPECT_EQ(files.count(std::string("./usr/" INSTALL_GAMESDIR "/") + name), 1u)
            << name << " is not installed:\n" << showSet(files);
        EXPECT_EQ(files.count("./usr/" + manualPagePath(name)), 1u) << name << " has no manual page:\n" << showSet(files);
    }
    EXPECT_EQ(files.count("./usr/" INSTALL_GAMESDIR "/asteroids-player-fastclock"), 0u)
        << "the test build of the player is installed";
    for (const char *document : {"README.md", "docs/player.md", "docs/recording.md", "copyright", "changelog.gz"})
        EXPECT_EQ(files.count(std::string("./usr/share/doc/asteroids-player/") + document), 1u)
            << document << " is not installed:\n" << showSet(files);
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
    OwnAddressProcess server = startOnOwnAddress(
        [&](const std::string &address) {
            return std::vector<std::string>{program("asteroids-server"), "--lockstep", "--bind", address, "--port", "1979",
                                            "--seed", "1979", "--frames", std::to_string(FRAMES), "--report", report,
                                            "--record", recording};
        },
        dir + "/server.out", dir + "/server.err");
    ASSERT_NE(server.process, nullptr) << "the installed server did not start: " << server.failure;

    ChildProcess player({program("asteroids-player"), server.address}, dir + "/player.out", dir + "/player.err");
    ASSERT_EQ(server.process->wait(300), 0) << readFile(dir + "/server.err");
    EXPECT_TRUE(player.running()) << "the player's run ended early: " << readFile(dir + "/player.err");
    player.signal(SIGKILL);
    player.wait(30);
    EXPECT_EQ(readFile(dir + "/player.out"), "") << "the player never writes standard output";

    nlohmann::json json = nlohmann::json::parse(readFile(report), nullptr, false);
    ASSERT_TRUE(json.is_object()) << readFile(report);
    EXPECT_EQ(json["version"], ASTEROIDS_VERSION);
    EXPECT_EQ(json["frames_sent"].get<long long>(), FRAMES);
    EXPECT_GT(json["totals"]["shots_fired"].get<long long>(), 0) << readFile(dir + "/server.out");
    std::printf("the installed player in %d frames: %s\n", FRAMES, json["totals"].dump().c_str());

    Finished view = runToEnd({program("asteroids-view"), recording, "-o", dir + "/run.html"}, dir, "view");
    EXPECT_EQ(view.exitCode, 0) << view.err;
    EXPECT_NE(view.err.find("frames 0.." + std::to_string(FRAMES - 1) + " of " + std::to_string(FRAMES)),
              std::string::npos)
        << view.err;
    std::string page = readFile(dir + "/run.html");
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

// ---- The manual pages ----

// The lines of a program's installed manual page, its roff escapes for dashes and fonts
// taken out ("\fB\-\-seed\fR" reads "--seed").
std::vector<std::string> manualPageLines(const std::string &name)
{
    std::string dir = freshTestDir("man-" + name);
    Finished page = runToEnd({GZIP_PROGRAM, "-dc", installed->prefix + "/" + manualPagePath(name)}, dir, "page");
    EXPECT_EQ(page.exitCode, 0) << page.err;
    static const std::regex escape(R"(\\f(\[[A-Z]*\]|[BIRP])|\\[,/&c])");
    std::string text = std::regex_replace(page.out, escape, "");
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The page's sections by name (".SH OPTIONS", '.SH "EXIT STATUS"'), each its lines.
std::map<std::string, std::vector<std::string>> manualSections(const std::vector<std::string> &lines)
{
    std::map<std::string, std::vector<std::string>> sections;
    std::vector<std::string> *section = nullptr;
    std::smatch m;
    static const std::regex heading(R"re(^\.SH +"?([^"]*)"?\s*$)re");
    for (const std::string &line : lines) {
        if (std::regex_match(line, m, heading))
            section = &sections[m[1]];
        else if (section != nullptr)
            section->push_back(line);
    }
    return sections;
}

// The options named in some text: "-F=path", "--seed N", "-n,--seeds" give -F, --seed, -n
// and --seeds; a dash inside a word ("IP-address", "64-bit") is no option.
std::set<std::string> optionsIn(const std::string &text)
{
    std::set<std::string> options;
    static const std::regex option(R"((^|[\s,\[(])(--?[A-Za-z][A-Za-z0-9-]*))");
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
        options.insert((*it)[2]);
    return options;
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

// The exit codes a page's EXIT STATUS section gives: ".TP" then ".B 3".
std::set<std::string> exitCodesIn(const std::vector<std::string> &section)
{
    std::set<std::string> codes;
    static const std::regex code(R"(^\.B +([0-9]+)\b.*)");
    std::smatch m;
    for (std::size_t i = 1; i < section.size(); ++i)
        if (section[i - 1] == ".TP" && std::regex_match(section[i], m, code))
            codes.insert(m[1]);
    return codes;
}

// What the installed program accepts.  A CLI11 program: the options its --help lists
// (of the subcommand, when one is named).  The player, which has no --help: each option
// letter, tried before a trace file that cannot be opened; the player complains of that
// file only when it took the option before it, and shows its usage line otherwise.
std::set<std::string> acceptedOptions(const std::string &name, const std::string &subcommand = "")
{
    static std::map<std::string, std::set<std::string>> known;
    std::string key = name + " " + subcommand;
    if (known.count(key) != 0)
        return known[key];
    std::string dir = freshTestDir("accepted-" + name + (subcommand.empty() ? "" : "-" + subcommand));
    std::set<std::string> accepted;
    if (name == "asteroids-player") {
        std::string unopenable = "-F=" + dir + "/no-such-folder/trace.txt";
        for (char letter = 'A'; letter <= 'z'; ++letter) {
            if (!std::isalpha(static_cast<unsigned char>(letter)))
                continue;
            std::string option = std::string("-") + letter;
            Finished run = runToEnd({program(name), "127.0.0.1", option + "=" + dir + "/probe", unopenable}, dir,
                                    std::string("probe-") + letter);
            EXPECT_EQ(run.exitCode, 1) << option << ": " << run.err;
            if (run.err.find("kann Trace-Datei '" + dir + "/no-such-folder") != std::string::npos)
                accepted.insert(option);
            else
                EXPECT_NE(run.err.find("Aufruf:"), std::string::npos) << option << ": " << run.err;
        }
    } else {
        std::vector<std::string> argv = {program(name)};
        if (!subcommand.empty())
            argv.push_back(subcommand);
        argv.push_back("--help");
        Finished help = runToEnd(argv, dir, "help");
        EXPECT_EQ(help.exitCode, 0) << help.err;
        // "  -n,--seeds TEXT=20      the seeds ...": the first column of each option line.
        std::istringstream in(help.out);
        static const std::regex optionLine(R"(^\s+(-[^ ]+).*)");
        std::smatch m;
        for (std::string line; std::getline(in, line);)
            if (std::regex_match(line, m, optionLine))
                for (const std::string &option : optionsIn(m[1].str()))
                    accepted.insert(option);
    }
    known[key] = accepted;
    return accepted;
}

// The subcommands a CLI11 program's --help lists under "Subcommands:".
std::set<std::string> subcommandsOf(const std::string &name)
{
    std::set<std::string> subcommands;
    if (name == "asteroids-player")
        return subcommands;
    std::string dir = freshTestDir("subcommands-" + name);
    Finished help = runToEnd({program(name), "--help"}, dir, "help");
    std::size_t at = help.out.find("\nSubcommands:\n");
    if (at == std::string::npos)
        return subcommands;
    std::istringstream in(help.out.substr(at + 14));
    std::smatch m;
    for (std::string line; std::getline(in, line) && std::regex_match(line, m, std::regex(R"(^\s+([a-z]+)\b.*)"));)
        subcommands.insert(m[1]);
    return subcommands;
}

std::string showOptions(const std::set<std::string> &options)
{
    std::string text;
    for (const std::string &option : options)
        text += " " + option;
    return text;
}

class ManualPage : public ::testing::TestWithParam<std::string> {};

// The options a page lists are those the program accepts, no more and no fewer; a
// subcommand's section lists the subcommand's; and every command line in the examples
// gives the program it names only options that program accepts.  The page names the
// program in NAME as whatis reads it, and gives its exit codes.
TEST_P(ManualPage, ListsWhatTheProgramAccepts)
{
    std::string name = GetParam();
    std::vector<std::string> lines = manualPageLines(name);
    std::map<std::string, std::vector<std::string>> sections = manualSections(lines);
    for (const char *section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "FILES", "EXAMPLES", "SEE ALSO"})
        EXPECT_EQ(sections.count(section), 1u) << name << "'s page has no section " << section;
    ASSERT_FALSE(sections["NAME"].empty());
    EXPECT_EQ(sections["NAME"][0].rfind(name + " - ", 0), 0u) << sections["NAME"][0];
    EXPECT_FALSE(exitCodesIn(sections["EXIT STATUS"]).empty()) << joined(sections["EXIT STATUS"]);

    EXPECT_EQ(optionsIn(joined(sections["OPTIONS"])), acceptedOptions(name))
        << "the page's options:" << showOptions(optionsIn(joined(sections["OPTIONS"])))
        << "\nthe program's:" << showOptions(acceptedOptions(name));
    for (const std::string &subcommand : subcommandsOf(name)) {
        std::string title = subcommand;
        for (char &c : title)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ASSERT_EQ(sections.count(title), 1u) << name << "'s page has no section on " << subcommand;
        EXPECT_EQ(optionsIn(joined(sections[title])), acceptedOptions(name, subcommand))
            << subcommand << ": the page's options:" << showOptions(optionsIn(joined(sections[title])))
            << "\nthe program's:" << showOptions(acceptedOptions(name, subcommand));
    }

    // The examples: ".nf" ... ".fi" blocks, one command a line.
    int commands = 0;
    bool inExample = false;
    for (const std::string &line : sections["EXAMPLES"]) {
        if (line == ".nf" || line == ".fi") {
            inExample = line == ".nf";
            continue;
        }
        std::istringstream words(line);
        std::string named, second;
        words >> named >> second;
        if (!inExample || named.rfind("asteroids-", 0) != 0)
            continue;
        ++commands;
        std::string subcommand = subcommandsOf(named).count(second) != 0 ? second : "";
        std::set<std::string> accepted = acceptedOptions(named, subcommand);
        for (const std::string &option : optionsIn(line))
            EXPECT_EQ(accepted.count(option), 1u) << name << "'s example gives " << named << " " << option
                                                  << ", which it does not accept: " << line;
    }
    EXPECT_GT(commands, 0) << name << "'s page shows no command line";
}

INSTANTIATE_TEST_SUITE_P(Programs, ManualPage, ::testing::ValuesIn(PROGRAMS), [](const auto &info) {
    return std::regex_replace(info.param, std::regex("[^a-z]"), "_");
});

// The player's page and the section on its command line in its manual (docs/player.md)
// give the same options and the same exit codes.
TEST(PlayerPage, AgreesWithTheManual)
{
    std::map<std::string, std::vector<std::string>> sections = manualSections(manualPageLines("asteroids-player"));
    std::string manual = readFile(installed->prefix + "/share/doc/asteroids-player/docs/player.md");
    std::size_t from = manual.find("\n## Command line\n");
    ASSERT_NE(from, std::string::npos) << "docs/player.md has no section on the player's command line";
    std::size_t to = manual.find("\n## ", from + 1);
    std::string section = manual.substr(from, to == std::string::npos ? std::string::npos : to - from);

    std::set<std::string> manualOptions, manualCodes;
    std::istringstream in(section);
    bool inExitCodes = false;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("### ", 0) == 0)
            inExitCodes = line == "### Exit codes";
        if (line.rfind("| ", 0) != 0)
            continue;
        if (inExitCodes && std::regex_match(line, m, std::regex(R"(^\| ([0-9]+) \|.*)")))
            manualCodes.insert(m[1]);
        static const std::regex option("`(-[A-Za-z])=");
        for (std::sregex_iterator it(line.begin(), line.end(), option), end; it != end; ++it)
            manualOptions.insert((*it)[1]);
    }
    EXPECT_EQ(optionsIn(joined(sections["OPTIONS"])), manualOptions)
        << "the page's options:" << showOptions(optionsIn(joined(sections["OPTIONS"])))
        << "\ndocs/player.md's:" << showOptions(manualOptions);
    EXPECT_EQ(exitCodesIn(sections["EXIT STATUS"]), manualCodes)
        << "the page's exit codes:" << showOptions(exitCodesIn(sections["EXIT STATUS"]))
        << "\ndocs/player.md's:" << showOptions(manualCodes);
}

// `dpkg-deb --contents` lines: "-rwxr-xr-x root/root 40280 2026-12-12 20:03 ./usr/games/asteroids-player".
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
