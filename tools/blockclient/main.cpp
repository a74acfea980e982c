// insblock: watches the navigation units through their shared-memory block
// and sends them the three requests, from beside the simulator
// (docs/tools.md).
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "tools/blockclient/block_client.h"
#include "tools/commandline/command_line.h"

#if defined(INSBLOCK_SERVE)
#include "tools/blockclient/serve.h"
#endif

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

// Exit statuses, matching the footer text: 0 done, 1 no live module; 2 comes from the command-line
// parser and 3 from serve.
constexpr int kDone = 0;
constexpr int kNoModule = 1;
// Used only when the serve subcommand is compiled in, hence the attribute.
[[maybe_unused]] constexpr int kCannotServe = 3;

bool toTerminal() {
#if defined(_WIN32)
    // Windows output is never treated as a terminal, so the watch table is never redrawn in place
    // there.
    return false;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

// The block when a module has it open; else a message and false.
bool openLive(blockclient::Block& block, const std::string& name) {
    // open fails when the block does not exist or cannot be mapped; both cases end in the first
    // message.
    if (!block.open(name.c_str())) {
        std::fprintf(stderr,
                     "insblock: no module has the block open: there is no block \"%s\" (the simulator with the "
                     "navigation units is not running, or runs under another block name), or it belongs to another "
                     "user\n",
                     name.c_str());
        return false;
    }
    // A block that opens but has no owning module holds leftover values, which would mislead a
    // watcher, so it is refused as well.
    if (!block.moduleOpen()) {
        std::fprintf(stderr,
                     "insblock: no module has the block open: block \"%s\" is left from a run that has ended (its "
                     "values are not live)\n",
                     name.c_str());
        return false;
    }
    return true;
}

void print(const blockclient::BlockSnapshot& snapshot, bool json) {
    std::fputs((json ? blockclient::formatJson(snapshot) : blockclient::formatText(snapshot)).c_str(), stdout);
}

// Snapshots until `count` are shown (0: without end) or the module closes
// the block; JSON goes out as JSON Lines, one snapshot a line.
int watch(blockclient::Block& block, long intervalMs, long count, bool json) {
    // In-place redrawing is used only for the text table on a terminal; JSON output must stay one
    // record per line.
    const bool redraw = toTerminal() && !json;
    // count 0 means no limit, since the command line only accepts 1 or more for --count; e.g.
    // --count 3 shows snapshots 0, 1 and 2.
    for (long shown = 0; count == 0 || shown < count; ++shown) {
        // The sleep happens between snapshots only, so the first one is shown immediately; the
        // --interval range of 10 to 3600000 fits in uint32_t.
        if (shown != 0) platform::sleepMs(static_cast<uint32_t>(intervalMs));
        const blockclient::BlockSnapshot snapshot = block.snapshot();
        // The module's ownership is checked on each snapshot, so watch ends with status 1 as soon
        // as the module closes the block.
        if (!snapshot.moduleOpen) {
            std::fprintf(stderr, "insblock: no module has the block open any more: the module closed it\n");
            return kNoModule;
        }
        // On a terminal the table is redrawn in place.
        if (redraw) std::fputs("\x1b[H\x1b[J", stdout);
        else if (shown != 0 && !json) std::fputs("\n", stdout);
        print(snapshot, json);
        // Flushing after each snapshot makes it appear at once even when stdout is a pipe.
        std::fflush(stdout);
    }
    return kDone;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Watches the navigation units through their shared-memory block and sends them requests "
                 "(docs/tools.md).",
                 "insblock");
    commandline::configure(app);
    app.footer("The block is named \"_Orva120\" unless --name gives another (a host run's own).\n"
               "Exit status: 0 done, 1 no module has the block open, 2 bad command line, 3 serve cannot listen.");
    // The default block name comes from the shared layout header, so it matches the module's name
    // unless --name overrides it.
    std::string name = ins::kSharedBlockName;
    // A CLI11 check returns an empty string to accept a value and a message to reject it; only an
    // empty name is rejected.
    app.add_option("--name", name, "the block's name (default _Orva120)")->check([](const std::string& value) {
        return value.empty() ? std::string("needs a block name") : std::string();
    });
    // Exactly one subcommand is required, which is what lets the final steering/coupling path
    // assume coupling when steering was not chosen.
    app.require_subcommand(1);

    bool json = false;
    CLI::App* show = app.add_subcommand("show", "one snapshot of the three units");
    show->add_flag("--json", json, "one JSON object instead of the table");

    long intervalMs = 500, count = 0;
    CLI::App* watchCommand =
        app.add_subcommand("watch", "a snapshot every MS milliseconds, N times, until interrupted or until the "
                                    "module closes the block (exit 1 then)");
    watchCommand->add_option("--interval", intervalMs, "milliseconds between snapshots, 10..3600000 (default 500)")
        ->check(CLI::Range(10L, 3600000L));
    watchCommand->add_option("--count", count, "snapshots to show, 1..1000000000 (default: without end)")
        ->check(CLI::Range(1L, 1000000000L));
    watchCommand->add_flag("--json", json, "JSON Lines: one JSON object a snapshot, one a line");

    int unit = 0;
    CLI::App* steering = app.add_subcommand("steering", "toggles the unit's autopilot-heading output");
    steering->add_option("UNIT", unit, "the unit, 1 to 3")->required()->check(CLI::Range(1, 3));
    CLI::App* coupling = app.add_subcommand("coupling", "toggles the unit's autopilot coupling");
    coupling->add_option("UNIT", unit, "the unit, 1 to 3")->required()->check(CLI::Range(1, 3));
    CLI::App* battery = app.add_subcommand("battery-parallel", "toggles the battery-parallel link of units 1 and 3");

#if defined(INSBLOCK_SERVE)
    blockserve::Options serveOptions;
    CLI::App* serveCommand = app.add_subcommand(
        "serve", "a page for a browser: the three units, updated ten times a second, and their requests as buttons");
    serveCommand->add_option("--port", serveOptions.port, "the TCP port, 0..65535 (default 8120; 0: a free one)")
        ->check(CLI::Range(0, 65535));
    serveCommand
        ->add_option("--listen", serveOptions.address,
                     "the address to serve on (default 127.0.0.1); beyond this machine commands need the token "
                     "printed at start")
        ->check([](const std::string& value) { return value.empty() ? std::string("needs an address") : std::string(); });
#endif

    // When parsing produces a status (help, or a bad command line), main exits with it before
    // touching the block.
    if (auto status = commandline::parse(app, argc, argv)) return *status;

#if defined(INSBLOCK_SERVE)
    // The server shows a block without a module as stale and waits for one.
    if (serveCommand->parsed()) {
        // serve receives only the block name and opens the block itself, so it runs without the
        // openLive check below.
        serveOptions.blockName = name;
        return blockserve::serve(serveOptions) ? kDone : kCannotServe;
    }
#endif

    blockclient::Block block;
    // Every remaining subcommand needs a live block, so this one check covers show, watch and the
    // three requests.
    if (!openLive(block, name)) return kNoModule;
    if (show->parsed()) {
        print(block.snapshot(), json);
        return kDone;
    }
    if (watchCommand->parsed()) return watch(block, intervalMs, count, json);
    if (battery->parsed()) {
        // The unit argument is ignored for the battery request; 0 is passed only to fill the
        // parameter.
        block.send(blockclient::Request::BatteryParallelToggle, 0);
        std::puts("battery-parallel toggle requested; the first unit that computes takes it");
        return kDone;
    }
    const bool steer = steering->parsed();
    // The unit has already been limited to 1..3 and the block is open, so send does not return
    // false here and its result is not checked.
    block.send(steer ? blockclient::Request::SteeringToggle : blockclient::Request::CouplingToggle, unit);
    std::printf("%s toggle requested for unit %d; the unit takes it at its next computing step\n",
                steer ? "steering" : "coupling", unit);
    return kDone;
}
