// Named points: `point GAUGE NAME X Y` names a point of a gauge once, so
// that `click CDU1 KEY_2` reads as what it does; `include FILE` reads the
// names a whole panel shares from a file of `point` lines.
#include <filesystem>
#include <fstream>
#include <system_error>

#include "host/scenario/commands.h"

namespace host::scenario {
namespace {

namespace fs = std::filesystem;

constexpr int kIncludeDepthLimit = 8;

// GAUGE is an instance name (CDU1) or a prefix with `*` (CDU*: every CDU).
void parsePoint(LineReader& in, Step&) {
    const std::string gauge = in.word("gauge (an instance name, or a prefix ending in *)");
    const std::string name = in.word("point name");
    if (!isPointName(name))
        in.fail("a point name starts with a letter or '_' and holds letters, digits, '_' and '-', got '" + name + "'");
    NamedPoint p;
    p.x = int(in.integer("x", -kCoordinateLimit, kCoordinateLimit));
    p.y = int(in.integer("y", -kCoordinateLimit, kCoordinateLimit));
    p.definedAt = in.at().substr(0, in.at().size() - 2);  // without the ": "
    auto [it, added] = in.script().points[gauge].emplace(name, p);
    if (!added) in.fail("point " + gauge + " " + name + " is already named at " + it->second.definedAt);
}

// The file is found from the folder of the file that includes it.
void parseInclude(LineReader& in, Step&) {
    Script& script = in.script();
    const std::string name = in.any("file of named points");
    const fs::path file = script.dir / name;
    if (script.includeDepth >= kIncludeDepthLimit)
        in.fail("includes nested more than " + std::to_string(kIncludeDepthLimit) + " deep (does '" + name + "' include itself?)");
    // Only a plain file: a device or a pipe could hold the check forever.
    std::error_code error;
    std::ifstream input;
    if (fs::is_regular_file(file, error)) input.open(file, std::ios::binary);
    if (!input.is_open()) in.fail("cannot read the included file " + file.string());
    const fs::path dir = script.dir;
    script.dir = file.parent_path();
    ++script.includeDepth;
    parseLines(input, file.string(), script, nullptr);
    --script.includeDepth;
    script.dir = dir;
}

const Command kCommands[] = {
    {"point", parsePoint, nullptr, Role::Definition},
    {"include", parseInclude, nullptr, Role::Definition},
};

}  // namespace

extern const CommandGroup kDefinitionCommands = {"definitions", kCommands, {}};

}  // namespace host::scenario
