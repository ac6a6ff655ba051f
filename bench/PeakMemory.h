// The peak resident memory of a process, as Linux keeps it in VmHWM, for the
// memory figures of the benchmarks.
#pragma once

#include <fstream>
#include <string>

namespace bench {

// VmHWM of /proc/<pid>/status in KiB ("self" for this process), or -1 once
// the process is gone.
inline long peakResidentKiB(const std::string &pid = "self")
{
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

} // namespace bench
