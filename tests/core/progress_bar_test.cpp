// The progress bar's line: how much is filled, the count, the rate and the
// time left, from the files done and the seconds taken.
#include <gtest/gtest.h>

#include <string>

#include "cli/progress_bar.h"

TEST(ProgressBar, CountRateAndTimeLeft) {
    const struct {
        size_t done, total;
        double seconds;
        const char* line;
    } cases[] = {
        {0, 3000, 0.0, "[                    ] 0/3000"},
        {0, 3000, 2.0, "[                    ] 0/3000"},
        {1500, 3000, 1.0, "[##########          ] 1500/3000  1500 files/s  0:01 left"},
        {149, 3000, 0.5, "[                    ] 149/3000  298 files/s  0:10 left"},
        {150, 3000, 0.5, "[#                   ] 150/3000  300 files/s  0:10 left"},
        {10, 100000, 1.0, "[                    ] 10/100000  10 files/s  2:46:39 left"},
        {600, 1200, 60.0, "[##########          ] 600/1200  10 files/s  1:00 left"},
        {3000, 3000, 1.5, "[####################] 3000/3000  2000 files/s"},
        {0, 0, 0.0, "[####################] 0/0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(progressLine(c.done, c.total, c.seconds), std::string(c.line)) << c.done << "/" << c.total;
}
