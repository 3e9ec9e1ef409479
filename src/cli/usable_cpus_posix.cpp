#include <sched.h>

#include <fstream>
#include <string>
#include <thread>

#include "cli/cpu_quota.h"
#include "cli/usable_cpus.h"

namespace {

// The quota of the cgroup (v2) the process is in, in CPUs; 0 when none is
// set. A parent's quota binds its children too.
unsigned cgroupQuota() {
    std::ifstream membership("/proc/self/cgroup");
    std::string line, group;
    while (std::getline(membership, line))
        if (line.compare(0, 3, "0::") == 0) group = line.substr(3);
    if (group.empty()) return 0;
    unsigned fewest = 0;
    for (std::string at = group;; at = at.substr(0, at.rfind('/'))) {
        std::ifstream limit("/sys/fs/cgroup" + at + "/cpu.max");
        std::string quota;
        const unsigned cpus = std::getline(limit, quota) ? cpusOfQuota(quota) : 0;
        if (cpus > 0 && (fewest == 0 || cpus < fewest)) fewest = cpus;
        if (at.empty() || at == "/") break;
    }
    return fewest;
}

}  // namespace

unsigned usableCpus() {
    cpu_set_t set;
    unsigned cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? unsigned(CPU_COUNT(&set))
                                                               : std::thread::hardware_concurrency();
    const unsigned quota = cgroupQuota();
    if (quota > 0 && quota < cpus) cpus = quota;
    return cpus > 0 ? cpus : 1;
}
