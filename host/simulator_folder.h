// The simulator's folder, stood for by the process's current folder. The
// modules open what they keep relative to the folder the simulator runs in
// (the navigation units' state file under orva/, the throttle gauge's sound
// library), so whoever runs them here makes a folder current for as long as
// they run: the crew's flight, the tests and the benchmarks, each through
// this one class. The folder that was current before comes back when the
// object ends, however that happens.
//
// A temporary folder is made on POSIX builds (the crew, the tests and the
// benchmarks are built there); the scenarios' `simroot` uses the class on
// Windows too.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace host {

class SimulatorFolder {
public:
    // Makes an existing folder the current one, and leaves it in place at
    // the end. Throws std::filesystem::filesystem_error when it cannot.
    explicit SimulatorFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()), path_(std::filesystem::absolute(folder)) {
        std::filesystem::current_path(path_);
    }

    // A fresh, empty folder of its own in the system's temporary folder,
    // named from `prefix`, made current and removed with everything in it at
    // the end: runs side by side never share one. Throws std::runtime_error
    // when it cannot be made.
#if !defined(_WIN32)
    static SimulatorFolder temporary(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder " + pattern);
        SimulatorFolder folder(pattern);
        folder.removeAtEnd_ = true;
        return folder;
    }
#endif

    SimulatorFolder(SimulatorFolder&& other) noexcept
        : previous_(std::move(other.previous_)), path_(std::move(other.path_)), removeAtEnd_(other.removeAtEnd_) {
        other.previous_.clear();
        other.removeAtEnd_ = false;
    }
    SimulatorFolder(const SimulatorFolder&) = delete;
    SimulatorFolder& operator=(const SimulatorFolder&) = delete;
    SimulatorFolder& operator=(SimulatorFolder&&) = delete;

    ~SimulatorFolder() {
        if (previous_.empty()) return;  // moved from
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        if (removeAtEnd_) std::filesystem::remove_all(path_, ignored);
    }

    // The folder, absolute.
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
    bool removeAtEnd_ = false;
};

}  // namespace host
