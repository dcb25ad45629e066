// host_posix.cpp -- files, folders and child processes for asteroids-mame on POSIX
#include "mame/host.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mame {

// Wraps POSIX calls for the MAME side: file and folder queries through stat, opendir and realpath,
// a search of PATH, private temporary folders, and a child process's life from hostSpawn to
// hostChildEnded or hostKillChild. hostFileSize also serves as the regular-file test in
// hostFindProgram. The only state passed between calls is the child's pid, which both ending calls
// reap.
long long hostFileSize(const std::string &path)
{
    struct stat st {};
    // stat follows symbolic links, so a link counts with its target's size; folders, devices and
    // missing paths give -1.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<long long>(st.st_size);
}

bool hostIsDirectory(const std::string &path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> hostListDirectory(const std::string &path)
{
    std::vector<std::string> names;
    DIR *d = opendir(path.c_str());
    if (d == nullptr)
        return names;
    while (dirent *e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    closedir(d);
    // readdir's order depends on the file system; sorting by byte value gives the same list every
    // time.
    std::sort(names.begin(), names.end());
    return names;
}

std::string hostAbsolutePath(const std::string &path)
{
    // With a null buffer realpath allocates the result with malloc, hence the free below; a path
    // that does not exist makes it fail.
    char *resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return path;
    std::string out = resolved;
    std::free(resolved);
    return out;
}

std::string hostFindProgram(const std::string &name, const std::vector<std::string> &extraDirs)
{
    // A name with a slash is checked as a path, not searched for; an executable folder fails the
    // regular-file test.
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 && hostFileSize(name) >= 0 ? name : std::string();
    std::vector<std::string> dirs;
    const char *path = std::getenv("PATH");
    std::string p = path != nullptr ? path : "";
    std::size_t start = 0;
    // Splits PATH at colons and skips empty entries: "/usr/bin::/bin" gives /usr/bin and /bin, and
    // every PATH folder comes before extraDirs.
    while (start <= p.size()) {
        std::size_t end = p.find(':', start);
        if (end == std::string::npos)
            end = p.size();
        if (end > start)
            dirs.push_back(p.substr(start, end - start));
        start = end + 1;
    }
    dirs.insert(dirs.end(), extraDirs.begin(), extraDirs.end());
    for (const std::string &d : dirs) {
        std::string candidate = d + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0 && hostFileSize(candidate) >= 0)
            return candidate;
    }
    return std::string();
}

std::string hostMakeTempDir(const char *prefix)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + ".XXXXXX";
    // mkdtemp replaces the six X's in place, so the pattern goes into a writable, terminated
    // buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr)
        return std::string();
    return std::string(buf.data());
}

void hostRemoveTree(const std::string &path)
{
    std::error_code ignored;
    // This overload reports failure in the error_code instead of throwing, and the error is
    // dropped.
    std::filesystem::remove_all(path, ignored);
}

int hostSpawn(const std::vector<std::string> &argv, const std::vector<std::pair<std::string, std::string>> &env,
              const std::string &logPath)
{
    int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        // In a group of its own the child is outside the terminal's foreground group, so a
        // Ctrl-C's SIGINT misses it.
        setpgid(0, 0);
        int in = open("/dev/null", O_RDONLY);
        if (in >= 0)
            dup2(in, 0);
        dup2(log, 1);
        dup2(log, 2);
        // Nothing else of ours: a control socket held open by the child would keep its
        // port alive after we are gone, and the child could not tell.
        if (close_range(3, ~0U, 0) != 0)
            for (int fd = 3; fd < 1024; ++fd)
                close(fd);
        for (const auto &[name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        // Our own stop handlers must not be inherited as ignored or caught.
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        // execv does not search PATH; when it fails the child exits with 127, which hostChildEnded
        // reports as "exit code 127".
        execv(args[0], args.data());
        _exit(127);
    }
    close(log);
    return pid < 0 ? -1 : static_cast<int>(pid);
}

namespace {

std::string describeStatus(int status)
{
    if (WIFEXITED(status))
        return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("signal ") + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    return "status " + std::to_string(status);
}

} // namespace

bool hostChildEnded(int pid, std::string *description)
{
    int status = 0;
    // WNOHANG returns 0 at once while the child runs; a failure other than EINTR, such as an
    // already reaped pid, counts as ended and reads "gone".
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == 0 || (r < 0 && errno == EINTR))
        return false;
    if (description != nullptr)
        *description = r < 0 ? std::string("gone") : describeStatus(status);
    return true;
}

void hostKillChild(int pid)
{
    kill(pid, SIGKILL);
    int status = 0;
    // Blocks until the killed child is reaped, waiting again whenever a signal interrupts the
    // wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace mame
