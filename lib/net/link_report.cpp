// link_report.cpp -- the link's counters as text and JSON, shared by the server's and the bridge's reports
#include "net/link_report.h"

#include <cstdio>

namespace net {

// Formats LinkCounts for reports: linkSummaryText writes two lines with a rate from frames and
// seconds, linkSummaryJson the same counts plus the mode named by linkModeName and the send
// failures.
const char *linkModeName(bool lockstep) { return lockstep ? "lock-step" : "real-time"; }

std::string linkSummaryText(const LinkCounts &c, const std::string &more)
{
    char text[400];
    // Zero seconds gives a rate of 0 instead of a division by zero; 600 frames in 10 s give 60.0.
    double rate = c.seconds > 0 ? static_cast<double>(c.framesSent) / c.seconds : 0.0;
    std::snprintf(text, sizeof text,
                  "frames sent %llu in %.1f s (%.1f per second), late %llu%s\n"
                  "requests %llu, other datagrams ignored %llu\n\n",
                  static_cast<unsigned long long>(c.framesSent), c.seconds, rate,
                  static_cast<unsigned long long>(c.lateFrames), more.c_str(),
                  static_cast<unsigned long long>(c.requests), static_cast<unsigned long long>(c.ignored));
    return text;
}

nlohmann::json linkSummaryJson(const LinkCounts &c, bool lockstep)
{
    // send_failures appears only here, not in the text lines.
    return nlohmann::json{
        {"mode", linkModeName(lockstep)},
        {"frames_sent", c.framesSent},
        {"seconds", c.seconds},
        {"late_frames", c.lateFrames},
        {"requests", c.requests},
        {"ignored_datagrams", c.ignored},
        {"send_failures", c.sendFailures},
    };
}

}  // namespace net
