#pragma once
// A cgroup's CPU quota, as Linux writes it in cpu.max.
#include <string>

// The CPUs a cpu.max line allows, rounded up: "150000 100000" is 2, "max
// 100000" (no quota) and anything unreadable 0.
unsigned cpusOfQuota(const std::string& cpuMax);
