// What programs beside the simulator do, for scenarios: the shared-memory
// block read and written field by field at its offsets and its locks taken
// and held, as another process would (never through a module's code), and
// other programs run to their end between two frames.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/scenario/commands.h"
#include "host/system/system.h"
#include "platform/clock.h"

namespace host::scenario {
namespace {

namespace fs = std::filesystem;

// The block's wire format, as far as a watcher needs it.
constexpr uint32_t kBlockSize = 12408;
// Units 1 to 3 each own an area of this size, laid end to end from offset 0. Three areas fill the
// block exactly: 3 * 4136 = 12408. kLockOffset is the lock word's place inside each area.
constexpr uint32_t kAreaSize = 4136;
constexpr uint32_t kLockOffset = 0x810;
// How long `block lock` tries before it gives up, as a program would that
// finds the lock taken for good.
constexpr int64_t kLockPatienceMicroseconds = 1000000;
// How long a program run by `exec` may take.
constexpr int kExecSeconds = 60;

// Each value is the field's width in bytes, so readField uses it directly for its bounds and
// alignment checks. s.y holds one of these.
enum FieldType : int64_t { kByte = 1, kInt32 = 4, kDouble = 8 };

const char* typeName(int64_t type) { return type == kByte ? "byte" : type == kInt32 ? "int32" : "double"; }

// Packs a field into the step: s.integer is the unit (1..3), s.x the offset within that unit's
// area, and s.y the width. Both `block write` and `expect block` use it.
void readField(LineReader& in, Step& s) {
    s.integer = in.integer("unit", 1, 3);
    s.x = int(in.integer("offset in the unit's area", 0, kAreaSize - 1));
    const std::string type = in.word("field type");
    if (type == "byte") s.y = kByte;
    else if (type == "int32") s.y = kInt32;
    else if (type == "double") s.y = kDouble;
    else in.fail("field type must be byte, int32 or double, got '" + type + "'");
    // Example: a double at offset 4132 ends at 4140 and is rejected, while an int32 there ends
    // exactly at 4136 and passes.
    if (uint32_t(s.x) + uint32_t(s.y) > kAreaSize) in.fail("the field runs past the end of the unit's area");
    // Alignment is checked against the area's start. Since 4136 = 8 * 517, that offset keeps the
    // same alignment in the whole block. Example: an int32 at offset 6 is rejected; a byte may sit
    // at any offset.
    if (s.y != kByte && s.x % s.y != 0) in.fail(std::string(typeName(s.y)) + " fields are aligned in the block");
}

// Opens the block lazily on first use, under the host's block name. It opens an existing block
// only and never creates one. If the open fails, the view stays null, so the next call tries
// again. The BlockWatch lives in r.block, so the mapping and the held-lock flags persist across
// steps.
BlockWatch& watch(Runner& r) {
    if (!r.block) r.block = std::make_unique<BlockWatch>();
    BlockWatch& b = *r.block;
    if (b.memory.view == nullptr) {
        const std::string name = theHost(r).blockName();
        if (!platform::openSharedMemory(name.c_str(), kBlockSize, platform::SharedMemoryOpen::OpenExisting, &b.memory))
            throw HostError("no shared-memory block \"" + name + "\" to open");
    }
    return b;
}

uint8_t* fieldAddress(Runner& r, const Step& s) {
    // Example: unit 2, offset 0x10 gives 4136 + 16 = 4152 bytes into the block.
    return static_cast<uint8_t*>(watch(r).memory.view) + kAreaSize * (s.integer - 1) + s.x;
}

volatile int32_t* lockWord(Runner& r, int64_t unit) {
    return reinterpret_cast<volatile int32_t*>(static_cast<uint8_t*>(watch(r).memory.view) + kAreaSize * (unit - 1) +
                                               kLockOffset);
}

// All three types come back as double; a byte or an int32 converts exactly.
double readValue(Runner& r, const Step& s) {
    const volatile uint8_t* at = fieldAddress(r, s);
    if (s.y == kByte) return *at;
    if (s.y == kInt32) return *reinterpret_cast<const volatile int32_t*>(at);
    return *reinterpret_cast<const volatile double*>(at);
}

// --- block write UNIT OFFSET TYPE VALUE | block lock UNIT | block unlock UNIT

void parseBlock(LineReader& in, Step& s) {
    s.name = in.word("block action (write, lock or unlock)");
    if (s.name == "write") {
        readField(in, s);
        s.number = in.number("value");
        // A byte must be a whole number from 0 to 255, so 2.5 or 256 is refused here. The
        // conversion in runBlock therefore never truncates or wraps.
        if (s.y == kByte && (s.number < 0 || s.number > 255 || s.number != std::floor(s.number)))
            in.fail("a byte is a whole number 0..255");
        if (s.y == kInt32 && (s.number < INT32_MIN || s.number > INT32_MAX || s.number != std::floor(s.number)))
            in.fail("an int32 is a whole number in its range");
    } else if (s.name == "lock" || s.name == "unlock") {
        s.integer = in.integer("unit", 1, 3);
    } else {
        in.fail("block action must be write, lock or unlock, got '" + s.name + "'");
    }
}

// Writes do not take the lock themselves; `block lock` before and `block unlock` after hold it
// around them.
void runBlock(Runner& r, const Step& s) {
    if (s.name == "write") {
        volatile uint8_t* at = fieldAddress(r, s);
        if (s.y == kByte) *at = uint8_t(s.number);
        else if (s.y == kInt32) *reinterpret_cast<volatile int32_t*>(at) = int32_t(s.number);
        else *reinterpret_cast<volatile double*>(at) = s.number;
        return;
    }
    BlockWatch& b = watch(r);
    // Records per unit whether the scenario took the lock. This catches a second lock or an unlock
    // without a lock, and tells the destructor what to release.
    bool& held = b.locked[s.integer - 1];
    volatile int32_t* lock = lockWord(r, s.integer);
    if (s.name == "unlock") {
        // Refused even when the lock word is set, because it may then be held by another process.
        if (!held) throw HostError("the lock of unit " + std::to_string(s.integer) + " is not held by the scenario");
        platform::interlockedStore(lock, 0);
        held = false;
        return;
    }
    if (held) throw HostError("the scenario already holds the lock of unit " + std::to_string(s.integer));
    const int64_t start = platform::steadyMicroseconds();
    // Spins trying to change the word from 0 to 1. After one second on the steady clock it throws,
    // and held stays false.
    while (platform::interlockedCompareExchange(lock, 1, 0) != 0) {
        if (platform::steadyMicroseconds() - start > kLockPatienceMicroseconds)
            throw HostError("the lock of unit " + std::to_string(s.integer) + " stayed taken");
        platform::yieldProcessor();
    }
    held = true;
}

// --- blockname NAME

void parseBlockName(LineReader& in, Step& s) { s.name = in.any("block name"); }
// Only recorded in the host options, so it takes effect when the host is created. Its ShapesHost
// role makes parseLines require it before the first command that uses the host.
void runBlockName(Runner& r, const Step& s) { r.hostOptions.blockName = s.name; }

// --- exec PROGRAM ARGUMENT...

// `${BLOCK}` is the run's block name, `${OUT}` the output folder.
std::string expand(Runner& r, std::string word) {
    // Replaces every occurrence. The search resumes after the inserted value, so a value that
    // contains a placeholder is not expanded again. theHost(r) is called even when the word has no
    // placeholder.
    const std::pair<std::string, std::string> names[] = {{"${BLOCK}", theHost(r).blockName()},
                                                         {"${OUT}", r.outputDir.string()}};
    for (const auto& [name, value] : names)
        for (std::size_t at = word.find(name); at != std::string::npos; at = word.find(name, at + value.size()))
            word.replace(at, name.size(), value);
    return word;
}

void parseExec(LineReader& in, Step& s) {
    s.name = in.any("program");
    // Only the programs that come with the host: a scenario cannot start
    // whatever a path or the search path leads to.
    if (s.name.empty() || s.name.find_first_of("/\\:") != std::string::npos || s.name == "." || s.name == "..")
        in.fail("program must be the plain name of a program beside gaugehost, got '" + s.name + "'");
    while (!in.atEnd()) s.texts.push_back(in.any("argument"));
}

// Placeholders are expanded here, at run time, because the host's block name exists only then.
// Each exec line writes to its own file, for example exec-line12.txt.
void runExec(Runner& r, const Step& s) {
    const fs::path program = system::programFile(system::programFolder(), s.name);
    std::vector<std::string> arguments;
    for (const std::string& t : s.texts) arguments.push_back(expand(r, t));
    fs::create_directories(r.outputDir);
    const fs::path output = r.outputDir / ("exec-line" + std::to_string(s.line) + ".txt");
    // Synchronous: no frame runs while the program does.
    const int status = system::runProgram(program, arguments, output, kExecSeconds);
    // Each exec replaces the previous result, and `expect exec` always judges the latest one.
    r.lastExec.ran = true;
    r.lastExec.status = status;
    // The whole output file is read back in binary, so its bytes reach the checks unchanged.
    std::ifstream in(output, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    r.lastExec.output = text.str();
}

// --- expect block UNIT OFFSET TYPE OP VALUE | expect block absent

void parseExpectBlock(LineReader& in, Step& s) {
    // `absent` reads no field; s.alternative selects the presence test.
    if (in.accept("absent")) {
        s.alternative = true;
        return;
    }
    readField(in, s);
    s.comparison = readOperator(in, true);
    s.number = in.number("value");
    readTolerance(in, s.comparison);
}

// The absence test opens a separate probe and closes it at once. It does not touch r.block, so it
// neither creates a BlockWatch nor throws when the block is missing.
void runExpectBlock(Runner& r, const Step& s) {
    if (s.alternative) {
        const std::string name = theHost(r).blockName();
        platform::SharedMemory probe;
        const bool present =
            platform::openSharedMemory(name.c_str(), kBlockSize, platform::SharedMemoryOpen::OpenExisting, &probe);
        platform::closeSharedMemory(&probe);
        return judge(r, s, !present, "no block \"" + name + "\"", present ? "a block" : "none");
    }
    // The description reads, for example, "unit 2 0x000010 int32".
    const std::string what = "unit " + std::to_string(s.integer) + " " + formatHex(uint32_t(s.x)) + " " + typeName(s.y);
    // Goes through watch, so a missing block makes this step throw HostError.
    const double actual = readValue(r, s);
    judge(r, s, compareNumbers(actual, s.comparison, s.number), what + " " + describe(s.comparison, formatNumber(s.number)),
          formatNumber(actual));
}

// --- expect exec status OP N | expect exec output contains|lacks TEXT

void parseExpectExec(LineReader& in, Step& s) {
    if (in.accept("status")) {
        s.name = "status";
        s.comparison = readOperator(in, false);
        s.number = double(in.integer("exit status", 0, 255));
        return;
    }
    in.keyword("output");
    // s.alternative is true for `lacks`, as runExpectExec reads it.
    s.alternative = eitherWord(in, "lacks", "contains");
    s.text = in.text("text");
}

void runExpectExec(Runner& r, const Step& s) {
    // lastExec is kept in the Runner, so this reports an error only when no exec has run earlier
    // in the scenario.
    if (!r.lastExec.ran) throw HostError("no program has been run with exec");
    // The output, shortened for a message.
    std::string shown = r.lastExec.output.substr(0, 2000);
    if (s.name == "status") {
        const std::string expected = "exit status " + describe(s.comparison, formatNumber(s.number));
        return judge(r, s, compareNumbers(r.lastExec.status, s.comparison, s.number), expected,
                     std::to_string(r.lastExec.status) + ", output " + quote(shown));
    }
    // The search covers the whole output; only the message is cut to 2000 bytes.
    const bool found = r.lastExec.output.find(s.text) != std::string::npos;
    // Passes when found differs from s.alternative: `contains` needs the text to be found, and
    // `lacks` needs it to be absent.
    judge(r, s, found != s.alternative, std::string(s.alternative ? "output without " : "output with ") + quote(s.text),
          quote(shown));
}

const Command kCommands[] = {
    {"blockname", parseBlockName, runBlockName, Role::ShapesHost},
    {"block", parseBlock, runBlock, Role::UsesHost},
    {"exec", parseExec, runExec, Role::UsesHost},
};

const Command kExpectations[] = {
    {"block", parseExpectBlock, runExpectBlock, Role::UsesHost},
    {"exec", parseExpectExec, runExpectExec, Role::UsesHost},
};

}  // namespace

// Releases each lock the scenario still holds, so ending or restarting with a lock taken does not
// leave that unit locked for other processes. It then closes the mapping. When nothing was ever
// opened, the view is null and no lock word is touched.
BlockWatch::~BlockWatch() {
    for (int unit = 0; unit < 3; ++unit) {
        if (!locked[unit] || memory.view == nullptr) continue;
        auto* lock = reinterpret_cast<volatile int32_t*>(static_cast<uint8_t*>(memory.view) + kAreaSize * unit +
                                                         kLockOffset);
        platform::interlockedStore(lock, 0);
    }
    platform::closeSharedMemory(&memory);
}

extern const CommandGroup kOutsideCommands = {"outside", kCommands, kExpectations};

}  // namespace host::scenario
