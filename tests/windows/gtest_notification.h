// gtest_notification.h -- GoogleTest's Notification for mingw-w64's win32 thread model
//
// GoogleTest 1.12 builds its Notification on std::mutex and std::condition_variable,
// which GCC 12 does not provide in the win32 thread model.  The cross builds force this
// header into every GoogleTest and unit-test source and define GTEST_HAS_NOTIFICATION_,
// so GoogleTest takes this one instead.  Only GoogleTest's own thread helpers use it;
// the player's tests run on one thread.
#pragma once

#ifdef __cplusplus
#include <atomic>

namespace testing {
namespace internal {

class Notification {
public:
    Notification() : notified_(false) {}
    Notification(const Notification &) = delete;
    Notification &operator=(const Notification &) = delete;

    void Notify() { notified_.store(true, std::memory_order_release); }

    // Spins: nothing here waits long enough for a sleeping wait to pay.
    void WaitForNotification()
    {
        while (!notified_.load(std::memory_order_acquire)) {
        }
    }

private:
    std::atomic<bool> notified_;
};

} // namespace internal
} // namespace testing
#endif
