// link_report.h -- the summary of a served game link, as the server and the MAME bridge report it
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace net {

// What a server of the game link counts of a run.
struct LinkCounts {
    std::uint64_t framesSent = 0;
    std::uint64_t requests = 0;          // valid requests received
    std::uint64_t ignored = 0;           // other datagrams, ignored
    std::uint64_t lateFrames = 0;        // real time: frames sent more than a frame late
    std::uint64_t sendFailures = 0;
    double seconds = 0;                  // from the first request to the stop
};

// "lock-step" or "real-time", as reports and messages name the two ways to serve.
const char *linkModeName(bool lockstep);

// The two lines under a report's title: "frames sent N in S s (R per second), late L"
// with `more` after it, then "requests Q, other datagrams ignored I", then a blank line.
std::string linkSummaryText(const LinkCounts &counts, const std::string &more);

// The same counts as a report's JSON fields: mode, frames_sent, seconds, late_frames,
// requests, ignored_datagrams and send_failures; the report adds its own.
nlohmann::json linkSummaryJson(const LinkCounts &counts, bool lockstep);

}  // namespace net
