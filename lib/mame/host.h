// host.h -- asteroids-mame's contacts with the OS beyond sockets: files, folders, processes
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mame {

// The size of a regular file, or -1 when there is none at path.
long long hostFileSize(const std::string &path);

bool hostIsDirectory(const std::string &path);

// The names in a folder (not . and ..), sorted; empty when it cannot be read.
std::vector<std::string> hostListDirectory(const std::string &path);

// path with symbolic links and relative parts resolved; path itself when that fails.
std::string hostAbsolutePath(const std::string &path);

// The first executable file called name on PATH or in extraDirs; empty when there is none.
std::string hostFindProgram(const std::string &name, const std::vector<std::string> &extraDirs);

// A fresh private folder under the system's temporary folder; empty on failure.
std::string hostMakeTempDir(const char *prefix);

// Removes a folder and everything in it.
void hostRemoveTree(const std::string &path);

// Starts argv[0] (a path) with argv, the environment plus env, standard input from
// /dev/null and standard output and error into logPath, in a process group of its own so
// that a terminal's Ctrl-C reaches only us.  Returns its process id, or -1.
int hostSpawn(const std::vector<std::string> &argv, const std::vector<std::pair<std::string, std::string>> &env,
              const std::string &logPath);

// Whether the child has ended; once it has, *description says how ("exit code 0",
// "signal 11").  Reaps it.
bool hostChildEnded(int pid, std::string *description);

// Ends a child at once (SIGKILL) and reaps it.
void hostKillChild(int pid);

}  // namespace mame
