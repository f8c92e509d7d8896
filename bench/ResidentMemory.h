#pragma once

#include <fstream>
#include <string>

/// The process's resident memory now, in KiB (0 where the system does not tell).
inline long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    }
    return 0;
}
