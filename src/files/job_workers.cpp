// job_workers.cpp - how many workers a pool of files starts.
#include "files/job_workers.h"

#include <algorithm>
#include <thread>

#include <sched.h>

unsigned default_job_workers()
{
    // The processors this process may run on: under taskset or a container's
    // limit that is fewer than the machine has, and more workers would only
    // take turns on them.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int usable = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    const unsigned cores = usable > 0 ? static_cast<unsigned>(usable) : std::thread::hardware_concurrency();
    return std::max(1u, std::min(8u, cores));
}
