// Scenario files: any bytes are checked into steps or refused with a message
// naming the line. Nothing runs: the check alone must hold every input.
// Includes are looked for in a folder that does not exist.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_messages.h"
#include "host/scenario/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    host::scenario::Script script;
    script.dir = "/nonexistent/scenario-fuzz";
    std::vector<host::scenario::Step> steps;
    try {
        host::scenario::parseLines(input, "fuzz.scn", script, &steps);
    } catch (const host::scenario::ScenarioSyntaxError& e) {
        fuzz::requirePrintableMessage(e.what());
    }
    return 0;
}
