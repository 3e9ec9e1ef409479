#pragma once
// How many workers a run starts by default.

// The CPUs this process may run on: its affinity (taskset, start /affinity)
// and, on Linux, a cgroup's CPU quota, whichever is fewer; at least 1.
unsigned usableCpus();
