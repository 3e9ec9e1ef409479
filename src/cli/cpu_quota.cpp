/*
 * Turns the two numbers of a cpu.max line into a whole number of CPUs, with 0 for no usable quota.
 */
#include "cli/cpu_quota.h"

#include <cstdlib>

unsigned cpusOfQuota(const std::string& cpuMax) {
    const char* text = cpuMax.c_str();
    // strtoull takes a sign, and wraps a negative number round.
    if (*text < '0' || *text > '9') return 0;
    char* end = nullptr;
    const unsigned long long quota = std::strtoull(text, &end, 10);
    if (end == text || *end != ' ') return 0;
    const char* periodText = end + 1;
    if (*periodText < '0' || *periodText > '9') return 0;
    const unsigned long long period = std::strtoull(periodText, &end, 10);
    if (end == periodText || period == 0 || quota == 0 || (*end != 0 && *end != '\n')) return 0;
    // 50000 of 100000 gives 149999 / 100000 = 1, so half a CPU is not mistaken for no quota.
    const unsigned long long cpus = (quota + period - 1) / period;
    return cpus > 4096 ? 4096 : unsigned(cpus);
}
