// bridge_report.h -- what the bridge script saw of a run, and the report made of it
#pragma once

#include "net/link_report.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace mame {

struct BridgeOptions {
    std::string rompath;
    std::string mame;              // the MAME program
    std::uint32_t bindAddress = 0x7F000001;
    std::uint16_t port = 1979;
    bool lockstep = false;
    std::uint64_t frames = 0;      // 0: no limit
    double seconds = 0;            // 0: no limit
    std::string reportFile;
};

// One game, as the machine's memory showed it.
struct BridgeGame {
    int number = 0;
    int score = 0;
    std::uint64_t frames = 0;
    bool finished = false;         // it reached its end before the stop
};

struct BridgeRun : net::LinkCounts {
    std::uint64_t goes = 0;        // starts of the vector generator, served or not
    double longestGap = 0;         // real time: the longest wait between two frames, seconds
    std::vector<BridgeGame> games;
};

// Reads the script's statistics file text ("key value" lines, "game N SCORE FRAMES
// FINISHED" lines) into run; false when it is not such a text.
bool readBridgeStats(const std::string &text, BridgeRun *run);

// The best score of a finished game, or 0.
int bridgeHighScore(const BridgeRun &run);

// The report as printed on standard output at the end.
std::string bridgeReportText(const BridgeOptions &options, const BridgeRun &run);

// The same as JSON (--report FILE).
nlohmann::json bridgeReportJson(const BridgeOptions &options, const BridgeRun &run);

}  // namespace mame
