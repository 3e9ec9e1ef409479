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

static bool detectAvx512Bw() {
    unsigned a, b, c, d;
    // The OS must also save the mask registers and the upper 256 bits of all 32 registers.
    constexpr uint64_t Avx512State = 0xE6;
    if (!detectAvx2() || (extendedControlRegister0() & Avx512State) != Avx512State) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b & bit_AVX512F) && (b & bit_AVX512BW);
}

bool cpuHasAvx512Bw() {
    static const bool has = detectAvx512Bw();
    return has;
}

static bool detectAvx512Vbmi() {
    unsigned a, b, c, d;
    if (!detectAvx512Bw() || !__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (c & bit_AVX512VBMI) != 0;
}

bool cpuHasAvx512Vbmi() {
    static const bool has = detectAvx512Vbmi();
    return has;
}
