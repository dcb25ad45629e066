// server_process.cpp -- starting the server with the end-to-end harness
#include "support/server_process.h"

#include "support/loopback.h"
#include "support/programs.h"

#include "wire/wire.h"

#include <regex>

unsigned short servedPort(const std::string &err)
{
    std::smatch m;
    static const std::regex line(SERVING_WORDS + std::string("[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+:([0-9]+)"));
    return std::regex_search(err, m, line) ? static_cast<unsigned short>(std::stoi(m[1])) : 0;
}

RunningServer startServer(const std::string &name, const std::vector<std::string> &args)
{
    RunningServer s;
    s.dir = freshTestDir("server-" + name);
    s.outPath = s.dir + "/out";
    s.errPath = s.dir + "/err";
    std::vector<std::string> argv{SERVER_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    // --port 0 is appended after the caller's args.
    argv.push_back("--port");
    argv.push_back("0");
    s.process = std::make_unique<ChildProcess>(argv, s.outPath, s.errPath);
    // s.port is assigned inside the condition. Both failures (no start line in time, or no port in
    // it) fall through.
    if (waitForText(s.errPath, SERVING_WORDS, *s.process) && (s.port = servedPort(readFile(s.errPath))) != 0)
        return s;
    // reset destroys the ChildProcess, whose destructor kills a server that is still running.
    s.process.reset();
    return s;
}
