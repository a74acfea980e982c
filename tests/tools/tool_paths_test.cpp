// Every command that takes a file, over paths that are no file to read or
// replace: a directory, a missing file, a FIFO, a device, a huge file and an
// unreadable one. Each gives one clear message naming the path and exits 2,
// within moments (a FIFO must not be waited on), and leaves the path as it
// was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/run_program.h"

namespace {

namespace fs = std::filesystem;
using tooltest::runProgram;

struct Command {
    const char* program;
    std::vector<std::string> before;  // words before the path
    std::vector<std::string> after;   // words after it
};

TEST(ToolPaths, EveryCommandRefusesWhatIsNoFileWithOneMessageAndExitTwo) {
    tooltest::Scratch scratch;
    const fs::path& dir = scratch.dir;
    fs::create_directories(dir / "folder.isd");
    ASSERT_EQ(::mkfifo((dir / "fifo.isd").c_str(), 0600), 0);
    std::ofstream(dir / "huge.isd").put('\0');
    fs::resize_file(dir / "huge.isd", std::uintmax_t{3} << 30);  // sparse: takes no room
    std::ofstream(dir / "locked.isd") << std::string(2000, '\0');
    fs::permissions(dir / "locked.isd", fs::perms::none);
    const std::string out = (dir / "out").string();
    std::ofstream(dir / "plan.pln") << "[flightplan]\n";
    std::ofstream(dir / "panel.cfg") << "[Window00]\n";

    std::vector<std::pair<std::string, fs::file_type>> paths = {
        {(dir / "folder.isd").string(), fs::file_type::directory},
        {(dir / "none" / "missing.isd").string(), fs::file_type::not_found},
        {(dir / "fifo.isd").string(), fs::file_type::fifo},
        {"/dev/zero", fs::file_type::character},
        {(dir / "huge.isd").string(), fs::file_type::regular},
    };
    // Permissions do not stop the superuser.
    if (::geteuid() != 0) paths.push_back({(dir / "locked.isd").string(), fs::file_type::regular});

    const std::vector<Command> commands = {
        {"insstate", {"show"}, {}},
        {"insstate", {"show"}, {"--json"}},
        {"insstate", {"check"}, {}},
        {"insstate", {"check"}, {"--json"}},
        {"insstate", {"set"}, {"1", "dimmerLevel", "1"}},
        {"insstate", {"default"}, {}},
        {"insstate", {"default"}, {"--force"}},
        {"gaugehost", {"run"}, {"--out", out}},
        {"gaugehost", {"render"}, {"--out", out}},
        {"gaugehost", {"fly"}, {"--out", out}},
        {"gaugehost", {"fly", (dir / "plan.pln").string(), "--navaids"}, {"--out", out}},
        {"gaugehost", {"view", (dir / "panel.cfg").string()}, {}},
        {"gaugehost", {"view", (dir / "panel.cfg").string(), "--plan"}, {}},
        {"gaugehost", {"view"}, {}},
    };
    for (const auto& [path, type] : paths) {
        const auto sizeBefore = type == fs::file_type::regular ? fs::file_size(path) : 0;
        for (const Command& c : commands) {
            std::vector<std::string> words = c.before;
            words.push_back(path);
            words.insert(words.end(), c.after.begin(), c.after.end());
            const std::string program = c.program == std::string("insstate") ? INSSTATE_PROGRAM : GAUGEHOST_PROGRAM;
            std::string shown = c.program;
            for (const std::string& w : words) shown += " " + w;

            const tooltest::Outcome o = runProgram(program, words, dir, 10);
            EXPECT_FALSE(o.timedOut) << shown;
            EXPECT_EQ(o.status, 2) << shown << "\n" << o.out << o.err;
            EXPECT_EQ(o.err.find("terminate"), std::string::npos) << shown << "\n" << o.err;
            EXPECT_NE(o.err.find(path), std::string::npos) << shown << "\n" << o.err;
            EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << shown << "\n" << o.err;
            EXPECT_EQ(fs::symlink_status(path).type(), type) << shown;
            if (type == fs::file_type::regular) EXPECT_EQ(fs::file_size(path), sizeBefore) << shown;
        }
    }
}

}  // namespace
