// workers.cpp -- child processes with two pipes on POSIX: fork, pipe, poll, waitpid
#include "workers/workers.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

bool workerStart(Worker *worker, const std::vector<int> &closeInChild, const std::function<int(int in, int out)> &body,
                 std::string *error)
{
    std::signal(SIGPIPE, SIG_IGN);
    int down[2], up[2];
    if (pipe(down) != 0) {
        *error = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe(up) != 0) {
        *error = std::string("no pipe: ") + std::strerror(errno);
        close(down[0]);
        close(down[1]);
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid < 0) {
        *error = std::string("no process: ") + std::strerror(errno);
        for (int fd : {down[0], down[1], up[0], up[1]})
            close(fd);
        return false;
    }
    if (pid == 0) {
        for (int fd : closeInChild)
            close(fd);
        close(down[1]);
        close(up[0]);
        int code = body(down[0], up[1]);
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(code);
    }
    close(down[0]);
    close(up[1]);
    worker->pid = pid;
    worker->toWorker = down[1];
    worker->fromWorker = up[0];
    return true;
}

bool workerWrite(int fd, const void *data, std::size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int workerRead(int fd, void *data, std::size_t size)
{
    char *p = static_cast<char *>(data);
    while (size > 0) {
        ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            return 0;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return 1;
}

int workerWaitReadable(const std::vector<int> &fds)
{
    std::vector<pollfd> polled(fds.size());
    for (std::size_t i = 0; i < fds.size(); ++i)
        polled[i] = pollfd{fds[i], POLLIN, 0};
    for (;;) {
        int n = poll(polled.data(), polled.size(), -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        for (std::size_t i = 0; i < polled.size(); ++i)
            if (polled[i].revents != 0)
                return static_cast<int>(i);
    }
}

void workerClose(int fd)
{
    if (fd >= 0)
        close(fd);
}

void workerKill(const Worker &worker) { kill(worker.pid, SIGKILL); }

int workerWait(Worker &worker, std::string *how)
{
    workerClose(worker.toWorker);
    workerClose(worker.fromWorker);
    worker.toWorker = worker.fromWorker = -1;
    int status = 0;
    while (waitpid(worker.pid, &status, 0) < 0)
        if (errno != EINTR) {
            *how = std::string("cannot be waited for: ") + std::strerror(errno);
            return 1;
        }
    char text[64];
    if (WIFSIGNALED(status)) {
        std::snprintf(text, sizeof text, "killed by signal %d", WTERMSIG(status));
        *how = text;
        return 128 + WTERMSIG(status);
    }
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    std::snprintf(text, sizeof text, "exited with code %d", code);
    *how = text;
    return code;
}

int workerOwnPid() { return static_cast<int>(getpid()); }

int hostProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}
