#pragma once
// Kernels of an older processor for the life of the object; the processor's
// own again after it, whatever the test did in between.
#include <vector>

#include "foundation/cpu_features.h"

class CpuLevelLimit {
public:
    explicit CpuLevelLimit(CpuLevel widest) { limitCpuLevel(widest); }
    ~CpuLevelLimit() { limitCpuLevel(CpuLevel::avx512Vbmi); }
    CpuLevelLimit(const CpuLevelLimit&) = delete;
    CpuLevelLimit& operator=(const CpuLevelLimit&) = delete;
};

// Every level this processor has, narrowest first.
inline std::vector<CpuLevel> cpuLevelsOfThisProcessor() {
    std::vector<CpuLevel> levels;
    for (int level = 0; level <= int(cpuLevel()); ++level) levels.push_back(CpuLevel(level));
    return levels;
}
