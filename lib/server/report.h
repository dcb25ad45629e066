// report.h -- the run's report: every game's score and statistics, as text and as JSON
#pragma once

#include "game/game.h"
#include "server/serve.h"

#include <nlohmann/json.hpp>
#include <string>

namespace server {

// The report as printed on standard output when the server stops.
std::string reportText(const ServerOptions &options, const ServerRun &run, const game::Game &g);

// The same report as JSON (--report FILE).
nlohmann::json reportJson(const ServerOptions &options, const ServerRun &run, const game::Game &g);

}  // namespace server
