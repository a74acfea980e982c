// Commands on the process alone: environment variables, the simulator's
// working folder and files installed into it.
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "host/scenario/commands.h"
#include "host/system/system.h"

namespace host::scenario {
namespace {

namespace fs = std::filesystem;

// `${OUT}` and `${GAUGES}` stand for the absolute output and gauges folders,
// so a value names the same file whatever the working directory is.
std::string expandFolders(const Runner& r, std::string value) {
    const std::pair<std::string, std::string> names[] = {{"${OUT}", r.outputDir.string()},
                                                         {"${GAUGES}", r.hostOptions.gaugesDir.string()}};
    for (const auto& [name, folder] : names)
        for (std::size_t at = value.find(name); at != std::string::npos; at = value.find(name, at + folder.size()))
            value.replace(at, name.size(), folder);
    return value;
}

void parseEnv(LineReader& in, Step& s) {
    s.name = in.word("variable name");
    if (s.name.find('=') != std::string::npos) in.fail("a variable name cannot hold '='");
    s.text = in.any("value");
    s.setsEnvironment = true;
}
void runEnv(Runner& r, const Step& s) {
    if (!system::setEnvironment(s.name, expandFolders(r, s.text)))
        throw HostError("cannot set the environment variable " + s.name);
}

void parseSimroot(LineReader& in, Step& s) { s.name = outputPath(in, "simulator folder"); }
void runSimroot(Runner& r, const Step& s) {
    fs::path dir = r.outputDir / s.name;
    r.simulatorFolder.reset();  // the folder current before the scenario, while this one is emptied
    fs::remove_all(dir);
    fs::create_directories(dir);
    r.simulatorFolder.emplace(dir);
}

// `install library NAME DIR` names a library as the modules load it, without
// the system's file extension.
void parseInstall(LineReader& in, Step& s) {
    s.alternative = in.accept("library");
    s.name = in.any(s.alternative ? "library name" : "file in the gauges folder");
    s.text = outputPath(in, "target folder");
}
void runInstall(Runner& r, const Step& s) {
    fs::path from = r.hostOptions.gaugesDir / (s.alternative ? system::libraryFileName(s.name) : s.name);
    fs::path dir = r.outputDir / s.text;
    if (!fs::is_regular_file(from)) throw HostError("no file " + from.string() + " to install");
    fs::create_directories(dir);
    system::copyFileReplacing(from, dir / from.filename());
}

const Command kCommands[] = {
    {"env", parseEnv, runEnv, Role::Process},
    {"simroot", parseSimroot, runSimroot, Role::Process},
    {"install", parseInstall, runInstall, Role::Process},
};

}  // namespace

extern const CommandGroup kProcessCommands = {"process", kCommands, {}};

}  // namespace host::scenario
