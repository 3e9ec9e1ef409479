#include "foundation/cpu_features.h"

#include <cpuid.h>

#include <atomic>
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

static bool detectAvx512Bw() {
    unsigned a, b, c, d;
    // The OS must also save the mask registers and the upper 256 bits of all 32 registers.
    constexpr uint64_t Avx512State = 0xE6;
    if (!detectAvx2() || (extendedControlRegister0() & Avx512State) != Avx512State) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b & bit_AVX512F) && (b & bit_AVX512BW);
}

static bool detectAvx512Vbmi() {
    unsigned a, b, c, d;
    if (!detectAvx512Bw() || !__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (c & bit_AVX512VBMI) != 0;
}

static CpuLevel detectLevel() {
    if (detectAvx512Vbmi()) return CpuLevel::avx512Vbmi;
    if (detectAvx512Bw()) return CpuLevel::avx512Bw;
    return detectAvx2() ? CpuLevel::avx2 : CpuLevel::sse2;
}

// Read by every decoding thread; written only by tests and fuzzing.
static std::atomic<CpuLevel> levelLimit{CpuLevel::avx512Vbmi};

CpuLevel cpuLevel() {
    static const CpuLevel detected = detectLevel();
    const CpuLevel limit = levelLimit.load(std::memory_order_relaxed);
    return limit < detected ? limit : detected;
}

void limitCpuLevel(CpuLevel widest) { levelLimit.store(widest, std::memory_order_relaxed); }

bool cpuHasAvx2() { return cpuLevel() >= CpuLevel::avx2; }

bool cpuHasAvx512Bw() { return cpuLevel() >= CpuLevel::avx512Bw; }

bool cpuHasAvx512Vbmi() { return cpuLevel() >= CpuLevel::avx512Vbmi; }
