// mainloop.cpp -- the player: command line, start-up, the timed main loop, the statistics
#include "mainloop/mainloop.h"

#include "cycle/cycle.h"
#include "decide/aim.h"
#include "decode/objects.h"
#include "link/link.h"
#include "run/clock.h"
#include "run/run.h"
#include "trace/trace.h"

#include <climits>
#include <cstdlib>
#include <cstring>

PlatSocket gameSocket = PLAT_INVALID_SOCKET;

namespace {

constexpr char DEFAULT_ADDRESS[] = "127.0.0.1";
constexpr int LAST_REQUEST_KEYS = KEY_THRUST | KEY_LEFT;

// The usage line; every caller then ends the program with code 1.
void printUsage()
{
    std::fprintf(consoleOut, "\nAufruf: %s [IP-Adresse] [-F=TraceFile] \n", programName);
}

[[noreturn]] void usageExit()
{
    printUsage();
    std::exit(1);
}

// "-T=" as atoi reads it (blanks, a sign, decimal digits), held to the range of int
// instead of overflowing.
int parseTraceFlags(const char *text)
{
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// One "-F=path" or "-T=flags" option; anything else ends the program with the usage line.
void parseOption(const char *arg)
{
    if (std::strlen(arg) < 3 || arg[0] != '-' || arg[2] != '=')
        usageExit();
    const char *value = arg + 3;
    switch (arg[1]) {
    case 'F':
    case 'f':
        traceFile = std::fopen(value, "w");
        if (traceFile == nullptr) {
            std::fprintf(consoleOut, "\n%s: kann Trace-Datei '%s' nicht zum Schreiben \xF6"
                                     "ffnen !\n", programName, value);
            usageExit();
        }
        std::fprintf(consoleOut, "\n%s: Trace-Datei '%s' ge\xF6" "ffnet.\n", programName, value);
        break;
    case 'T':
    case 't':
        traceFlags = parseTraceFlags(value);
        break;
    default:
        usageExit();
    }
}

} // namespace

void readCommandLine(int argc, char **argv)
{
    std::memset(programName, 0, sizeof programName);
    if (argc > 0 && argv[0] != nullptr)
        std::strncpy(programName, argv[0], PROGRAM_NAME_SIZE - 1);

    if (argc < 2) {
        serverAddress = platInetAddr(DEFAULT_ADDRESS);
        std::fprintf(consoleOut, "\n%s: IP-Adresse '%s' wird benutzt.\n", programName, DEFAULT_ADDRESS);
        return;
    }
    serverAddress = platInetAddr(argv[1]);
    if (serverAddress == PLAT_INADDR_NONE) {
        std::fprintf(consoleOut, "\n%s: ungueltige IP-Adresse: '%s'\n", programName, argv[1]);
        usageExit();
    }
    for (int i = 2; i < argc; ++i)
        parseOption(argv[i]);
}

namespace {

// The one UDP socket: created, non-blocking, bound to a port of the system's choosing.
void openGameSocket()
{
    gameSocket = platSocketUdp();
    if (gameSocket == PLAT_INVALID_SOCKET) {
        std::fprintf(consoleOut, "%s: Fehler %d bei socket().\n", programName, platLastError());
        std::exit(2);
    }
    if (platSetNonBlocking(gameSocket) != 0) {
        std::fprintf(consoleOut, "%s: Kann Socket nicht auf nonblocking setzen (%d)", programName,
                     platLastError());
        std::exit(3);
    }
    if (platBindAny(gameSocket) != 0) {
        std::fprintf(consoleOut, "\n%s: Fehler %d bei bind().\n", programName, platLastError());
        std::exit(4);
    }
}

// Last request, trace file closed, statistics, key wait.
void endRun()
{
    AstKeys = LAST_REQUEST_KEYS;
    sendRequest(gameSocket, requestPacket, REQUEST_SIZE);

    if (traceFile != nullptr) {
        std::fclose(traceFile);
        traceFile = nullptr;
    }

    std::uint32_t elapsed = runNow - runStart;
    std::fprintf(consoleOut, "\nMaxObjects   = %d\n", MaxObjects);
    std::fprintf(consoleOut, "\nFrameCounter = %d\n", FrameCounter);
    std::fprintf(consoleOut, "\nFramesMissed = %d\n", FramesMissed);
    std::fprintf(consoleOut, "\nTime         = %d min %02d sec\n", static_cast<int>(elapsed / 60),
                 static_cast<int>(elapsed % 60));
    std::fprintf(consoleOut, "\npress any key...\n");
    std::fflush(consoleOut);
    platWaitKey();
}

} // namespace

int playerMain(int argc, char **argv)
{
    readCommandLine(argc, argv);
    if (traceFlags != 0 && traceFile == nullptr)
        std::fprintf(consoleOut, "\nTrace can not be written.\nInvalid trace file given.\n");
    startSockets();
    computeShotTab();
    openGameSocket();

    runStart = clockSeconds();
    runNow = runStart;
    for (;;) {
        sendRequest(gameSocket, requestPacket, REQUEST_SIZE);   // 1. the keys decided last cycle
        if (!receiveFrame(gameSocket, framePacket, FRAME_SIZE)) // 2. the newest frame, unless the
            break;                                              //    run ran out while waiting
        playFrame(framePacket);                                 // 3-7. decode ... assemble the keys
        if (runIsOver())                                        // 8. ten minutes and a bit
            break;
    }
    endRun();
    return 0;
}
