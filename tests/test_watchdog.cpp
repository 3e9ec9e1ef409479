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

// What the listener tells the watching thread. Never freed: the thread runs
// until the process ends, after the framework has deleted its listeners.
struct WatchedTest {
    int limit;
    std::string name;  // written before started is set, read after
    std::atomic<Clock::rep> started{0};
};

void watch(WatchedTest* watched) {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto started = watched->started.load();
        if (!started) continue;
        const auto ran = Clock::now() - Clock::time_point(Clock::duration(started));
        if (ran < std::chrono::seconds(watched->limit)) continue;
        std::fprintf(stderr, "\nwatchdog: %s still runs after %d s; the run ends here\n", watched->name.c_str(),
                     watched->limit);
        std::fflush(stderr);
#ifdef _WIN32
        // Not ExitProcess: it would run the modules' detach code beside the
        // hung thread.
        TerminateProcess(GetCurrentProcess(), 3);
#endif
        std::_Exit(3);
    }
}

class Watchdog : public testing::EmptyTestEventListener {
public:
    explicit Watchdog(int limitSeconds) : watched_(new WatchedTest) {
        watched_->limit = limitSeconds;
        std::thread(watch, watched_).detach();
    }

    void OnTestStart(const testing::TestInfo& test) override {
        watched_->name = std::string(test.test_suite_name()) + "." + test.name();
        watched_->started = Clock::now().time_since_epoch().count();
    }
    void OnTestEnd(const testing::TestInfo&) override { watched_->started = 0; }

private:
    WatchedTest* watched_;
};

}  // namespace

void startTestWatchdog(testing::TestEventListeners& listeners, int limitSeconds) {
    listeners.Append(new Watchdog(limitSeconds));
}
