// The programs' one command-line convention, over every command: --help
// prints the command's usage and exits 0, --version prints the version, and
// a wrong use prints one line saying what was wrong with the usage hint and
// exits 2, before anything is read or touched.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/run_program.h"

namespace {

using tooltest::runProgram;

// One invocation: the program's short name and the words passed to it.
struct Use {
    const char* program;
    std::vector<std::string> words;
};

// Quotes each word so that an empty one stays visible. {"insblock", {"--name", "", "show"}} is
// shown as insblock '--name' '' 'show'.
std::string shown(const Use& u) {
    std::string text = u.program;
    for (const std::string& w : u.words) text += " '" + w + "'";
    return text;
}

// Maps a short name to its built program; any name not matched runs insblock.
std::string programFile(const std::string& name) {
    if (name == "gaugehost") return GAUGEHOST_PROGRAM;
    if (name == "insstate") return INSSTATE_PROGRAM;
    return INSBLOCK_PROGRAM;
}

TEST(CommandLine, HelpOnEveryCommandPrintsItsUsageAndExitsZero) {
    tooltest::Scratch scratch;
    const std::vector<Use> uses = {
        {"gaugehost", {"--help"}},          {"gaugehost", {"-h"}},
        {"gaugehost", {"help"}},            {"gaugehost", {"run", "--help"}},
        {"gaugehost", {"render", "--help"}}, {"gaugehost", {"list", "--help"}},
        {"gaugehost", {"fly", "--help"}},   {"gaugehost", {"view", "--help"}},
        {"gaugehost", {"fly", "plan.pln", "--seed", "3", "--help"}},
        {"insstate", {"--help"}},           {"insstate", {"show", "--help"}},
        {"insstate", {"check", "--help"}},  {"insstate", {"default", "--help"}},
        {"insstate", {"set", "--help"}},    {"insblock", {"--help"}},
        {"insblock", {"show", "--help"}},   {"insblock", {"watch", "--help"}},
        {"insblock", {"steering", "--help"}}, {"insblock", {"coupling", "--help"}},
        {"insblock", {"battery-parallel", "--help"}}, {"insblock", {"--name", "x", "watch", "--help"}},
        {"insblock", {"serve", "--help"}},
    };
    for (const Use& u : uses) {
        // Every program runs in the same scratch directory.
        const tooltest::Outcome o = runProgram(programFile(u.program), u.words, scratch.dir);
        EXPECT_EQ(o.status, 0) << shown(u) << "\n" << o.err;
        EXPECT_EQ(o.err, "") << shown(u);
        // The usage line names the command the help was asked of.
        std::string usage = std::string("Usage: ") + u.program;
        // Top-level help names no command. Otherwise the first word is the command, except after
        // --name x, where it is the third word. "insblock --name x watch --help" must print
        // "Usage: insblock watch", and "gaugehost fly plan.pln --seed 3 --help" must print "Usage:
        // gaugehost fly".
        if (u.words[0] != "--help" && u.words[0] != "-h" && u.words[0] != "help")
            usage += " " + (u.words[0] == "--name" ? u.words[2] : u.words[0]);
        EXPECT_NE(o.out.find(usage), std::string::npos) << shown(u) << "\n" << o.out;
    }
}

TEST(CommandLine, VersionIsPrintedByEveryProgram) {
    tooltest::Scratch scratch;
    for (const char* program : {"gaugehost", "insstate", "insblock"}) {
        const tooltest::Outcome o = runProgram(programFile(program), {"--version"}, scratch.dir);
        EXPECT_EQ(o.status, 0) << program;
        // The whole output must be exactly the program's name, a space, the version and one
        // newline.
        EXPECT_EQ(o.out, std::string(program) + " " + GAUGE_VERSION + "\n");
    }
}

TEST(CommandLine, EveryWrongUseExitsTwoWithOneLineAndTheUsageHint) {
    tooltest::Scratch scratch;
    // Files that exist, so that what is wrong is the command line alone.
    const std::string dir = scratch.dir.string();
    const std::string scn = dir + "/s.scn", panel = dir + "/p.cfg", plan = dir + "/f.pln", state = dir + "/u.isd";
    for (const std::string& file : {scn, panel, plan}) std::ofstream(file) << "\n";
    // 4000 zero bytes, so that the last check can show that no wrong use wrote to the file.
    std::ofstream(state) << std::string(4000, '\0');
    const std::vector<Use> uses = {
        {"gaugehost", {}},
        {"gaugehost", {"frob"}},
        {"gaugehost", {"--frob"}},
        {"gaugehost", {"run"}},
        {"gaugehost", {"run", scn, "--frob", "1"}},
        {"gaugehost", {"run", scn, "--seed"}},
        {"gaugehost", {"run", scn, "--seed", "abc"}},
        {"gaugehost", {"run", scn, "--seed", "-1"}},
        {"gaugehost", {"run", scn, "--seed", "1", "--seed", "2"}},
        {"gaugehost", {"render", panel}},
        {"gaugehost", {"render", panel, "--out", dir, "--seconds", "-1"}},
        {"gaugehost", {"render", panel, panel, "--out", dir}},
        {"gaugehost", {"list"}},
        {"gaugehost", {"list", "ins", "quadrax"}},
        {"gaugehost", {"list", "ins", "--gauges", dir + "/none"}},
        {"gaugehost", {"fly"}},
        {"gaugehost", {"fly", plan, "--dme", "maybe"}},
        {"gaugehost", {"fly", plan, "--compare", "on", "--mix", "off"}},
        {"gaugehost", {"fly", plan, "--time-acceleration", "19"}},
        {"gaugehost", {"fly", plan, "--fps", "10"}},
        {"gaugehost", {"view"}},
        {"gaugehost", {"view", panel, scn, scn}},
        {"gaugehost", {"view", panel, "--fps", "0"}},
        {"gaugehost", {"view", panel, "--dme", "off"}},
        {"gaugehost", {"view", panel, scn, "--plan", plan}},
        {"gaugehost", {"view", panel, "--plan", plan, "--compare", "on"}},
        {"insstate", {}},
        {"insstate", {"frob", state}},
        {"insstate", {"show"}},
        {"insstate", {"show", state, state}},
        {"insstate", {"show", state, "--force"}},
        {"insstate", {"check", state, "--bogus"}},
        {"insstate", {"default", state, "--json"}},
        {"insstate", {"set", state}},
        {"insstate", {"set", state, "1", "dimmerLevel"}},
        {"insstate", {"set", state, "1", "dimmerLevel", "1", "2"}},
        {"insblock", {}},
        {"insblock", {"frob"}},
        {"insblock", {"--name"}},
        {"insblock", {"--name", "", "show"}},
        {"insblock", {"show", "--bogus"}},
        {"insblock", {"show", "extra"}},
        {"insblock", {"watch", "--interval", "5"}},
        {"insblock", {"watch", "--count", "x"}},
        {"insblock", {"watch", "--count", "0"}},
        {"insblock", {"steering"}},
        {"insblock", {"steering", "4"}},
        {"insblock", {"coupling", "0"}},
        {"insblock", {"coupling", "1", "2"}},
        {"insblock", {"battery-parallel", "1"}},
        {"insblock", {"serve", "--port", "-1"}},
        {"insblock", {"serve", "--port", "65536"}},
        {"insblock", {"serve", "--listen", ""}},
        {"insblock", {"serve", "--listen"}},
        {"insblock", {"serve", "extra"}},
    };
    // Every wrong use must exit 2 with nothing on stdout.
    for (const Use& u : uses) {
        const tooltest::Outcome o = runProgram(programFile(u.program), u.words, scratch.dir);
        EXPECT_EQ(o.status, 2) << shown(u) << "\n" << o.out << o.err;
        EXPECT_EQ(o.out, "") << shown(u);
        // One line: the program, what was wrong, where the usage is.
        EXPECT_EQ(o.err.rfind(std::string(u.program) + ": ", 0), 0u) << shown(u) << "\n" << o.err;
        // The only newline must be the last character. An empty stderr would also pass here,
        // because size() - 1 wraps to npos, but it fails the check above.
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << shown(u) << "\n" << o.err;
        // The line must end by pointing to the usage, closing with " --help)".
        EXPECT_NE(o.err.find(" --help)\n"), std::string::npos) << shown(u) << "\n" << o.err;
    }
    // The state file is unchanged, so none of the wrong uses touched it.
    EXPECT_EQ(tooltest::slurp(state), std::string(4000, '\0'));
}

}  // namespace
