// corpus_file.h -- writing a seed corpus file, for the programs that make the corpora
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Writes `bytes` to `path`, replacing it; false if it could not be written whole.
inline bool writeCorpusFile(const std::string &path, const std::vector<unsigned char> &bytes)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
