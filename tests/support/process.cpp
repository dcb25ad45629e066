// process.cpp -- end-to-end tests: real programs started as child processes
#include "support/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

ChildProcess::ChildProcess(const std::vector<std::string> &argv, const std::string &outPath,
                           const std::string &errPath, const std::string &stdinPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The spawn itself opens descriptors 0, 1 and 2 in the child. Both output files are truncated,
    // so each run starts them empty.
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    // posix_spawn (not posix_spawnp) takes args[0] as a path, with no PATH search. The child gets
    // this process's environment.
    int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A constructor that throws runs no destructor, so nothing will try to kill or reap on this
    // path.
    if (rc != 0)
        throw std::runtime_error("cannot start " + argv[0]);
}

ChildProcess::~ChildProcess()
{
    // A child that is still running is killed and reaped, so it never outlives the test as a
    // running or unreaped process.
    if (running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
}

bool ChildProcess::running()
{
    // status_ stays -1 until the child has been reaped. After that, waitpid is never called again
    // for this pid.
    if (pid_ < 0 || status_ != -1)
        return false;
    int st;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
        status_ = st;
        return false;
    }
    return true;
}

int ChildProcess::wait(double timeoutSeconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            return -1;
        }
        // The end is checked every 5 ms until the deadline passes.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status_))
        return WEXITSTATUS(status_);
    // A signal ends it as 128 + its number; for example, SIGKILL (9) gives 137.
    if (WIFSIGNALED(status_))
        return 128 + WTERMSIG(status_);
    return -1;
}

void ChildProcess::signal(int sig)
{
    if (running())
        kill(pid_, sig);
}

std::string freshTestDir(const std::string &name)
{
    std::filesystem::path dir = std::filesystem::path(scratchDir()) / name;
    // Whatever an earlier run left under this name is removed first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}
