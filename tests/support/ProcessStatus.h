// What Linux says of a process's memory in /proc/PID/status, for the tests
// of how much memory pictures cost.
#pragma once

#include <fstream>
#include <string>

// A field of /proc/PID/status in KiB, such as "VmRSS" or "VmSize", for a
// process number or "self"; -1 when the process or the field is missing.
inline long processStatusKiB(const std::string &pid, const std::string &field)
{
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}
