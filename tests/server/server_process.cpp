// server_process.cpp -- starting the server with the end-to-end harness; a loopback client
#include "server_process.h"

#include "e2e/loopback.h"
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
    argv.push_back("--port");
    // The port is asked for as 0, so the port actually served is known only from the start line
    // read back below.
    argv.push_back("0");
    s.process = std::make_unique<ChildProcess>(argv, s.outPath, s.errPath);
    // Success needs both the start text in the error file and a nonzero port parsed from it;
    // otherwise the process is dropped and callers see a null process.
    if (waitForText(s.errPath, SERVING_WORDS, *s.process) && (s.port = servedPort(readWholeFile(s.errPath))) != 0)
        return s;
    s.process.reset();
    return s;
}

Client::Client(unsigned short port)
{
    std::string error;
    socket = udpOpen(0x7F000001, 0, &error);
    server = UdpEndpoint{0x7F000001, port};
}

Client::~Client() { udpClose(socket); }

void Client::request(int keys)
{
    // Bit 6 is always set on the key byte, so keys 0x01 goes out as 0x41; the end-to-end test
    // expects that bit on every recorded frame.
    unsigned char r[8] = {'k', 'e', 'l', 'v', 'o', 'r', static_cast<unsigned char>(0x40 | keys), 0};
    udpSend(socket, r, sizeof r, server);
}

void Client::sendRaw(const std::string &bytes)
{
    udpSend(socket, bytes.data(), static_cast<int>(bytes.size()), server);
}

int Client::receive(std::vector<unsigned char> &data, int timeoutMs)
{
    // The buffer is refilled to 2048 bytes before each receive and trimmed to the received length
    // afterwards, so data ends up holding just the datagram.
    data.assign(2048, 0);
    UdpEndpoint from{};
    int n = udpReceive(socket, data.data(), static_cast<int>(data.size()), &from,
                       static_cast<long long>(timeoutMs) * 1000000LL);
    if (n < 0)
        return -1;
    data.resize(static_cast<std::size_t>(n));
    return n;
}
