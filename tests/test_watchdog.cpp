#include "test_watchdog.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

class Watchdog : public testing::EmptyTestEventListener {
public:
    explicit Watchdog(int limitSeconds) : limit_(limitSeconds) {
        std::thread([this] { watch(); }).detach();
    }

    void OnTestStart(const testing::TestInfo& test) override {
        name_ = std::string(test.test_suite_name()) + "." + test.name();
        started_ = Clock::now().time_since_epoch().count();
    }
    void OnTestEnd(const testing::TestInfo&) override { started_ = 0; }

private:
    void watch() {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const auto started = started_.load();
            if (!started) continue;
            const auto ran = Clock::now() - Clock::time_point(Clock::duration(started));
            if (ran < std::chrono::seconds(limit_)) continue;
            std::fprintf(stderr, "\nwatchdog: %s still runs after %d s; the run ends here\n", name_.c_str(), limit_);
            std::fflush(stderr);
#ifdef _WIN32
            // Not ExitProcess: it would run the modules' detach code beside the
            // hung thread.
            TerminateProcess(GetCurrentProcess(), 3);
#endif
            std::_Exit(3);
        }
    }

    const int limit_;
    std::string name_;  // written before started_ is set, read after
    std::atomic<Clock::rep> started_{0};
};

}  // namespace

void startTestWatchdog(testing::TestEventListeners& listeners, int limitSeconds) {
    listeners.Append(new Watchdog(limitSeconds));
}
