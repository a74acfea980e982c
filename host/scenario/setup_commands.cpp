// Commands that shape the host, load and unload the panel, open its
// windows, let time pass and take pictures.
#include <cstdint>
#include <filesystem>
#include <ostream>

#include "host/render.h"
#include "host/scenario/commands.h"

namespace host::scenario {
namespace {

namespace fs = std::filesystem;

// The folder name is joined to the scenario's folder; with std::filesystem an absolute name
// replaces that folder.
void parseGauges(LineReader& in, Step& s) { s.name = in.any("gauges folder"); }
// Takes effect only for a host not yet created. Its ShapesHost role keeps it before the first
// command that uses the host.
void runGauges(Runner& r, const Step& s) { r.hostOptions.gaugesDir = r.baseDir / s.name; }

// The range is exactly that of uint32_t, so the cast in runSeed keeps the value.
void parseSeed(LineReader& in, Step& s) { s.integer = in.integer("seed", 0, 0xFFFFFFFFll); }
void runSeed(Runner& r, const Step& s) { r.hostOptions.randomSeed = uint32_t(s.integer); }

// Refuses zero, negative and implausibly high rates before any host is created with them.
void parseFps(LineReader& in, Step& s) {
    s.number = in.number("frames per second");
    if (s.number <= 0 || s.number > 1000) in.fail("frames per second must be above 0 and at most 1000");
}
void runFps(Runner& r, const Step& s) { r.hostOptions.framesPerSecond = s.number; }

void parsePanel(LineReader& in, Step& s) { s.name = in.any("panel file"); }
// The panel path is taken relative to the scenario's folder. Loading a second panel needs an
// `unload` first.
void runPanel(Runner& r, const Step& s) {
    Host& host = theHost(r);
    if (host.panelLoaded()) throw HostError("a panel is already loaded; unload it first");
    host.loadPanel(r.baseDir / s.name);
}

void parseNothing(LineReader&, Step&) {}
void runUnload(Runner& r, const Step&) {
    Host& host = theHost(r);
    if (!host.panelLoaded()) throw HostError("no panel is loaded");
    host.unloadPanel();
}

// Ends the host as the end of a scenario does (panel unloaded, modules
// unloaded); the next command that uses the host starts a new one, which
// loads the modules afresh.
void runRestart(Runner& r, const Step&) {
    // Unloads the panel before destroying the host, as finish does, so the modules see their
    // disconnect first.
    if (r.host && r.host->panelLoaded()) r.host->unloadPanel();
    r.host.reset();
    // The block watched so far was the ended run's; `block` and `expect
    // block` open the new run's when they are next used (letting go of any
    // lock the scenario held in the old one).
    r.block.reset();
}

// Any int32 is accepted as an ident; whether a window with that ident exists is left to the host.
void parseWindow(LineReader& in, Step& s) { s.integer = in.integer("window ident", INT32_MIN, INT32_MAX); }
void runOpen(Runner& r, const Step& s) { theHost(r).openWindow(int(s.integer)); }
void runClose(Runner& r, const Step& s) { theHost(r).closeWindow(int(s.integer)); }
void runToggle(Runner& r, const Step& s) { theHost(r).toggleWindow(int(s.integer)); }

// `fault variable TOKEN` or `fault off`.
void parseFault(LineReader& in, Step& s) {
    if (in.accept("off")) {
        s.alternative = true;
        return;
    }
    // Anything other than `off` or `variable` is refused, and the message shows the word found, if
    // there is one.
    if (!in.accept("variable"))
        in.fail("expected 'variable TOKEN' or 'off'" + (in.atEnd() ? std::string() : ", got '" + in.peek().text + "'"));
    s.integer = in.integer("token number", 0, INT32_MAX);
}
void runFault(Runner& r, const Step& s) {
    if (s.alternative)
        theHost(r).disarmLookupFault();
    else
        theHost(r).armLookupFault(int32_t(s.integer));
}

void parseRun(LineReader& in, Step& s) {
    s.number = in.number("seconds");
    // Zero is allowed and runs no frames; the upper bound keeps the frame count within range.
    if (s.number < 0 || s.number > 1e7) in.fail("seconds must be between 0 and 10000000");
}
void runSeconds(Runner& r, const Step& s) {
    // The host turns the seconds into a whole number of frames at its frame rate, and each frame
    // is advanced in turn.
    const int64_t frames = theHost(r).framesFor(s.number);
    for (int64_t i = 0; i < frames; ++i) advanceFrame(r);
}

// A count of zero runs no frames.
void parseFrames(LineReader& in, Step& s) { s.integer = in.integer("frame count", 0, 100000000); }
void runFrames(Runner& r, const Step& s) {
    for (int64_t i = 0; i < s.integer; ++i) advanceFrame(r);
}

void parsePicture(LineReader& in, Step& s) {
    if (in.accept("window")) {
        s.alternative = true;
        s.integer = in.integer("window ident", INT32_MIN, INT32_MAX);
    } else {
        s.gauge = in.word("gauge or 'window'");
    }
    s.name = outputPath(in, "picture file");
}
void runPicture(Runner& r, const Step& s) {
    fs::path file = r.outputDir / s.name;
    // Without a renderer the step prints a note and returns, counting as neither a failure nor an
    // error, and no file is written.
    if (!rendererPresent()) {
        r.out << "picture " << s.name << " skipped: this gaugehost has no renderer\n";
        return;
    }
    fs::create_directories(file.parent_path());
    if (s.alternative) {
        Window& window = theWindow(r, s.integer);
        // A window must be open to be pictured; a closed one is a host error.
        if (!window.open) throw HostError("window " + std::to_string(s.integer) + " is not open");
        renderWindowPng(theHost(r), window, file);
    } else {
        renderGaugePng(theHost(r), theGauge(r, s.gauge), file);
    }
    // Prints the path of the written picture.
    r.out << file.string() << "\n";
}

const Command kCommands[] = {
    {"gauges", parseGauges, runGauges, Role::ShapesHost},
    {"seed", parseSeed, runSeed, Role::ShapesHost},
    {"fps", parseFps, runFps, Role::ShapesHost},
    {"panel", parsePanel, runPanel, Role::UsesHost},
    {"open", parseWindow, runOpen, Role::UsesHost},
    {"close", parseWindow, runClose, Role::UsesHost},
    {"toggle", parseWindow, runToggle, Role::UsesHost},
    {"unload", parseNothing, runUnload, Role::UsesHost},
    {"restart", parseNothing, runRestart, Role::UsesHost},
    {"fault", parseFault, runFault, Role::UsesHost},
    {"run", parseRun, runSeconds, Role::UsesHost},
    {"frames", parseFrames, runFrames, Role::UsesHost},
    {"picture", parsePicture, runPicture, Role::UsesHost},
};

}  // namespace

extern const CommandGroup kSetupCommands = {"setup", kCommands, {}};

// Recognises a panel step by its action pointer. runScenario uses this to skip the start panel
// when a scenario loads its own.
bool loadsPanel(const Step& step) { return step.action == runPanel; }

}  // namespace host::scenario
