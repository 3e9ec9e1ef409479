// The limit tests and fuzzing put on the processor level: under each one
// the answers are a processor of that level's, never wider than this one's,
// and the limit lifted they are this processor's own.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "cpu_level_limit.h"

namespace {

TEST(CpuFeatures, EachLimitAnswersAsAProcessorOfThatLevel) {
    const CpuLevel own = cpuLevel();
    for (CpuLevel level : {CpuLevel::sse2, CpuLevel::avx2, CpuLevel::avx512Bw, CpuLevel::avx512Vbmi}) {
        const CpuLevel expected = level < own ? level : own;
        {
            CpuLevelLimit limit(level);
            EXPECT_EQ(cpuLevel(), expected) << int(level);
            EXPECT_EQ(cpuHasAvx2(), expected >= CpuLevel::avx2) << int(level);
            EXPECT_EQ(cpuHasAvx512Bw(), expected >= CpuLevel::avx512Bw) << int(level);
            EXPECT_EQ(cpuHasAvx512Vbmi(), expected >= CpuLevel::avx512Vbmi) << int(level);
        }
        EXPECT_EQ(cpuLevel(), own) << "after the limit to " << int(level);
    }
}

#ifdef __linux__
// The kernel lists only the instruction sets it saves the registers of.
TEST(CpuFeatures, UnlimitedAnswersAreThoseTheSystemLists) {
    std::ifstream info("/proc/cpuinfo");
    std::string line, flags;
    while (std::getline(info, line))
        if (line.compare(0, 5, "flags") == 0) {
            flags = line.substr(line.find(':') + 1) + " ";
            break;
        }
    ASSERT_FALSE(flags.empty());
    auto listed = [&](const char* name) { return flags.find(" " + std::string(name) + " ") != std::string::npos; };
    EXPECT_EQ(cpuHasAvx2(), listed("avx2"));
    EXPECT_EQ(cpuHasAvx512Bw(), listed("avx512f") && listed("avx512bw"));
    EXPECT_EQ(cpuHasAvx512Vbmi(), listed("avx512f") && listed("avx512bw") && listed("avx512vbmi"));
}
#endif

}  // namespace
