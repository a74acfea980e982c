// Scenario files: a line-based language that drives a Host (docs/scenario.md).
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace host {

class Host;

struct ScenarioOptions {
    std::filesystem::path gaugesDir;  // where the modules are
    std::filesystem::path outputDir;  // where pictures and other outputs go
    std::optional<uint32_t> randomSeed;
    std::string blockName;  // the modules' shared-memory block; empty for their own
    // Where `fly` reports how far a long flight has got; null for nowhere.
    std::ostream* progress = nullptr;
    // For the live window. A panel loaded as soon as each host is started,
    // unless the scenario has a `panel` line of its own (then that line
    // loads its panel, and nothing is loaded before it); and who is told of
    // every host the scenario starts (before its first use) and, while the
    // panel is still loaded, that the steps are done.
    std::optional<std::filesystem::path> startPanel;
    std::function<void(Host&)> hostStarted;
    std::function<void(Host&)> stepsDone;
};

// Runs the file; prints progress and every failed expectation (with the
// scenario's file and line, the expected and the actual value) to `out`.
// Returns the process exit code: 0 when every expectation held, 1 when one
// failed, 2 for malformed input or a host error.
int runScenario(const std::filesystem::path& file, const ScenarioOptions& options, std::ostream& out);

}  // namespace host
