// loopback_test.cpp -- the tests' own loopback addresses: drawn free, held, and their holder named
#include "support/loopback.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A drawn address lies outside the fixed ones, and a failure can name its holder: this
// very process, by its id and command line; once let go, nobody holds it.
TEST(LoopbackAddress, AHeldAddressNamesItsHolder)
{
    std::string held;
    int socket = bindOwnLoopback(1979, &held);
    ASSERT_GE(socket, 0);
    EXPECT_EQ(held.rfind("127.", 0), 0u) << held;
    EXPECT_NE(held.rfind("127.0.", 0), 0u) << "fixed addresses live in 127.0.0.0/16: " << held;

    std::string holder = loopbackHolder(held, 1979);
    EXPECT_EQ(holder.rfind("process " + std::to_string(getpid()) + " (", 0), 0u) << holder;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    EXPECT_NE(holder.find(program), std::string::npos) << holder;
    std::string message = takenMessage(held, 1979);
    EXPECT_EQ(message.rfind(held + ":1979 (udp) is taken by process ", 0), 0u) << message;

    close(socket);
    EXPECT_EQ(loopbackHolder(held, 1979), "");
    EXPECT_EQ(takenMessage(held, 1979), "");
}

} // namespace
