// workers.h -- child processes for the tools: started with two pipes, watched, ended
//
// A tool that shares its work out over processes (the arena's --jobs) starts each worker
// with workerStart: the child runs a function with the ends of its two pipes and leaves
// with its result; the parent talks to it through the other ends.  Messages are small
// fixed-size blocks, written whole.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace workers {

// A started worker, as the parent sees it.
struct Worker {
    int pid;        // the child's process id
    int toWorker;   // the parent writes here; the child reads it as `in`
    int fromWorker; // the parent reads here; the child writes it as `out`
};

// Starts a child process that runs body(in, out) and ends with its return value.  The
// child first closes the descriptors in closeInChild (the parent's ends of other
// workers' pipes, so that each pipe has one writer and a worker's end shows as the end
// of its pipe).  Standard output and error are flushed first.  Returns false, with
// *error set, when no pipe or process can be had.  From the first call on, the parent
// ignores SIGPIPE: a write to a dead worker fails instead of ending the parent.
bool workerStart(Worker *worker, const std::vector<int> &closeInChild, const std::function<int(int in, int out)> &body,
                 std::string *error);

// Writes the whole block.  False when the other end is gone.
bool workerWrite(int fd, const void *data, std::size_t size);

// Reads one whole block: 1 when it came, 0 at the end of the pipe (also in the middle of
// a block), -1 on an error.
int workerRead(int fd, void *data, std::size_t size);

// Waits until one of the descriptors can be read (data or the end of its pipe); returns
// its index in fds, or -1 on an error.
int workerWaitReadable(const std::vector<int> &fds);

// Closes a descriptor of a pipe.
void workerClose(int fd);

// Ends the worker at once (SIGKILL); harmless when it has ended already.
void workerKill(const Worker &worker);

// Waits for the worker to end and closes the parent's ends of its pipes.  Returns 0 when
// it exited with code 0; otherwise a nonzero code and *how says what happened ("exited
// with code 3", "killed by signal 9").
int workerWait(Worker &worker, std::string *how);

// This process's id, for logs that several processes write.
int workerOwnPid();

// The processors this process may run on (at least 1).
int hostProcessors();

// A program of the user's, started by the shell (/bin/sh -c COMMAND) in a process group
// of its own, with standard input from /dev/null and standard output and error into the
// file at logPath (created or emptied).  It inherits no descriptor of this process beyond
// those three, and is killed when this process ends.  Returns its process id, or -1
// with *error set when no process can be had; a command the shell cannot run ends the
// program with code 127, its reason in the log.
int programStart(const std::string &command, const std::string &logPath, std::string *error);

// True when the program has ended (it is then waited for, and *how says how: "exited
// with code 3", "killed by signal 9"); false while it runs.
bool programEnded(int pid, std::string *how);

// Asks the program's process group to stop (SIGTERM), gives it graceMs milliseconds,
// then kills the group (SIGKILL) and waits for the program.  Harmless after
// programEnded said it has ended.
void programStop(int pid, int graceMs);

}  // namespace workers
