// net_test.cpp -- UDP on loopback: addresses read and written, datagrams whole, cut off
// and absent, a port that is taken; the link's summary as text and JSON
#include "net/link_report.h"
#include "net/udp.h"

#include "support/case_id.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using net::LinkCounts, net::UDP_INVALID, net::UDP_NOTHING, net::UdpEndpoint, net::linkSummaryJson,
      net::linkSummaryText, net::udpClose, net::udpDotted, net::udpIsLoopback, net::udpLocalPort,
      net::udpOpen, net::udpParseAddress, net::udpReceive, net::udpSend;

namespace {

struct AddressCase {
    const char *id;
    const char *text;
    bool valid;
    std::uint32_t address;
    bool loopback;
};

const AddressCase ADDRESS_CASES[] = {
    {"localhost", "127.0.0.1", true, 0x7F000001u, true},
    {"loopback_top", "127.255.255.254", true, 0x7FFFFFFEu, true},
    {"loopback_low", "127.0.6.4", true, 0x7F000604u, true},
    {"private_net", "10.1.2.3", true, 0x0A010203u, false},
    {"any", "0.0.0.0", true, 0u, false},
    {"below_loopback", "126.255.255.255", true, 0x7EFFFFFFu, false},
    {"three_parts", "127.0.1", false, 0, false},
    {"part_too_large", "127.0.0.256", false, 0, false},
    {"trailing_text", "127.0.0.1x", false, 0, false},
    {"port_attached", "127.0.0.1:1979", false, 0, false},
    {"empty", "", false, 0, false},
    {"name", "localhost", false, 0, false},
};

// Each row runs as its own test, named by caseId from the row's id.
class Address : public ::testing::TestWithParam<AddressCase> {};

TEST_P(Address, ReadsAndWritesBack)
{
    const AddressCase &c = GetParam();
    // Preset to a nonzero value so that the "any" row, which expects 0, shows that the parse
    // really wrote the result.
    std::uint32_t address = 0xDEADBEEF;
    // A fatal assertion, so a wrong verdict stops the row before the value checks run.
    ASSERT_EQ(udpParseAddress(c.text, &address), c.valid);
    // For rejected text the test makes no claim about what the output holds.
    if (!c.valid)
        return;
    EXPECT_EQ(address, c.address);
    EXPECT_EQ(udpIsLoopback(address), c.loopback);
    // Writing back must reproduce the input exactly, so every valid row is written in the form
    // udpDotted produces.
    EXPECT_EQ(udpDotted(address), c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, Address, ::testing::ValuesIn(ADDRESS_CASES), caseId);

constexpr std::uint32_t LOCALHOST = 0x7F000001u;
// The unit is nanoseconds, so this is 60 seconds.
constexpr long long WAIT_NS = 60'000'000'000LL;   // generous: only an absent datagram takes it

// Two sockets on 127.0.0.1, ports of the system's choosing.
class Pair : public ::testing::Test {
protected:
    // Port 0 lets the system choose, so parallel runs do not collide. The checks that the ports
    // are nonzero and differ mean a send to b can never land on a.
    void SetUp() override
    {
        std::string error;
        a = udpOpen(LOCALHOST, 0, &error);
        ASSERT_NE(a, UDP_INVALID) << error;
        b = udpOpen(LOCALHOST, 0, &error);
        ASSERT_NE(b, UDP_INVALID) << error;
        ASSERT_NE(udpLocalPort(a), 0);
        ASSERT_NE(udpLocalPort(a), udpLocalPort(b));
    }
    void TearDown() override
    {
        udpClose(a);
        udpClose(b);
    }
    // The address every test in this fixture sends to; it reads b's port again on each call.
    UdpEndpoint toB() const { return UdpEndpoint{LOCALHOST, udpLocalPort(b)}; }

    // By convention a only sends and b only receives.
    int a = UDP_INVALID;
    int b = UDP_INVALID;
};

struct DatagramCase {
    const char *id;
    int length;   // sent
    int room;     // the receiver's buffer
};

// A cut-off row expects the receive to report the datagram's full length rather than the bytes
// stored: one_byte_too_long expects 1027 with room for 1026.
const DatagramCase DATAGRAM_CASES[] = {
    {"empty", 0, 16},
    {"request", 8, 16},
    {"frame", 1026, 1026},
    {"frame_into_larger_buffer", 1026, 4096},
    {"one_byte_too_long", 1027, 1026},
    {"cut_to_a_request", 1026, 8},
};

class Datagram : public Pair, public ::testing::WithParamInterface<DatagramCase> {};

// A datagram arrives whole, from its sender, or says how long it was when cut off.
TEST_P(Datagram, ArrivesWholeOrSaysItsLength)
{
    const DatagramCase &c = GetParam();
    // The bytes follow i * 7 + 1 (1, 8, 15, ...), so a shifted or reordered copy fails the
    // comparison.
    std::vector<unsigned char> sent(static_cast<std::size_t>(c.length));
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<unsigned char>(i * 7 + 1);
    ASSERT_TRUE(udpSend(a, sent.data(), c.length, toB()));

    // Filled with 0xEE so that bytes the receive did not write stand out.
    std::vector<unsigned char> got(static_cast<std::size_t>(c.room), 0xEE);
    UdpEndpoint from{};
    ASSERT_EQ(udpReceive(b, got.data(), c.room, &from, WAIT_NS), c.length);
    EXPECT_EQ(from.address, LOCALHOST);
    EXPECT_EQ(from.port, udpLocalPort(a));
    // Only the part that fits is compared: for cut_to_a_request that is min(1026, 8) = 8 bytes.
    std::size_t kept = static_cast<std::size_t>(std::min(c.length, c.room));
    EXPECT_TRUE(std::equal(sent.begin(), sent.begin() + static_cast<long>(kept), got.begin()));
    // Nothing of it is left over for the next receive.
    EXPECT_EQ(udpReceive(b, got.data(), c.room, &from, 0), UDP_NOTHING);
}

INSTANTIATE_TEST_SUITE_P(Table, Datagram, ::testing::ValuesIn(DATAGRAM_CASES), caseId);

// Datagrams keep their order and their bounds; a look without a wait finds nothing.
TEST_F(Pair, DatagramsKeepTheirOrderAndBounds)
{
    unsigned char buf[64];
    UdpEndpoint from{};
    // A zero wait returns UDP_NOTHING at once on an empty socket instead of blocking.
    EXPECT_EQ(udpReceive(b, buf, sizeof buf, &from, 0), UDP_NOTHING);
    // Five datagrams of lengths 1 to 5, each filled with its own length.
    for (unsigned char n = 1; n <= 5; ++n) {
        std::vector<unsigned char> d(n, n);
        ASSERT_TRUE(udpSend(a, d.data(), n, toB()));
    }
    for (unsigned char n = 1; n <= 5; ++n) {
        // Each receive must return exactly one datagram's length, so datagrams are neither merged
        // nor reordered.
        ASSERT_EQ(udpReceive(b, buf, sizeof buf, &from, WAIT_NS), n);
        EXPECT_EQ(buf[0], n);
        EXPECT_EQ(buf[n - 1], n);
    }
}

// A port somebody holds cannot be bound again: the error says why.
TEST_F(Pair, TakenPortIsRefusedWithAReason)
{
    std::string error;
    // Binds the same address and port that a already holds.
    EXPECT_EQ(udpOpen(LOCALHOST, udpLocalPort(a), &error), UDP_INVALID);
    EXPECT_FALSE(error.empty());
}

// more is appended to the text's first line. lockstep only chooses the JSON "mode".
struct SummaryCase {
    const char *id;
    LinkCounts counts;
    bool lockstep;
    const char *more;
    const char *text;
};

// The real_time text traces 36900 frames / 600.0 s = 61.5 per second. The nothing_served row
// requires 0 seconds to print 0.0 per second. Send failures do not appear in either expected text.
const SummaryCase SUMMARY_CASES[] = {
    {"real_time", {36900, 36901, 2, 3, 0, 600.0}, false, ", 1 paused",
     "frames sent 36900 in 600.0 s (61.5 per second), late 3, 1 paused\n"
     "requests 36901, other datagrams ignored 2\n\n"},
    {"nothing_served", {}, true, "", "frames sent 0 in 0.0 s (0.0 per second), late 0\n"
                                     "requests 0, other datagrams ignored 0\n\n"},
};

class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, TextAndJsonSayTheSameCounts)
{
    const SummaryCase &c = GetParam();
    EXPECT_EQ(linkSummaryText(c.counts, c.more), c.text);
    nlohmann::json j = linkSummaryJson(c.counts, c.lockstep);
    // The mode string depends on the lockstep flag alone, not on the counts.
    EXPECT_EQ(j["mode"], c.lockstep ? "lock-step" : "real-time");
    EXPECT_EQ(j["frames_sent"], c.counts.framesSent);
    EXPECT_EQ(j["requests"], c.counts.requests);
    EXPECT_EQ(j["ignored_datagrams"], c.counts.ignored);
    EXPECT_EQ(j["late_frames"], c.counts.lateFrames);
    EXPECT_EQ(j["send_failures"], c.counts.sendFailures);
    EXPECT_EQ(j["seconds"], c.counts.seconds);
}

INSTANTIATE_TEST_SUITE_P(Table, Summary, ::testing::ValuesIn(SUMMARY_CASES), caseId);

} // namespace
