// A checked scenario line (a step), what the runner holds while the steps
// run, and the helpers the commands share for reading their words and for
// judging an expectation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/simulator_folder.h"
#include "host/scenario/lexer.h"
#include "host/scenario/watch.h"
#include "platform/shared_memory.h"

namespace host::scenario {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

const char* opText(Op op);

struct Comparison {
    Op op = Op::Eq;
    std::optional<double> tolerance;
};

// An element of a gauge: by its position in the gauge (given as X Y or as a
// named point), or by drawing order.
struct ElementAddress {
    int order = 0;  // > 0: the order-th element drawn
    int x = 0, y = 0;
    std::string name;  // the point's name when it was given by name
};

struct KeyExpectation {
    int32_t event = 0;
    int32_t value = 0;
};

struct Runner;
struct Step;
using StepAction = void (*)(Runner&, const Step&);

// One checked line. Each command uses the fields it needs.
struct Step {
    int line = 0;
    StepAction action = nullptr;
    std::string gauge;  // gauge instance name
    std::string name;  // quantity, environment variable, path, keyword
    std::string text;  // second path, value, expected text
    ElementAddress element;
    int x = 0, y = 0;
    uint32_t flags = 0;
    int64_t integer = 0;
    double number = 0.0;
    std::vector<double> numbers;
    std::vector<std::string> texts;
    std::vector<KeyExpectation> keys;
    std::function<void(Host&)> command;  // flight commands: what the line does to the host
    StepAction awaited = nullptr;  // `until`: the expectation it waits for
    double limit = 0.0;  // `until`: the longest wait, seconds
    Comparison comparison;
    bool alternative = false;  // `picture window`, `file ... absent`, `keys empty`
    bool setsEnvironment = false;  // `env NAME`: the runner puts the variable back afterwards
};

// An expectation looked at without being counted (`until` asks it after
// every frame): whether it held, and what it would have said.
struct Probe {
    bool held = false;
    std::string expected, actual;
};

// What the runner holds while the steps run.
// The shared-memory block as a program beside the simulator has it open,
// with the unit locks the scenario holds; letting go of it releases them.
struct BlockWatch {
    platform::SharedMemory memory;
    bool locked[3] = {};
    BlockWatch() = default;
    BlockWatch(const BlockWatch&) = delete;
    BlockWatch& operator=(const BlockWatch&) = delete;
    ~BlockWatch();
};

// What the last program run by `exec` left.
struct ExecResult {
    bool ran = false;
    int status = 0;
    std::string output;  // its standard output and error
};

struct Runner {
    std::string fileName;  // as given, for messages
    std::filesystem::path baseDir;  // the scenario's folder, for its panel and gauges paths
    std::filesystem::path outputDir;
    std::ostream& out;
    HostOptions hostOptions;
    std::unique_ptr<Host> host;
    int expectations = 0;
    int failures = 0;
    std::ostream* progress = nullptr;
    std::unique_ptr<BlockWatch> block{};  // `block` and `expect block`
    ExecResult lastExec{};  // `exec` and `expect exec`
    RouteWatch watch{};  // `watch` and the expectations on the aircraft's path
    Probe* probe = nullptr;  // set while `until` looks: judge() reports there instead
    // The live window's (ScenarioOptions): the panel loaded at each host's
    // start (none when the scenario loads its own), and the two hooks.
    std::optional<std::filesystem::path> startPanel{};
    std::function<void(Host&)> hostStarted{};
    std::function<void(Host&)> stepsDone{};
    // `simroot`: the simulator's folder, current until the scenario ends.
    std::optional<SimulatorFolder> simulatorFolder{};
};

// The host, created at its first use; a gauge or window of the loaded
// panel, or a HostError naming the missing one.
Host& theHost(Runner& r);
GaugeInstance& theGauge(Runner& r, const std::string& name);
// One frame of the host; the watch takes in where the aircraft went. Every
// command that lets time pass goes through here.
void advanceFrame(Runner& r);
Window& theWindow(Runner& r, int64_t ident);

// A named point of a gauge (`point GAUGE NAME X Y`), with where it was named.
struct NamedPoint {
    int x = 0, y = 0;
    std::string definedAt;  // "FILE:LINE"
};

// What the checking of a scenario shares between its lines and the files it
// includes.
struct Script {
    std::filesystem::path dir;  // folder of the file being read: includes are found from it
    int includeDepth = 0;
    // By gauge instance name, or by a prefix ending in `*` that names every
    // instance starting with it (`CDU*`), then by point name.
    std::map<std::string, std::map<std::string, NamedPoint>> points;
    // Names given by `watch`: true for a leg, false for a point.
    std::map<std::string, bool> watches;
};

// The point named for the gauge instance itself, else for the longest
// prefix pattern that matches it; null when none has the name.
const NamedPoint* findPoint(const Script& script, const std::string& gauge, const std::string& name);

// --- judging expectations

// Records the outcome of one expectation.
void judge(Runner& r, const Step& s, bool held, const std::string& expected, const std::string& actual);
bool compareNumbers(double actual, const Comparison& c, double expected);
std::string describe(const Comparison& c, const std::string& expected);
// Compares `actual` with the step's number and comparison.
void expectNumber(Runner& r, const Step& s, const std::string& what, double actual);

// --- reading words shared by several commands

constexpr int64_t kCoordinateLimit = 100000;  // gauge pixels, far beyond any gauge

// A path that stays inside the output folder: relative, without `..`.
std::string outputPath(LineReader& in, const char* what);
// A comparison; `ordered` allows < > <= >= besides == and !=.
Comparison readOperator(LineReader& in, bool ordered);
// An optional `within TOLERANCE` after == or !=.
void readTolerance(LineReader& in, Comparison& c);
// An element of the gauge instance `gauge`: AT X Y, #N, or a point named for
// the gauge (its place, the element's top-left corner).
ElementAddress readElement(LineReader& in, const std::string& gauge);
// A point name: a letter or `_` first, then letters, digits, `_` and `-`.
bool isPointName(const std::string& w);
// When the next word is a point's name: reads it into *name and returns
// the point named for `gauge`, failing the line when there is none; else
// null, reading nothing.
const NamedPoint* readNamedPoint(LineReader& in, const std::string& gauge, const char* what, std::string* name);
// A point of the gauge s.gauge, X Y or a named point, into s.x and s.y.
void readPoint(LineReader& in, Step& s);
double optionalNumber(LineReader& in, const char* what, double fallback);
// One of two words; true for the first.
bool eitherWord(LineReader& in, const char* first, const char* second);

}  // namespace host::scenario
