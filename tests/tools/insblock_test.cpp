// insblock against blocks in each state of their life: none, one a module
// has open, one a crashed module left behind, one whose modules closed it;
// and `watch --json` read line by line while a scenario runs in another
// process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ins/shared/block_layout.h"
#include "platform/shared_memory.h"
#include "tests/tools/block_names.h"
#include "tests/tools/run_program.h"

namespace {

using nlohmann::json;
using tooltest::finish;
using tooltest::runProgram;

class InsblockTest : public ::testing::Test {
protected:
    std::string name(const char* what) { return names_(what); }
    tooltest::Outcome insblock(const std::string& name, std::vector<std::string> words) {
        words.insert(words.begin(), {"--name", name});
        return runProgram(INSBLOCK_PROGRAM, words, scratch_.dir);
    }

    tooltest::Scratch scratch_;
    tooltest::BlockNames names_{"insblock_test"};
};

// The three cells of the table's row with that label, one space apart.
std::string row(const std::string& table, const std::string& label) {
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(label + "  ", 0) != 0) continue;
        std::istringstream cells(line.substr(label.size()));
        std::string cell, all;
        while (cells >> cell) all += (all.empty() ? "" : " ") + cell;
        return all;
    }
    return "(no row '" + label + "')";
}

void put(platform::SharedMemory& m, int unit, uint32_t offset, int32_t value) {
    std::memcpy(static_cast<uint8_t*>(m.view) + ins::kUnitAreaSize * (unit - 1) + offset, &value, sizeof value);
}

TEST_F(InsblockTest, WithoutABlockNoModuleHasItOpen) {
    const tooltest::Outcome o = insblock(name("none"), {"show"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("no module has the block open: there is no block"), std::string::npos) << o.err;
}

TEST_F(InsblockTest, ABlockLeftByACrashedModuleIsRecognisedAsStale) {
    const std::string block = name("crashed");
    const pid_t child = fork();
    if (child == 0) {
        platform::SharedMemory m;
        // Ends without closing anything, as a crash would.
        _exit(platform::openSharedMemory(block.c_str(), ins::kSharedBlockSize, platform::SharedMemoryOpen::CreateOrOpen,
                                         &m)
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    for (const char* command : {"show", "watch"}) {
        const tooltest::Outcome o = insblock(block, {command, "--json"});
        EXPECT_EQ(o.status, 1) << command;
        EXPECT_EQ(o.out, "") << command;
        EXPECT_NE(o.err.find("no module has the block open: block \"" + block + "\" is left from a run that has ended"),
                  std::string::npos)
            << o.err;
    }
}

TEST_F(InsblockTest, ALiveBlockIsShownFieldByFieldAndGoesWithItsLastModule) {
    const std::string block = name("live");
    platform::SharedMemory first, second;
    ASSERT_TRUE(platform::openSharedMemory(block.c_str(), ins::kSharedBlockSize,
                                           platform::SharedMemoryOpen::CreateOrOpen, &first));
    put(first, 1, ins::kAreaUnitMode, 2);
    put(first, 2, ins::kAreaUnitStatus, 7);
    static_cast<uint8_t*>(first.view)[ins::kAreaUnitInstalled] = 1;
    static_cast<uint8_t*>(first.view)[2 * ins::kUnitAreaSize + ins::kAreaCouplingReported] = 1;

    tooltest::Outcome o = insblock(block, {"show", "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    const json shown = json::parse(o.out);
    EXPECT_EQ(shown["block"], block);
    EXPECT_EQ(shown["moduleOpen"], true);
    EXPECT_EQ(shown["units"][0]["unitMode"], "ALIGN");
    EXPECT_EQ(shown["units"][0]["unitModeNumber"], 2);
    EXPECT_EQ(shown["units"][0]["unitInstalled"], true);
    EXPECT_EQ(shown["units"][1]["unitInstalled"], false);
    EXPECT_EQ(shown["units"][1]["unitStatus"], 7);
    EXPECT_EQ(shown["units"][2]["couplingReported"], true);
    EXPECT_EQ(shown["units"][2]["leg"]["distanceToGo"], 0.0);

    o = insblock(block, {"show"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(row(o.out, "coupling (as last requested through the block)"), "no no yes") << o.out;
    EXPECT_EQ(row(o.out, "mode"), "ALIGN OFF OFF") << o.out;
    EXPECT_EQ(row(o.out, "status (the number on the CDU)"), "0 7 0") << o.out;
    EXPECT_EQ(row(o.out, "installed (its MSU is on the panel)"), "yes no no") << o.out;

    o = insblock(block, {"watch", "--json", "--count", "3", "--interval", "10"});
    ASSERT_EQ(o.status, 0) << o.err;
    std::istringstream lines(o.out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) EXPECT_EQ(json::parse(line), shown);
    EXPECT_EQ(count, 3);

    // A second module has it open too: the first one's close leaves it.
    ASSERT_TRUE(platform::openSharedMemory(block.c_str(), ins::kSharedBlockSize,
                                           platform::SharedMemoryOpen::CreateOrOpen, &second));
    platform::retireSharedMemory(&first);
    EXPECT_EQ(insblock(block, {"show"}).status, 0);
    platform::retireSharedMemory(&second);
    o = insblock(block, {"show"});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("there is no block"), std::string::npos) << o.err;
}

// The host runs a scenario that switches unit 1 to STANDBY and then to
// ALIGN (entered once the warm-up is over), pausing in real time between
// the steps; insblock watches the whole
// run from another process, one JSON line a snapshot, until the module
// closes the block at the scenario's end.
TEST_F(InsblockTest, WatchWritesJsonLinesWhileAScenarioRuns) {
    const std::string block = name("watched");
    const std::string dir = scratch_.dir.string();
    // The pause: the client itself, watching for a while (the scenario waits
    // for the programs it runs).
    const std::string pause = "exec insblock --name ${BLOCK} watch --count 40 --interval 10\n";
    std::ofstream(dir + "/watched.scn") << "include " SCENARIO_PANELS "/ins.points\n"
                                           "panel " SCENARIO_PANELS "/config.cfg\n"
                                           "set engines 2\nset engine1 1\nset engine2 1\n"
                                           "frames 1\n" +
                                               pause + pause +
                                               "click MSU1 KNOB_RIGHT\nrun 2\n" + pause +
                                               "click MSU1 KNOB_PULL\nclick MSU1 KNOB_RIGHT\nrun 600\n" + pause;
    const pid_t host = tooltest::start(GAUGEHOST_PROGRAM,
                             {"run", dir + "/watched.scn", "--out", dir + "/out", "--block-name", block},
                             dir + "/host.txt");
    ASSERT_GT(host, 0);
    // Once the module has the block open, the watch starts.
    bool live = false;
    for (int tries = 0; tries < 500 && !live; ++tries) {
        live = insblock(block, {"show"}).status == 0;
        if (!live) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(live) << tooltest::slurp(dir + "/host.txt");
    const pid_t watcher = tooltest::start(INSBLOCK_PROGRAM, {"--name", block, "watch", "--json", "--interval", "10"},
                                dir + "/watch.txt");
    EXPECT_EQ(finish(host, 60), 0) << tooltest::slurp(dir + "/host.txt");
    // It ends by itself when the module closes the block.
    EXPECT_EQ(finish(watcher, 10), 1);
    EXPECT_NE(tooltest::slurp(dir + "/watch.txt.err").find("no module has the block open any more"), std::string::npos);

    std::istringstream lines(tooltest::slurp(dir + "/watch.txt"));
    std::vector<std::string> modes;
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        const json snapshot = json::parse(line);  // throws, failing the test, on a line that is not one object
        ASSERT_TRUE(snapshot.is_object()) << line;
        EXPECT_EQ(snapshot["moduleOpen"], true) << line;
        EXPECT_EQ(snapshot["units"].size(), 3u) << line;
        const std::string mode = snapshot["units"][0]["unitMode"];
        if (modes.empty() || modes.back() != mode) modes.push_back(mode);
    }
    EXPECT_GE(count, 10);
    // Unit 1's modes as they came, each once: the watch saw the steps.
    const std::vector<std::string> all = {"OFF", "STANDBY", "ALIGN"};
    ASSERT_FALSE(modes.empty());
    ASSERT_LE(modes.size(), all.size()) << ::testing::PrintToString(modes);
    EXPECT_EQ(modes.back(), "ALIGN");
    EXPECT_EQ(std::vector<std::string>(all.end() - std::ssize(modes), all.end()), modes);
    EXPECT_GE(modes.size(), 2u);
}

}  // namespace
