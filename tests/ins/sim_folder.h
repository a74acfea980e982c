// A simulator folder of the test's own: a fresh temporary folder made the
// current one (with an "orva" folder in it unless asked otherwise), so that
// tests running at the same time never share a state file. The previous
// current folder comes back at the end and the folder is removed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ins {

class SimFolder {
public:
    explicit SimFolder(bool withStateFolder = true) {
        std::string pattern = (std::filesystem::temp_directory_path() / "insXXXXXX").string();
        root_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string{};
        EXPECT_FALSE(root_.empty()) << "cannot make a temporary folder";
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
        if (withStateFolder) std::filesystem::create_directory("orva");
    }
    ~SimFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::permissions(root_ / "orva", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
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
    std::filesystem::path root_;
    std::filesystem::path previous_;
};

}  // namespace ins
