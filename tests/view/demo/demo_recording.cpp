// demo_recording.cpp -- writes the viewer tests' demo run as a recording file
//
//     view_demo_recording FILE [FRAMES]
//
// The browser test and the README's pictures read it where no game server is at hand.
#include "view_frames.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [FRAMES]\n", argv[0]);
        return 2;
    }
    int frames = argc > 2 ? std::atoi(argv[2]) : 60;
    std::string bytes = recordingBytes(demoRun(frames), 1979);
    std::FILE *f = std::fopen(argv[1], "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
