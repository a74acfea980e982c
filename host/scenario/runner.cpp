// The scenario runner. A file is read and checked as a whole first, so a
// typing mistake on the last line never leaves a half-run panel behind; then
// its steps run in order against one Host that is created when the first
// step needs it (so `gauges`, `seed` and `fps` can still shape it).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "host/printable.h"
#include "host/scenario.h"
#include "host/scenario/commands.h"
#include "host/system/system.h"

namespace host {

namespace scenario {

void parseLines(std::istream& input, const std::string& fileName, Script& script, std::vector<Step>* steps) {
    int lineNo = 0;
    int firstHostUse = 0;
    for (std::string line; std::getline(input, line);) {
        ++lineNo;
        std::string at = where(fileName, lineNo);
        LineReader in(tokenize(line, at), at, script);
        if (in.atEnd()) continue;
        std::string verb = in.word("command");
        const Command* c = findCommand(verb);
        if (!c) in.fail("unknown command '" + verb + "'");
        if (!steps && c->role != Role::Definition)
            in.fail("'" + verb + "' cannot stand in an included file, which only names points (point, include)");
        if (c->role == Role::ShapesHost && firstHostUse)
            in.fail("'" + verb + "' must come before line " + std::to_string(firstHostUse) +
                    ", the first command that uses the host");
        if (c->role == Role::UsesHost && !firstHostUse) firstHostUse = lineNo;
        Step s;
        s.line = lineNo;
        s.action = c->action;
        c->parse(in, s);
        in.end();
        if (c->role != Role::Definition) steps->push_back(std::move(s));
    }
}

}  // namespace scenario

namespace {

namespace fs = std::filesystem;
using namespace scenario;

// Checks the whole file; throws ScenarioSyntaxError at the first fault.
std::vector<Step> parseScenario(std::istream& input, const std::string& fileName, const fs::path& dir) {
    std::vector<Step> steps;
    Script script;
    script.dir = dir;
    parseLines(input, fileName, script, &steps);
    return steps;
}

// Puts back the environment a scenario changed, so the next scenario of the
// same run starts as this one did (its simulator folder puts back the
// current folder).
struct ProcessState {
    std::map<std::string, std::optional<std::string>> env;

    void remember(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            if (!s.setsEnvironment || env.count(s.name)) continue;
            const char* v = std::getenv(s.name.c_str());
            env[s.name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
    }
    void restore() const {
        for (const auto& [name, value] : env) {
            if (value)
                system::setEnvironment(name, *value);
            else
                system::unsetEnvironment(name);
        }
    }
};

// Runs the steps; returns 2 after a host error, else 1 or 0.
int runSteps(Runner& r, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        try {
            s.action(r, s);
        } catch (const std::exception& e) {
            r.out << printable(where(r.fileName, s.line) + e.what()) << "\n";
            return 2;
        }
    }
    return r.failures ? 1 : 0;
}

// Unloads the panel at the end so the modules see their disconnect and
// pre-kill, then destroys the host (which unloads the modules).
int finish(Runner& r, int code) {
    try {
        if (r.stepsDone && r.host && r.host->panelLoaded()) r.stepsDone(*r.host);
        if (r.host && r.host->panelLoaded()) r.host->unloadPanel();
        r.host.reset();
    } catch (const std::exception& e) {
        r.out << printable(r.fileName + ": at the end: " + e.what()) << "\n";
        code = 2;
    }
    return code;
}

}  // namespace

int runScenario(const std::filesystem::path& file, const ScenarioOptions& options, std::ostream& out) {
    const std::string fileName = file.string();
    std::ifstream input(file, std::ios::binary);
    if (!input) {
        out << printable(fileName) << ": cannot read the scenario file\n";
        return 2;
    }
    std::vector<Step> steps;
    try {
        steps = parseScenario(input, fileName, fs::absolute(file).parent_path());
    } catch (const ScenarioSyntaxError& e) {
        out << e.what() << "\n";
        return 2;
    }

    Runner r{fileName, fs::absolute(file).parent_path(), fs::absolute(options.outputDir), out, {}, nullptr};
    r.hostOptions.gaugesDir = fs::absolute(options.gaugesDir);
    r.hostOptions.randomSeed = options.randomSeed;
    r.hostOptions.blockName = options.blockName;
    r.progress = options.progress;
    // A module run sees one panel load: its Config gauge opens the shared
    // block at its first start and closes it for good at its disconnect, so
    // the start panel unloaded for the scenario's own would leave the run
    // without its block. A scenario with a panel of its own starts without.
    const bool ownPanel = std::any_of(steps.begin(), steps.end(), [](const Step& s) { return loadsPanel(s); });
    if (options.startPanel && !ownPanel) r.startPanel = fs::absolute(*options.startPanel);
    r.hostStarted = options.hostStarted;
    r.stepsDone = options.stepsDone;

    ProcessState saved;
    saved.remember(steps);
    int code = 2;
    try {
        fs::create_directories(r.outputDir);
        code = runSteps(r, steps);
    } catch (const std::exception& e) {
        out << printable(fileName + ": " + e.what()) << "\n";
    }
    code = finish(r, code);
    r.simulatorFolder.reset();
    saved.restore();

    if (code != 2) {
        if (r.failures)
            out << printable(fileName) << ": " << r.failures << " of " << r.expectations << " expectations failed\n";
        else
            out << printable(fileName) << ": all " << r.expectations << " expectations held\n";
    }
    return code;
}

}  // namespace host
