// A simulator folder of the test's own: a fresh temporary folder made the
// current one (with an "orva" folder in it unless asked otherwise), so that
// tests running at the same time never share a state file. The previous
// current folder comes back at the end and the folder is removed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "host/simulator_folder.h"

namespace ins {

class SimFolder {
public:
    explicit SimFolder(bool withStateFolder = true) {
        if (withStateFolder) std::filesystem::create_directory("orva");
    }
    // A test may have taken the state folder's rights away; they come back
    // so that the folder can be removed.
    ~SimFolder() {
        std::error_code ignored;
        std::filesystem::permissions(folder_.path() / "orva", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    SimFolder(const SimFolder&) = delete;
    SimFolder& operator=(const SimFolder&) = delete;

    static std::vector<uint8_t> read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const std::string& path, const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    host::SimulatorFolder folder_ = host::SimulatorFolder::temporary("ins");
};

}  // namespace ins
