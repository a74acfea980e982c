// The fault the host can raise inside its variable-lookup service, for a
// module's guard to catch: it strikes the armed token only, once, and the
// scenario command that arms it reports bad lines like every other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/scenario.h"
#include "panel/panel.h"
#include "platform/fault_guard.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint32_t> reportedFaults;

platform::FaultDecision recordFault(uint32_t code, const char*) {
    reportedFaults.push_back(code);
    return platform::FaultDecision::Abandon;
}

struct Lookup {
    bool ranToTheEnd;
    double value;
};

// A lookup through the service the modules call, inside a guard, as a
// module's callback would make it.
Lookup guardedLookup(host::Host& h, int32_t token) {
    static VariableRecord record;
    record = {token, 0, -1.0};
    const bool ended = platform::runGuarded("lookup", recordFault, [&h] { h.serviceLookupVariable(&record); });
    return {ended, record.value};
}

class LookupFault : public ::testing::Test {
protected:
    void SetUp() override {
        reportedFaults.clear();
        host::HostOptions options;
        options.framesPerSecond = 2.0;
        host_ = std::make_unique<host::Host>(options);
        host_->runFor(3.0);
    }
    std::unique_ptr<host::Host> host_;
};

TEST_F(LookupFault, StrikesTheArmedTokenOnceAndOnlyIt) {
    host::Host& h = *host_;
    h.armLookupFault(604);
    Lookup other = guardedLookup(h, 11);  // the engine count
    EXPECT_TRUE(other.ranToTheEnd);
    EXPECT_EQ(other.value, h.aircraft().tokenValue(11, h.simSeconds()));
    EXPECT_EQ(h.armedLookupFault(), 604);
    EXPECT_TRUE(reportedFaults.empty());

    Lookup struck = guardedLookup(h, 604);
    EXPECT_FALSE(struck.ranToTheEnd);
    EXPECT_EQ(struck.value, -1.0);  // the fault comes before the value
    EXPECT_EQ(reportedFaults, std::vector<uint32_t>{platform::FAULT_ACCESS_VIOLATION});
    EXPECT_FALSE(h.armedLookupFault().has_value());

    Lookup after = guardedLookup(h, 604);
    EXPECT_TRUE(after.ranToTheEnd);
    EXPECT_EQ(after.value, 3.0);
    EXPECT_EQ(reportedFaults.size(), 1u);
}

TEST_F(LookupFault, DisarmedOrRearmedItFollowsTheLastCommand) {
    host::Host& h = *host_;
    h.armLookupFault(604);
    h.disarmLookupFault();
    EXPECT_TRUE(guardedLookup(h, 604).ranToTheEnd);
    // Arming again moves it to the new token.
    h.armLookupFault(604);
    h.armLookupFault(11);
    EXPECT_TRUE(guardedLookup(h, 604).ranToTheEnd);
    EXPECT_FALSE(guardedLookup(h, 11).ranToTheEnd);
    EXPECT_EQ(reportedFaults.size(), 1u);
}

TEST(FaultCommand, BadLinesNameTheLineAndWhatIsWrong) {
    const fs::path dir = fs::temp_directory_path() / ("lookup_fault_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"fault\n", "expected 'variable TOKEN' or 'off'"},
        {"fault on\n", "expected 'variable TOKEN' or 'off', got 'on'"},
        {"fault variable\n", "missing token number"},
        {"fault variable -1\n", "token number -1 is out of range"},
        {"fault variable 604 once\n", "unexpected 'once'"},
        {"fault off 604\n", "unexpected '604'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const fs::path file = dir / "f.scn";
        std::ofstream(file) << c.line;
        std::ostringstream out;
        host::ScenarioOptions options;
        options.gaugesDir = dir;
        options.outputDir = dir / "out";
        EXPECT_EQ(host::runScenario(file, options, out), 2);
        EXPECT_NE(out.str().find(file.string() + ":1: " + c.message), std::string::npos) << out.str();
    }
    fs::remove_all(dir);
}

}  // namespace
