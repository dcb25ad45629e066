// link.cpp -- the game link: socket-layer start-up, sending requests, receiving frames
#include "link/link.h"

#include "decode/objects.h"
#include "run/run.h"
#include "trace/trace.h"

#include <cstdlib>
#include <cstring>

unsigned char requestPacket[REQUEST_SIZE];
unsigned char framePacket[FRAME_SIZE];

// Tries the socket-layer versions from 2.2 down to 1.0 and keeps the first one granted
// exactly as asked.  Every try and the outcome go to the trace file as SYSMSG lines.
void startSockets()
{
    for (int major = 2; major >= 1; --major) {
        for (int minor = 2; minor >= 0; --minor) {
            std::uint16_t requested = static_cast<std::uint16_t>(major | minor << 8);
            std::uint16_t granted = 0;
            int rc = platStartup(requested, &granted);
            traceMessagef("SYSMSG", "WSAStartup rc=%d", rc);
            if (rc != 0)
                continue;
            if ((granted & 0xFF) == major && (granted >> 8) == minor) {
                traceMessagef("SYSMSG", "%s: System has Socket Version %d.%d", programName, major, minor);
                return;
            }
            // Started, but with another version: let it go before asking for the next.
            platSleep(100);
            platCleanup();
            platSleep(100);
        }
    }
    traceMessagef("SYSMSG", "%s: unable to locate an usable WinSock-DLL!", programName);
    std::exit(1);
}

namespace {

// The sent-keys line: ShotAnz, the UTC time and the key byte, then the names of its keys.
void traceSentKeys(unsigned char keys)
{
    static const struct {
        int bit;
        const char *name;
    } KEY_NAMES[] = {
        {KEY_HYPERSPACE, "HYPERSPACE "}, {KEY_FIRE, "FIRE "}, {KEY_THRUST, "THRUST "},
        {KEY_LEFT, "LEFT "},             {KEY_RIGHT, "RIGHT "},
    };
    int second, millisecond;
    platSystemTime(&second, &millisecond);
    std::fprintf(traceFile, "\n*ShotAnz=%d* t=%d,%d sent %c = ", ShotAnz, second, millisecond, keys);
    for (const auto &key : KEY_NAMES)
        if (keys & key.bit)
            std::fputs(key.name, traceFile);
    std::fputs("\n", traceFile);
}

} // namespace

// Reads AstKeys and serverAddress; writes the request buffer.  Ends the program (code 1)
// on a send failure other than "would block", which only loses this request.
void sendRequest(PlatSocket socket, unsigned char *request, int length)
{
    std::memcpy(request, REQUEST_WORD, REQUEST_WORD_SIZE);
    request[REQUEST_KEYS_AT] = requestKeyByte();
    request[REQUEST_LAST_AT] = 0;
    int sent = platSendTo(socket, request, length, serverAddress, LINK_PORT);
    if (tracing(TRACE_KEYS))
        traceSentKeys(request[REQUEST_KEYS_AT]);
    if (sent != length) {
        int code = platLastError();
        if (code == PLAT_WSAEWOULDBLOCK)
            return;
        traceMessagef("AST_SOCKET_WRITE", "Fehler %d bei sendto().\n", code);
        std::exit(1);
    }
}

// Waits for the first datagram, then reads every one that is ready, each into the same
// buffer.  UDP loses datagrams, and a player may start before its server: a second of
// silence sends the request again, and a run whose time is over stops waiting.
bool receiveFrame(PlatSocket socket, unsigned char *frame, int size)
{
    while (!platWaitReadable(socket, RESEND_AFTER_MS)) {
        if (runIsOver())
            return false;
        sendRequest(socket, requestPacket, REQUEST_SIZE);
    }
    do {
        if (platRecv(socket, frame, size) != size) {
            traceMessagef("AST_SOCKET_READ", "Fehler %d bei recvfrom().\n", platLastError());
            std::exit(1);
        }
    } while (platWaitReadable(socket, 0));
    return true;
}
