// trace.h -- the optional trace file, its flag bits and the two shared trace routines
//
// Every trace output is written only while traceFile is open and, for most kinds, only
// when its bit is set in traceFlags.  Nothing here ever ends the program.
#pragma once

#include <cstdio>

// The trace file, opened from the command line ("-F="), or null.
extern std::FILE *traceFile;

// Which kinds of trace output are wanted ("-T=", decimal).
extern int traceFlags;

constexpr int TRACE_DUMP_HEX = 0x01;    // hex lines of every errdmp dump
constexpr int TRACE_LISTING = 0x02;     // display-list listing and predicted collisions
constexpr int TRACE_FRAME_DUMP = 0x04;  // a dump of each frame's display list at its HALT
constexpr int TRACE_KEYS = 0x08;        // one line per request sent
constexpr int TRACE_SHOTS = 0x10;       // one line per shot initiated

// Size of the buffer every tagged message is formatted into before traceMessage.
constexpr int TRACE_MESSAGE_SIZE = 128;

// True when a trace file is open and the bit is set.
inline bool tracing(int bit) { return traceFile != nullptr && (traceFlags & bit) != 0; }

// Writes "tag message\n" when a trace file is open; otherwise nothing.
void traceMessage(const char *tag, const char *message);

// Formats the message into a TRACE_MESSAGE_SIZE buffer, cut to fit, and hands it to
// traceMessage.
void traceMessagef(const char *tag, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Writes a titled hex dump of length bytes (at most 2048) to the trace file.  Title and
// data may be null.  The hex lines need TRACE_DUMP_HEX; the heading is always written.
void errdmp(const char *title, const void *data, int length);
