// player_console.h -- end-to-end tests: reading the run time the player printed at its end
#pragma once

#include <regex>
#include <string>

// The regex text of the statistics' time line without its line end: minutes, and seconds
// in two digits.  A fast-clock run reports ten minutes and two seconds or more: a wait for
// a datagram, or a pause of the machine, lands in its 200-times clock as whole seconds.
inline const char *const TIME_LINE = "Time         = [0-9]+ min [0-5][0-9] sec";

// The seconds of the last time line on the console, or -1 without one.
inline int printedRunSeconds(const std::string &console)
{
    static const std::regex line("Time         = ([0-9]+) min ([0-5][0-9]) sec");
    int seconds = -1;
    for (auto it = std::sregex_iterator(console.begin(), console.end(), line); it != std::sregex_iterator(); ++it)
        seconds = std::stoi((*it)[1]) * 60 + std::stoi((*it)[2]);
    return seconds;
}

// A whole run ends once more than 601 seconds have passed.
constexpr int WHOLE_RUN_SECONDS = 602;
