// process.h -- end-to-end tests: real programs started as child processes
#pragma once

#include "support/files.h"

#include <string>
#include <sys/types.h>
#include <vector>

// A program running as a child process.  Standard input comes from stdinPath
// (default /dev/null); standard output and error go to files that the test reads after.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string> &argv, const std::string &outPath, const std::string &errPath,
                 const std::string &stdinPath = "/dev/null");
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Waits up to timeoutSeconds for the end; returns the exit code, or -1 after killing
    // a program that did not end (or 128 + signal when a signal ended it).
    int wait(double timeoutSeconds);

    // Sends a signal (SIGINT, SIGTERM, ...).
    void signal(int sig);

    bool running();

    // The process id, for what /proc shows of it.
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// A fresh empty directory for one test's files, in the program's scratch folder (scratchDir).
std::string freshTestDir(const std::string &name);
