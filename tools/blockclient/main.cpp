// insblock: watches the navigation units through their shared-memory block
// and sends them the three requests, from beside the simulator.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "tools/blockclient/block_client.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

const char* const kUsage =
    "usage: insblock [--name NAME] COMMAND\n"
    "  show [--json]                  one snapshot of the three units\n"
    "  watch [--interval MS] [--count N]\n"
    "                                 a snapshot every MS milliseconds (default 500),\n"
    "                                 N times or until interrupted\n"
    "  steering UNIT                  toggles the unit's autopilot-heading output\n"
    "  coupling UNIT                  toggles the unit's autopilot coupling\n"
    "  battery-parallel               toggles the battery-parallel link of units 1 and 3\n"
    "The block is named \"_Orva120\" unless --name gives another (a host run's own).\n"
    "Exit status: 0 done, 1 no block, 2 bad command line.\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "insblock: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// A whole number in [low, high], or false.
bool parseNumber(const char* text, long low, long high, long* out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (text[0] == '\0' || end == nullptr || *end != '\0' || value < low || value > high) return false;
    *out = value;
    return true;
}

bool toTerminal() {
#if defined(_WIN32)
    return false;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

int watch(blockclient::Block& block, long intervalMs, long count) {
    const bool terminal = toTerminal();
    for (long shown = 0; count == 0 || shown < count; ++shown) {
        if (shown != 0) platform::sleepMs(static_cast<uint32_t>(intervalMs));
        // On a terminal the table is redrawn in place.
        if (terminal) std::fputs("\x1b[H\x1b[J", stdout);
        else if (shown != 0) std::fputs("\n", stdout);
        std::fputs(blockclient::formatText(block.snapshot()).c_str(), stdout);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int at = 1;
    std::string name = ins::kSharedBlockName;
    if (at < argc && std::strcmp(argv[at], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (at < argc && std::strcmp(argv[at], "--name") == 0) {
        if (at + 1 >= argc || argv[at + 1][0] == '\0') return usageError("--name needs a block name");
        name = argv[at + 1];
        at += 2;
    }
    if (at >= argc) return usageError("no command given");
    const std::string command = argv[at++];

    // Everything after the command, checked before the block is touched.
    bool json = false;
    long intervalMs = 500, count = 0, unit = 0;
    blockclient::Request request = blockclient::Request::SteeringToggle;
    if (command == "show") {
        for (; at < argc; ++at) {
            if (std::strcmp(argv[at], "--json") != 0) return usageError(std::string("show: unknown option ") + argv[at]);
            json = true;
        }
    } else if (command == "watch") {
        for (; at < argc; at += 2) {
            const bool interval = std::strcmp(argv[at], "--interval") == 0;
            if (!interval && std::strcmp(argv[at], "--count") != 0)
                return usageError(std::string("watch: unknown option ") + argv[at]);
            if (at + 1 >= argc) return usageError(std::string(argv[at]) + " needs a value");
            if (!parseNumber(argv[at + 1], interval ? 10 : 1, interval ? 3600000 : 1000000000,
                             interval ? &intervalMs : &count))
                return usageError(std::string(argv[at]) + ": not a number in range: " + argv[at + 1]);
        }
    } else if (command == "steering" || command == "coupling") {
        request = command == "steering" ? blockclient::Request::SteeringToggle : blockclient::Request::CouplingToggle;
        if (at + 1 != argc || !parseNumber(argv[at], 1, 3, &unit))
            return usageError(command + " needs one unit number, 1 to 3");
    } else if (command == "battery-parallel") {
        request = blockclient::Request::BatteryParallelToggle;
        if (at != argc) return usageError("battery-parallel takes no arguments");
    } else {
        return usageError("unknown command '" + command + "'");
    }

    blockclient::Block block;
    if (!block.open(name.c_str())) {
        std::fprintf(stderr,
                     "insblock: no shared-memory block \"%s\": the simulator with the navigation units is not "
                     "running (or runs under another block name), or the block belongs to another user\n",
                     name.c_str());
        return 1;
    }
    if (command == "show") {
        const blockclient::BlockSnapshot snapshot = block.snapshot();
        std::fputs((json ? blockclient::formatJson(snapshot) : blockclient::formatText(snapshot)).c_str(), stdout);
        return 0;
    }
    if (command == "watch") return watch(block, intervalMs, count);
    block.send(request, static_cast<int32_t>(unit));
    if (request == blockclient::Request::BatteryParallelToggle)
        std::puts("battery-parallel toggle requested; the first unit that computes takes it");
    else
        std::printf("%s toggle requested for unit %ld; the unit takes it at its next computing step\n",
                    command.c_str(), unit);
    return 0;
}
