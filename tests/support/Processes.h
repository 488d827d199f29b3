// What the tests of child processes ask of a process id.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

namespace testutil {

// Exists and is not a zombie (a container's first process may never reap an orphan).
inline bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

}  // namespace testutil
