// Shared-memory block names of a test's own: the names are machine-wide and
// other builds may run the same test at once, so each carries the test's
// name and this process's id. Every name handed out is removed at the end.
#pragma once

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/shared_memory.h"

namespace tooltest {

class BlockNames {
public:
    explicit BlockNames(std::string owner) : owner_(std::move(owner)) {}
    ~BlockNames() {
        for (const std::string& name : names_) platform::unlinkSharedMemory(name.c_str());
    }
    BlockNames(const BlockNames&) = delete;
    BlockNames& operator=(const BlockNames&) = delete;

    std::string operator()(const char* what) {
        names_.push_back("_Orva120." + owner_ + "." + what + "." + std::to_string(getpid()));
        return names_.back();
    }

private:
    std::string owner_;
    std::vector<std::string> names_;
};

}  // namespace tooltest
