// trace.cpp -- the trace file: tagged system messages and hex dumps
#include "trace/trace.h"

#include <cstdarg>
#include <cstring>

std::FILE *traceFile = nullptr;
int traceFlags = 0;

void traceMessage(const char *tag, const char *message)
{
    if (traceFile == nullptr)
        return;
    std::fprintf(traceFile, "%s %s\n", tag, message);
}

void traceMessagef(const char *tag, const char *format, ...)
{
    char message[TRACE_MESSAGE_SIZE];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts an over-long message to TRACE_MESSAGE_SIZE - 1 characters and still ends it
    // with a NUL, so traceMessage always gets a terminated string.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    traceMessage(tag, message);
}

namespace {

constexpr int DUMP_LIMIT = 2048;
constexpr int DUMP_LINE_BYTES = 16;
constexpr int DUMP_LINE_WIDTH = 79;
constexpr char NULL_DATA_TEXT[] = "errdmp(): error NULL pointer given !";
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

// One dump line of exactly 79 characters for count (1..16) bytes at the given offset.
void formatDumpLine(char line[DUMP_LINE_WIDTH + 1], int offset, const unsigned char *bytes, int count)
{
    // Line layout: columns 0..5 hold "<XXXX>" with four hex digits of the offset, which is enough
    // because the offset stays below 2048; columns 7..45 hold the hex pairs; columns 50..65 hold
    // the characters.
    std::memset(line, ' ', DUMP_LINE_WIDTH);
    line[DUMP_LINE_WIDTH] = '\0';
    line[0] = '<';
    for (int i = 0; i < 4; ++i)
        line[1 + i] = HEX_DIGITS[(offset >> (12 - 4 * i)) & 0xF];
    line[5] = '>';
    for (int k = 0; k < count; ++k) {
        unsigned char b = bytes[k];
        // Pairs are grouped two bytes at a time with a space between groups: k=0 goes to column 7,
        // k=1 to 9, k=2 to 12, and k=15 to 44..45, which ends before the character column at 50.
        int column = 7 + 2 * k + k / 2;
        line[column] = HEX_DIGITS[b >> 4];
        line[column + 1] = HEX_DIGITS[b & 0xF];
        // Space, control bytes and 127 show as '.', while bytes from 128 up are written as they
        // are.
        bool printable = (b >= 33 && b <= 126) || b >= 128;
        line[50 + k] = printable ? static_cast<char>(b) : '.';
    }
}

} // namespace

void errdmp(const char *title, const void *data, int length)
{
    if (length <= 0 || traceFile == nullptr)
        return;
    // The cap applies only to caller data; the null-data text below is short enough not to need
    // it.
    if (length > DUMP_LIMIT)
        length = DUMP_LIMIT;
    // Null data is replaced by a fixed text, so the dump still shows something.
    if (data == nullptr) {
        data = NULL_DATA_TEXT;
        length = static_cast<int>(sizeof NULL_DATA_TEXT - 1);
    }
    if (title == nullptr)
        title = "(null)";

    // The heading is written whether or not TRACE_DUMP_HEX is set; only the hex lines depend on
    // it.
    std::fprintf(traceFile, "\r\n\n'%s':", title);
    if (traceFlags & TRACE_DUMP_HEX) {
        const unsigned char *bytes = static_cast<const unsigned char *>(data);
        char line[DUMP_LINE_WIDTH + 1];
        for (int offset = 0; offset < length; offset += DUMP_LINE_BYTES) {
            // Only the last line can be short; for example, a length of 20 gives one line of 16
            // bytes and one of 4.
            int count = length - offset < DUMP_LINE_BYTES ? length - offset : DUMP_LINE_BYTES;
            formatDumpLine(line, offset, bytes + offset, count);
            std::fprintf(traceFile, "\r\n%s", line);
        }
    }
    std::fprintf(traceFile, "\r\n");
}
