// loopback.cpp -- end-to-end tests: loopback addresses of this run's own, and who holds one that is taken
#include "support/loopback.h"

#include "net/udp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using net::udpDotted, net::udpDrawLoopback;

namespace {

constexpr int DRAWS = 64;   // addresses tried before giving up

// A loopback address drawn at random, outside 127.0.0.0/16 where fixed addresses live.
std::string drawAddress()
{
    return udpDotted(udpDrawLoopback());
}

// Binds a UDP socket to address:port; the socket, or -1 with errno set.
int tryBind(const std::string &address, std::uint16_t port)
{
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = inet_addr(address.c_str());
    // No SO_REUSEADDR: a second socket on the same address and port must fail to bind.
    if (bind(s, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        int e = errno;
        close(s);
        errno = e;
        return -1;
    }
    return s;
}

// The inode of the socket bound to address:port in /proc/net/udp or /proc/net/tcp, or "".
std::string socketInode(const std::string &address, std::uint16_t port, bool tcp)
{
    char local[32];
    std::snprintf(local, sizeof local, "%08X:%04X", inet_addr(address.c_str()), port);
    std::ifstream in(tcp ? "/proc/net/tcp" : "/proc/net/udp");
    std::string line;
    std::getline(in, line);   // the heading
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string slot, localAddress, remote, state, queues, timer, retransmits, uid, timeout, inode;
        f >> slot >> localAddress >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        // TCP: only the listening socket (state 0A) holds the port.
        if (localAddress == local && (!tcp || state == "0A"))
            return inode;
    }
    return "";
}

// The command line of process pid, its arguments joined by blanks.
std::string commandLine(const std::string &pid)
{
    std::string text = readFile("/proc/" + pid + "/cmdline");
    for (char &c : text)
        if (c == '\0')
            c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

int bindOwnLoopback(std::uint16_t port, std::string *address)
{
    std::string tried;
    for (int draw = 0; draw < DRAWS; ++draw) {
        tried = drawAddress();
        int s = tryBind(tried, port);
        if (s >= 0) {
            *address = tried;
            return s;
        }
        if (errno != EADDRINUSE)
            throw std::runtime_error("cannot bind " + tried + ":" + std::to_string(port) + ": " + std::strerror(errno));
    }
    throw std::runtime_error("no free loopback address after " + std::to_string(DRAWS) + " draws; the last, " +
                             takenMessage(tried, port));
}

std::string freeLoopbackAddress(std::uint16_t port)
{
    std::string address;
    close(bindOwnLoopback(port, &address));
    return address;
}

std::string loopbackHolder(const std::string &address, std::uint16_t port, bool tcp)
{
    std::string inode = socketInode(address, port, tcp);
    if (inode.empty())
        return "";
    std::string wanted = "socket:[" + inode + "]";
    std::error_code ec;
    for (const auto &process : std::filesystem::directory_iterator("/proc", ec)) {
        std::string pid = process.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code fdError;
        for (const auto &fd : std::filesystem::directory_iterator(process.path() / "fd", fdError)) {
            std::error_code linkError;
            if (std::filesystem::read_symlink(fd.path(), linkError).string() == wanted)
                return "process " + pid + " (" + commandLine(pid) + ")";
        }
    }
    return "a process this user cannot see (socket inode " + inode + ")";
}

std::string takenMessage(const std::string &address, std::uint16_t port, bool tcp)
{
    std::string holder = loopbackHolder(address, port, tcp);
    if (holder.empty())
        return "";
    return address + ":" + std::to_string(port) + (tcp ? " (tcp)" : " (udp)") + " is taken by " + holder;
}

bool waitForText(const std::string &path, const std::string &text, ChildProcess &process, double seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        bool ended = !process.running();
        if (readFile(path).find(text) != std::string::npos)
            return true;
        if (ended || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

OwnAddressProcess startOnOwnAddress(const std::function<std::vector<std::string>(const std::string &)> &argvFor,
                                    const std::string &outPath, const std::string &errPath,
                                    const std::string &readyText)
{
    OwnAddressProcess p;
    for (int attempt = 0; attempt < 5; ++attempt) {
        p.address = freeLoopbackAddress(1979);
        p.process = std::make_unique<ChildProcess>(argvFor(p.address), outPath, errPath);
        if (waitForText(errPath, readyText, *p.process))
            return p;
        bool ended = !p.process->running();
        p.process.reset();   // ends it, if it is still starting
        std::string taken = takenMessage(p.address, 1979);
        p.failure = (ended ? "it ended before serving: " : "it did not serve in time: ") + readFile(errPath) +
                    (taken.empty() ? "" : "\n" + taken);
        // Taken between the check and the program's bind: another run drew the same
        // address; draw again.  Any other failure is the program's own.
        if (!ended || taken.empty())
            break;
    }
    return p;
}
