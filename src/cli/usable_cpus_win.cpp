/*
 * Counts the set bits of the process's affinity mask, or takes the hardware count when that yields
 * none.
 */
#include <windows.h>

#include <thread>

#include "cli/usable_cpus.h"

unsigned usableCpus() {
    DWORD_PTR process = 0, system = 0;
    unsigned cpus = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        for (; process; process &= process - 1) ++cpus;
    if (cpus == 0) cpus = std::thread::hardware_concurrency();
    return cpus > 0 ? cpus : 1;
}
