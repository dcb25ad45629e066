// romset.h -- the arcade ROM set MAME's asteroid driver wants, and the check of a user's folder
#pragma once

#include <string>

namespace mame {

constexpr const char *ROM_DRIVER = "asteroid";

struct RomFile {
    const char *name;
    long long size;
};

// The files of the driver's default revision, as `mame -listroms asteroid` lists them.
constexpr RomFile ROM_FILES[] = {
    {"035145-04e.ef2", 2048},   // program, $6800
    {"035144-04e.h2", 2048},    // program, $7000
    {"035143-02.j2", 2048},     // program, $7800
    {"035127-02.np3", 2048},    // vector ROM, $5000
    {"034602-01.c8", 256},      // the vector generator's state PROM
};
constexpr int ROM_FILE_COUNT = 5;
static_assert(sizeof ROM_FILES / sizeof ROM_FILES[0] == ROM_FILE_COUNT);

struct RomCheck {
    bool ok = false;
    std::string rompath;   // what MAME gets as -rompath
    std::string message;   // why not, naming the files and the folder
};

// Looks at the folder a user gave: DIR/asteroid/ with the five files of the right sizes,
// DIR/asteroid.zip (left to MAME), or DIR itself when it is the asteroid folder.
RomCheck checkRomFolder(const std::string &dir);

// The files MAME reported as not found in its log text ("NAME NOT FOUND ..."), for a zip
// that is incomplete; empty when it reported none.
std::string missingFromMameLog(const std::string &log, const std::string &rompath);

}  // namespace mame
