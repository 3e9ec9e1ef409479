// How many workers a cgroup's CPU quota allows, from cpu.max lines as Linux
// writes them ("QUOTA PERIOD" in microseconds, or "max PERIOD").
#include <gtest/gtest.h>

#include "cli/cpu_quota.h"

TEST(CpuQuota, CpuMaxLines) {
    const struct {
        const char* line;
        unsigned cpus;
    } cases[] = {
        {"max 100000", 0},      {"200000 100000", 2},    {"150000 100000", 2}, {"50000 100000", 1},
        {"100000 100000", 1},   {"400000 100000\n", 4},  {"1 100000", 1},      {"300000 50000", 6},
        {"", 0},                {"100000", 0},           {"0 100000", 0},      {"100000 0", 0},
        {"100000 100000 x", 0}, {"-100000 100000", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(cpusOfQuota(c.line), c.cpus) << '"' << c.line << '"';
}
