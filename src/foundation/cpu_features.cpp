#include "foundation/cpu_features.h"

#include <cpuid.h>

#include <cstdint>

static uint64_t extendedControlRegister0() {
    uint32_t low, high;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (uint64_t(high) << 32) | low;
}

static bool detectAvx2() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    // The OS must save the upper halves of the vector registers on a switch.
    if (!(c & bit_OSXSAVE) || !(c & bit_AVX) || (extendedControlRegister0() & 6) != 6) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b & bit_AVX2) != 0;
}

bool cpuHasAvx2() {
    static const bool has = detectAvx2();
    return has;
}
