// romset.cpp -- checks a ROM folder before MAME is started, so that errors name the files
#include "mame/romset.h"

#include "mame/host.h"

#include <sstream>
#include <vector>

namespace mame {

namespace {

// Checks a ROM folder for the asteroid set before MAME starts, and turns MAME's log into a like
// message afterwards. checkRomFolder accepts DIR/asteroid.zip unopened, DIR/asteroid/, or DIR when
// it is itself the set's folder, comparing each file's size with ROM_FILES. The helpers format
// name lists, the wanted files and a path's last part for these messages.
std::string joined(const std::vector<std::string> &items)
{
    std::string out;
    for (const std::string &s : items)
        out += (out.empty() ? "" : ", ") + s;
    return out;
}

bool isRomName(const std::string &name)
{
    for (const RomFile &f : ROM_FILES)
        if (name == f.name)
            return true;
    return false;
}

std::string wanted()
{
    std::string out;
    // Each wanted file goes on its own indented line with its size in bytes.
    for (const RomFile &f : ROM_FILES)
        out += "\n  " + std::string(f.name) + " (" + std::to_string(f.size) + " bytes)";
    return out;
}

std::string baseName(const std::string &path)
{
    // Trailing slashes are ignored: "a/b/" gives "b", "b" gives "b", and a path of slashes alone
    // comes back unchanged.
    std::size_t end = path.find_last_not_of('/');
    if (end == std::string::npos)
        return path;
    std::size_t slash = path.find_last_of('/', end);
    return path.substr(slash == std::string::npos ? 0 : slash + 1, end - (slash == std::string::npos ? 0 : slash + 1) + 1);
}

} // namespace

// checkRomFolder: called by main before MAME starts.  Touches only the file system.
RomCheck checkRomFolder(const std::string &dir)
{
    RomCheck c;
    std::string d = dir;
    // Trailing slashes go, but "/" alone stays.
    while (d.size() > 1 && d.back() == '/')
        d.pop_back();
    std::string driver = ROM_DRIVER;
    if (!hostIsDirectory(d)) {
        c.message = "asteroids-mame: --rompath " + dir + ": there is no such folder.\n"
                    "Put the files of the ROM set \"" + driver + "\" into " + dir + "/" + driver + "/:" + wanted() + "\n";
        return c;
    }
    // A zip's contents are judged only afterwards, through missingFromMameLog.
    if (hostFileSize(d + "/" + driver + ".zip") >= 0) {
        c.ok = true;
        c.rompath = d;
        return c;
    }
    std::string folder = d + "/" + driver;
    c.rompath = d;
    std::string absolute = hostAbsolutePath(d);
    // DIR as the set's own folder: with DIR resolving to /data/roms/asteroid, files are read from
    // DIR and MAME gets /data/roms; "/asteroid" gives "/".
    if (!hostIsDirectory(folder) && baseName(absolute) == driver) {
        folder = d;
        std::size_t slash = absolute.find_last_of('/');
        c.rompath = slash == 0 ? "/" : absolute.substr(0, slash);
    }

    std::vector<std::string> missing, wrongSize, others;
    // A file that is absent or not regular goes to missing; one of another size goes to wrongSize
    // with both sizes.
    for (const RomFile &f : ROM_FILES) {
        long long size = hostFileSize(folder + "/" + f.name);
        if (size < 0)
            missing.push_back(f.name);
        else if (size != f.size)
            wrongSize.push_back(std::string(f.name) + " (" + std::to_string(size) + " bytes, not " +
                                std::to_string(f.size) + ")");
    }
    if (missing.empty() && wrongSize.empty()) {
        c.ok = true;
        return c;
    }
    std::ostringstream m;
    // With no set folder, set files lying loose in DIR are named, since MAME does not look for
    // them there.
    if (!hostIsDirectory(folder)) {
        m << "asteroids-mame: no ROM files: the folder " << folder << " does not exist";
        std::vector<std::string> strays;
        for (const std::string &name : hostListDirectory(d))
            if (isRomName(name))
                strays.push_back(name);
        if (!strays.empty())
            m << " (" << joined(strays) << " lie in " << d << " itself; MAME looks in " << folder << "/)";
        m << ".\n";
    } else {
        m << "asteroids-mame: the ROM set \"" << driver << "\" in " << folder << " is incomplete:";
        if (!missing.empty())
            m << "\n  missing: " << joined(missing);
        if (!wrongSize.empty())
            m << "\n  wrong size: " << joined(wrongSize);
        // Names in the folder that are not set files are listed as possibly misnamed.
        for (const std::string &name : hostListDirectory(folder))
            if (!isRomName(name))
                others.push_back(name);
        if (!others.empty())
            m << "\n  other files there (misnamed?): " << joined(others);
        m << "\n";
    }
    m << "MAME's driver " << driver << " wants these files in " << d << "/" << driver << "/ (or in " << d << "/"
      << driver << ".zip):" << wanted() << "\n";
    c.message = m.str();
    return c;
}

// missingFromMameLog: called by main when MAME ended before the game started.
std::string missingFromMameLog(const std::string &log, const std::string &rompath)
{
    std::vector<std::string> missing;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        // The text before " NOT FOUND" is taken as the file name, so "035145-04e.ef2 NOT FOUND"
        // yields that name; a line starting with the marker is skipped.
        std::size_t at = line.find(" NOT FOUND");
        if (at != std::string::npos && at > 0)
            missing.push_back(line.substr(0, at));
    }
    if (missing.empty())
        return std::string();
    return "asteroids-mame: MAME did not find these files of the ROM set \"" + std::string(ROM_DRIVER) + "\" in " +
           rompath + ": " + joined(missing) + "\nMAME's driver " + ROM_DRIVER + " wants these files in " + rompath +
           "/" + ROM_DRIVER + "/ (or in " + rompath + "/" + ROM_DRIVER + ".zip):" + wanted() + "\n";
}

}  // namespace mame
