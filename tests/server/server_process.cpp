// server_process.cpp -- child processes by posix_spawn, a loopback client on the server's socket seam
#include "server_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

ChildProcess startProcess(const std::string &program, const std::vector<std::string> &args)
{
    ChildProcess p;
    p.outPath = tempPath("out");
    p.errPath = tempPath("err");
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, p.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, p.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0)
        p.pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    return p;
}

int waitProcess(ChildProcess &p, int timeoutMs)
{
    if (p.pid <= 0)
        return -1;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(p.pid, &status, WNOHANG);
        if (r == p.pid) {
            p.pid = -1;
            return exitCodeOf(status);
        }
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

int stopProcess(ChildProcess &p, int sig, int timeoutMs)
{
    if (p.pid <= 0)
        return -1;
    kill(p.pid, sig);
    int rc = waitProcess(p, timeoutMs);
    if (rc < 0 && p.pid > 0) {
        kill(p.pid, SIGKILL);
        waitProcess(p, 5000);
    }
    return rc;
}

unsigned short freeLoopbackPort()
{
    std::string error;
    int s = udpOpen(0x7F000001, 0, &error);
    unsigned short port = udpLocalPort(s);
    udpClose(s);
    return port;
}

ChildProcess startServer(unsigned short port, const std::vector<std::string> &args)
{
    std::vector<std::string> all = args;
    all.push_back("--port");
    all.push_back(std::to_string(port));
    ChildProcess p = startProcess(SERVER_PROGRAM, all);
    for (int i = 0; i < 500 && p.pid > 0; ++i) {
        if (fileText(p.errPath).find(" game on ") != std::string::npos)
            return p;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stopProcess(p, SIGKILL, 1000);
    return p;
}

std::string fileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string tempPath(const std::string &stem)
{
    static int counter = 0;
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/server_tests_" + std::to_string(getpid()) + "_" +
           std::to_string(++counter) + "_" + stem;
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
    unsigned char r[8] = {'k', 'e', 'l', 'v', 'o', 'r', static_cast<unsigned char>(0x40 | keys), 0};
    udpSend(socket, r, sizeof r, server);
}

void Client::sendRaw(const std::string &bytes)
{
    udpSend(socket, bytes.data(), static_cast<int>(bytes.size()), server);
}

int Client::receive(std::vector<unsigned char> &data, int timeoutMs)
{
    data.assign(2048, 0);
    UdpEndpoint from{};
    int n = udpReceive(socket, data.data(), static_cast<int>(data.size()), &from,
                       static_cast<long long>(timeoutMs) * 1000000LL);
    if (n < 0)
        return -1;
    data.resize(static_cast<std::size_t>(n));
    return n;
}
