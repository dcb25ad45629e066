// run.cpp -- readers for server recordings and player trace files
#include "display/run.h"

#include "display/recording.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace display {

namespace {

// Top nibble 0xB, the opcode drawDisplayList ends its walk on.
constexpr std::uint16_t HALT_WORD = 0xB000;

// Reads the whole file in binary mode, so bytes such as CR in a recording arrive unchanged.
bool slurp(const std::string &path, std::string &bytes, std::string &error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The byte of two hex digits at column col of line, or -1 (a blank of a short last line).
int hexByteAt(const std::string &line, std::size_t col)
{
    // Both digit characters must exist, so a line that stops early ends its row with -1.
    if (col + 1 >= line.size())
        return -1;
    int hi = hexDigit(line[col]);
    int lo = hexDigit(line[col + 1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// "<0120> 0000 ..." as errdmp writes it: the offset, or -1 when the line is none.
int dumpLineOffset(const std::string &line)
{
    // Needs "<", four hex digits and ">" at fixed places and at least 7 characters; "<0120> ..."
    // gives 0x120 = 288.
    if (line.size() < 7 || line[0] != '<' || line[5] != '>')
        return -1;
    int offset = 0;
    for (int i = 1; i <= 4; ++i) {
        int d = hexDigit(line[i]);
        if (d < 0)
            return -1;
        offset = offset * 16 + d;
    }
    return offset;
}

// The frame being collected from one "Frame %d" dump.
struct PendingDump {
    bool open = false;
    RunFrame frame;
    // The highest byte offset written plus one, not a count of bytes seen.
    int length = 0;     // bytes seen, up to the highest one
};

// Ends a dump: a list cut before its HALT gets one, so that nothing beyond the dumped
// words is drawn.  A dump without hex lines (trace flag 1 missing) is counted, not kept.
void closeDump(PendingDump &dump, RecordedRun &run, int &emptyDumps)
{
    if (!dump.open)
        return;
    dump.open = false;
    // A dump that never received a hex byte is only counted, so the error message can say why no
    // frames came out.
    if (dump.length == 0) {
        ++emptyDumps;
        return;
    }
    // The HALT goes at the length rounded up to an even offset (length 7 puts it at 8, length 6 at
    // 6), and is skipped when it would reach FRAME_NUMBER_AT.
    if (dump.length + 1 < FRAME_NUMBER_AT) {
        int at = (dump.length + 1) & ~1;
        dump.frame.packet[at] = HALT_WORD & 0xFF;
        dump.frame.packet[at + 1] = HALT_WORD >> 8;
    }
    run.frames.push_back(dump.frame);
}

} // namespace

RunFrame runFrameOf(const FrameRecord &record)
{
    RunFrame f;
    std::memcpy(f.packet.data(), record.packet, FRAME_SIZE);
    f.keys = record.keys;
    f.events = record.events;
    f.game = record.gameNumber;
    f.score = record.score;
    f.ships = record.ships;
    f.wave = record.wave;
    f.index = record.frameIndex;
    return f;
}

bool parseRecording(const std::string &bytes, RecordedRun &run, std::string &error)
{
    // Resetting first means a failed parse never leaves frames from an earlier run behind.
    run = RecordedRun{};
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    // A file too short to hold the header is refused before recordingHeader reads it.
    if (bytes.size() < RECORD_HEADER_SIZE) {
        error = "not a recording (no ASTREC1 header)";
        return false;
    }
    if (!recordingHeader(data, &run.seed, error))
        return false;
    run.kind = "recording";
    run.hasStatus = true;
    // Integer division drops a trailing partial record.
    std::size_t records = (bytes.size() - RECORD_HEADER_SIZE) / RECORD_SIZE;
    run.frames.resize(records);
    for (std::size_t i = 0; i < records; ++i) {
        run.frames[i] = runFrameOf(recordFromBytes(data + RECORD_HEADER_SIZE + i * RECORD_SIZE));
    }
    return true;
}

bool parsePlayerTrace(const std::string &text, RecordedRun &run, std::string &error)
{
    run = RecordedRun{};
    run.kind = "trace";
    PendingDump dump;
    int keys = -1;
    int emptyDumps = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && line.back() == '\r')
            line.pop_back();

        // Hex lines count only while a dump is open; a hex-looking line elsewhere falls through to
        // the other checks.
        int offset = dump.open ? dumpLineOffset(line) : -1;
        if (offset >= 0) {
            for (int k = 0; k < 16; ++k) {
                // Bytes come in groups of two (four hex digits) separated by one space, so byte k
                // starts at 7 + 2k + k/2: 7, 9, 12, 14, and so on.
                int b = hexByteAt(line, static_cast<std::size_t>(7 + 2 * k + k / 2));
                if (b < 0)
                    break;
                // Bytes at or past FRAME_NUMBER_AT are ignored, so the frame number set when the
                // dump opened survives.
                if (offset + k < FRAME_NUMBER_AT) {
                    dump.frame.packet[static_cast<std::size_t>(offset + k)] = static_cast<unsigned char>(b);
                    if (offset + k + 1 > dump.length)
                        dump.length = offset + k + 1;
                }
            }
            continue;
        }
        // Blank lines are skipped without closing the dump.
        if (line.empty())
            continue;   // the dump's own line ends; a dump ends at its next non-hex line
        // Any other line ends the open dump before it is examined.
        closeDump(dump, run, emptyDumps);

        int number = 0;
        // Each frame takes the most recent key byte seen, which stays -1 until a request line
        // appears.
        if (line.rfind("'Frame ", 0) == 0 && std::sscanf(line.c_str(), "'Frame %d", &number) == 1) {
            dump.open = true;
            dump.length = 0;
            dump.frame = RunFrame{};
            dump.frame.keys = keys;
            dump.frame.index = static_cast<std::uint32_t>(number);
            // The low byte of the trace's frame number is stored where a packet carries its frame
            // number.
            dump.frame.packet[FRAME_NUMBER_AT] = static_cast<unsigned char>(number & 0xFF);
            continue;
        }
        std::size_t sent = line.find(" sent ");
        // The key byte is the raw character right after " sent " on a line beginning "*ShotAnz=".
        if (line.rfind("*ShotAnz=", 0) == 0 && sent != std::string::npos && sent + 6 < line.size())
            keys = static_cast<unsigned char>(line[sent + 6]);
    }
    // Closes a dump still open when the text ends.
    closeDump(dump, run, emptyDumps);
    if (run.frames.empty()) {
        error = emptyDumps > 0 ? "the trace's frame dumps have no hex lines (write it with -T=31)"
                               : "no frames in the trace (write it with -T=31)";
        return false;
    }
    return true;
}

bool readRecording(const std::string &path, RecordedRun &run, std::string &error)
{
    std::string bytes;
    return slurp(path, bytes, error) && parseRecording(bytes, run, error);
}

bool readRun(const std::string &path, RecordedRun &run, std::string &error)
{
    std::string bytes;
    if (!slurp(path, bytes, error))
        return false;
    // A file shorter than 8 bytes compares unequal and goes to the trace parser.
    if (bytes.compare(0, 8, RECORD_MAGIC) == 0)
        return parseRecording(bytes, run, error);
    return parsePlayerTrace(bytes, run, error);
}

}  // namespace display
