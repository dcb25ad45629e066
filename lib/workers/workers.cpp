// workers.cpp -- child processes on POSIX: fork, pipe, poll, waitpid; a user's program by the shell
#include "workers/workers.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace workers {

namespace {

// "exited with code 3" or "killed by signal 9" for a status of waitpid.
std::string statusText(int status)
{
    char text[64];
    if (WIFSIGNALED(status))
        std::snprintf(text, sizeof text, "killed by signal %d", WTERMSIG(status));
    else
        std::snprintf(text, sizeof text, "exited with code %d", WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    return text;
}

} // namespace

bool workerStart(Worker *worker, const std::vector<int> &closeInChild, const std::function<int(int in, int out)> &body,
                 std::string *error)
{
    // The child inherits this too; programStart's child sets SIGPIPE back to the default.
    std::signal(SIGPIPE, SIG_IGN);
    // down carries parent to child, up child to parent; [0] of each is its read end, [1] its write
    // end.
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
    // Flushed before fork so that buffered output is not written twice, once by each process.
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
        // The child drops the parent's ends, so when the parent closes toWorker the child reads
        // the end of its pipe.
        close(down[1]);
        close(up[0]);
        int code = body(down[0], up[1]);
        std::fflush(stdout);
        std::fflush(stderr);
        // _exit skips the atexit handlers and static destructors copied from the parent; the
        // streams were flushed by hand above.
        _exit(code);
    }
    // The parent drops the child's ends: with up[1] still open here, fromWorker would never show
    // the end when the child dies.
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
        // write may take part of the block; the loop sends the rest, retries on EINTR and fails on
        // 0 or on an error such as EPIPE.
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
        // An end in the middle of a block also gives 0; the bytes read so far are lost.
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
        // No timeout: waits until a descriptor is ready or poll fails.
        int n = poll(polled.data(), polled.size(), -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        // Any revents counts, so POLLHUP and POLLERR too; the first ready one in the order of fds
        // is returned.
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
    // Closed before waiting, so a child blocked reading its in sees the end of its pipe and can
    // exit.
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
        // The shell's convention: SIGKILL, 9, gives 137.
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
    // The affinity mask first, so a process held to 4 of 16 processors reports 4; then the online
    // count; then 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

// Everything the child needs is made before fork: after it the child only makes calls
// that are safe there, and writes its failure into the log.
int programStart(const std::string &command, const std::string &logPath, std::string *error)
{
    // O_CLOEXEC: the child's dup2 copies are plain descriptors 1 and 2, so only those reach the
    // program.
    int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0) {
        *error = "cannot write " + logPath + ": " + std::strerror(errno);
        return -1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // Taken before fork so the child can tell whether its parent is still this process.
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        *error = std::string("no process: ") + std::strerror(errno);
        close(log);
        return -1;
    }
    if (pid == 0) {
        // Its own group, so programStop can signal -pid and reach what the shell starts.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that dies after prctl; a parent already gone shows
        // as a different getppid.
        if (getppid() != parent)
            _exit(127);
        std::signal(SIGPIPE, SIG_DFL);
        int in = open("/dev/null", O_RDONLY);
        if (in < 0 || dup2(in, 0) < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0)
            _exit(127);
        // Closes every descriptor from 3 up, among them in and log.
        close_range(3, ~0U, 0);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
        const char *why = "asteroids-arena: cannot start /bin/sh\n";
        ssize_t ignored = write(2, why, std::strlen(why));
        (void)ignored;
        _exit(127);
    }
    close(log);
    // Both processes call setpgid, so the group exists whichever of them runs first.
    setpgid(pid, pid);   // also here: the group exists before any signal is sent to it
    return static_cast<int>(pid);
}

bool programEnded(int pid, std::string *how)
{
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == 0)
        return false;
    *how = r == pid ? statusText(status) : std::string("cannot be waited for: ") + std::strerror(errno);
    return true;
}

void programStop(int pid, int graceMs)
{
    kill(-pid, SIGTERM);
    int status = 0;
    bool ended = false;
    // Polls every 10 ms: graceMs 1000 means up to 100 polls; ECHILD counts as ended, the program
    // already waited for by programEnded.
    for (int waited = 0; waited < graceMs && !ended; waited += 10) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        ended = r == pid || (r < 0 && errno == ECHILD);
        if (!ended) {
            timespec pause{0, 10000000};
            nanosleep(&pause, nullptr);
        }
    }
    kill(-pid, SIGKILL);   // the program, or what it left of its group
    // Still running after the grace: the SIGKILL ends it, and this blocking wait reaps it, retried
    // on EINTR.
    if (!ended)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
}

}  // namespace workers
