// Commands on the navigation units' state file, as another program sees it:
// fields read and written at their offsets in the 1528-byte record, with no
// help from the module's own code, so a scenario checks the format itself.
// Also the folders a simulator keeps the file in and the file faults the
// host hands the modules.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/scenario/commands.h"
#include "host/system/system.h"
#include "panel/host_services.h"

namespace host::scenario {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// --- the record's layout

constexpr std::size_t kRecordSize = 1528;
// Three unit blocks of 336 bytes follow the header area; the last one ends at 264 + 3 × 336 =
// 1272, inside the 1528-byte record.
constexpr std::size_t kFirstUnitBlock = 264;
constexpr std::size_t kUnitBlockSize = 336;
// Each unit block holds this many stations; fieldInBlock accepts only a single index digit, so
// indexes run 0..9.
constexpr int kStations = 10;

// How a field's bytes are read and written: kindSize gives the width, and valueAt and putValue
// give the encoding.
enum class Kind { Int32, Int8, Uint8, Float64 };

// A field resolved to an absolute place in the file, with its encoding; keep() stores one in a
// Step between parsing and running.
struct Located {
    std::size_t offset;  // from the start of the file
    Kind kind;
};

std::size_t kindSize(Kind kind) {
    switch (kind) {
    case Kind::Int32: return 4;
    case Kind::Int8:
    case Kind::Uint8: return 1;
    case Kind::Float64: return 8;
    }
    return 0;
}

struct Plain {
    const char* name;
    std::size_t offset;  // in the unit block
    Kind kind;
};

// Offsets are relative to a unit block. The station arrays fill bytes 32 to 211, so
// operatingSeconds at 212 directly follows the last station's entered flag.
const Plain kUnitFields[] = {
    {"position.latitude", 0, Kind::Float64},   {"position.longitude", 8, Kind::Float64},
    {"dimmerLevel", 16, Kind::Int32},          {"waypointSelector", 20, Kind::Int32},
    {"dataSelector", 24, Kind::Int32},         {"legSwitchManual", 28, Kind::Int32},
    {"operatingSeconds", 212, Kind::Int32},    {"batteryVoltage", 216, Kind::Float64},
    {"failureDrawUnit", 224, Kind::Int32},     {"failureDrawSteering", 228, Kind::Int32},
    {"failureDrawFaulty", 232, Kind::Int32},   {"lastNavDuration", 236, Kind::Int32},
};

// Station fields: "dmeStations[N].latitude" and the like.
struct Indexed {
    const char* prefix;
    const char* suffix;
    // offset is that of station 0, and stride is the bytes per station: dmeStations[3].longitude
    // lies at 40 + 16 × 3 = 88 in the block.
    std::size_t offset;
    std::size_t stride;
    Kind kind;
};

const Indexed kStationFields[] = {
    {"dmeStations[", "].latitude", 32, 16, Kind::Float64},
    {"dmeStations[", "].longitude", 40, 16, Kind::Float64},
    {"dmeStationElevation[", "]", 192, 1, Kind::Int8},
    {"dmeStationEntered[", "]", 202, 1, Kind::Uint8},
};

// Finds a block offset by name and sets *kind only on success. A plain name must match whole. An
// indexed name must be prefix, one character, then suffix, so 'dmeStations[10].latitude' fails the
// length test.
std::optional<std::size_t> fieldInBlock(const std::string& name, Kind* kind) {
    for (const Plain& f : kUnitFields)
        if (name == f.name) return *kind = f.kind, f.offset;
    for (const Indexed& f : kStationFields) {
        const std::size_t p = std::strlen(f.prefix), q = std::strlen(f.suffix);
        if (name.size() != p + 1 + q || name.compare(0, p, f.prefix) != 0 || name.compare(p + 1, q, f.suffix) != 0)
            continue;
        const char digit = name[p];
        // The prefix and suffix have already matched, so a non-digit index ends the search instead
        // of trying the other station fields.
        if (digit < '0' || digit >= '0' + kStations) return std::nullopt;
        *kind = f.kind;
        return f.offset + f.stride * std::size_t(digit - '0');
    }
    return std::nullopt;
}

// UNIT FIELD, or one of the words for the header words.
Located readField(LineReader& in, Step& s) {
    // Reads the field of a set or expect line and leaves its label in s.text for messages. Header
    // words are the absolute offsets 0 and 4. Unit fields add their block's start, so unit 2
    // batteryVoltage lies at 264 + 336 + 216 = 816.
    const std::string first = in.word("unit 1..3, headerWord0 or headerWord1");
    if (first == "headerWord0" || first == "headerWord1") {
        s.text = first;
        return {first == "headerWord0" ? 0u : 4u, Kind::Int32};
    }
    const std::optional<int64_t> unit = parseInteger(first);
    if (!unit || *unit < 1 || *unit > 3) in.fail("expected a unit 1..3, headerWord0 or headerWord1, got '" + first + "'");
    s.text = in.word("field");
    Kind kind = Kind::Int32;
    const std::optional<std::size_t> offset = fieldInBlock(s.text, &kind);
    if (!offset) in.fail("no field '" + s.text + "' in a unit's block (see docs/scenario.md)");
    s.text = "unit " + first + " " + s.text;
    return {kFirstUnitBlock + kUnitBlockSize * std::size_t(*unit - 1) + *offset, kind};
}

// --- values at offsets, little-endian

double valueAt(const Bytes& b, Located at) {
    uint64_t bits = 0;
    // Assembles the field's bytes little-endian into the low bits; runSet and runExpectField check
    // that offset plus width fits in b before calling.
    for (std::size_t i = 0; i < kindSize(at.kind); ++i) bits |= uint64_t(b[at.offset + i]) << (8 * i);
    switch (at.kind) {
    // Narrowing to the signed type restores the sign: the bytes FF FF FF FF give -1.
    case Kind::Int32: return double(int32_t(uint32_t(bits)));
    case Kind::Int8: return double(int8_t(uint8_t(bits)));
    case Kind::Uint8: return double(bits);
    case Kind::Float64: {
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    }
    return 0.0;
}

void putValue(Bytes& b, Located at, double value) {
    uint64_t bits = 0;
    if (at.kind == Kind::Float64)
        std::memcpy(&bits, &value, sizeof bits);
    else
        bits = uint64_t(int64_t(value));
    // Only kindSize bytes are stored, lowest first, which leaves the neighbouring fields
    // untouched.
    for (std::size_t i = 0; i < kindSize(at.kind); ++i) b[at.offset + i] = uint8_t(bits >> (8 * i));
}

// A value the field can hold: a whole number in the field's range, or any
// double (nan and inf too, for damaged files).
double readValue(LineReader& in, Kind kind) {
    const std::string word = in.word("value");
    if (kind == Kind::Float64) {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        // strtod must consume the whole word; it also accepts 'nan' and 'inf'.
        if (word.empty() || *end != '\0') in.fail("expected a number, got '" + word + "'");
        return v;
    }
    const std::optional<int64_t> v = parseInteger(word);
    // The bounds follow the kind: Int8 is -128..127, Uint8 is 0..255 and Int32 is the full 32-bit
    // range, so putValue's conversion keeps the value.
    const int64_t lo = kind == Kind::Int32 ? INT32_MIN : kind == Kind::Int8 ? INT8_MIN : 0;
    const int64_t hi = kind == Kind::Int32 ? INT32_MAX : kind == Kind::Int8 ? INT8_MAX : UINT8_MAX;
    if (!v || *v < lo || *v > hi)
        in.fail("expected a whole number " + std::to_string(lo) + ".." + std::to_string(hi) + ", got '" + word + "'");
    return double(*v);
}

std::optional<Bytes> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as nullopt, which the expectations report as a missing
    // file.
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Checking the stream state after the write catches both a failed open and a short write.
    if (!out) throw HostError("cannot write " + file.string());
}

Bytes existingFile(const Runner& r, const Step& s) {
    std::optional<Bytes> bytes = readFile(r.outputDir / s.name);
    if (!bytes) throw HostError("no file " + (r.outputDir / s.name).string());
    return *bytes;
}

// The Located of a step, kept in its integer and flags fields.
void keep(Step& s, Located at) {
    // Step has no field for a Located, so the offset is kept in integer and the kind's enumerator
    // value in flags; located() reverses this.
    s.integer = int64_t(at.offset);
    s.flags = uint32_t(at.kind);
}
Located located(const Step& s) { return {std::size_t(s.integer), Kind(s.flags)}; }

// --- commands

void parseFolder(LineReader& in, Step& s) { s.name = outputPath(in, "folder"); }
// Creates every missing folder on the path; a folder that already exists is not an error.
void runFolder(Runner& r, const Step& s) { fs::create_directories(r.outputDir / s.name); }

// The record a first load creates: header words 10 and 10, every battery
// 28.0 V, the rest zero.
void runDefault(Runner& r, const Step& s) {
    Bytes record(kRecordSize, 0);
    putValue(record, {0, Kind::Int32}, 10);
    putValue(record, {4, Kind::Int32}, 10);
    for (std::size_t u = 0; u < 3; ++u)
        putValue(record, {kFirstUnitBlock + kUnitBlockSize * u + 216, Kind::Float64}, 28.0);
    const fs::path file = r.outputDir / s.name;
    // The state file may sit in a subfolder, so that folder is created first.
    fs::create_directories(file.parent_path());
    writeFile(file, record);
}

void runSet(Runner& r, const Step& s) {
    Bytes bytes = existingFile(r, s);
    const Located at = located(s);
    // The check uses the file's actual length, because a size step may have made the file shorter
    // than the field's end.
    if (bytes.size() < at.offset + kindSize(at.kind))
        throw HostError(s.name + " holds " + std::to_string(bytes.size()) + " bytes, too few for " + s.text);
    putValue(bytes, at, s.number);
    writeFile(r.outputDir / s.name, bytes);
}

void runSize(Runner& r, const Step& s) {
    Bytes bytes = existingFile(r, s);
    // Shortens the file, or pads it with zero bytes, to the given length.
    bytes.resize(std::size_t(s.integer), 0);
    writeFile(r.outputDir / s.name, bytes);
}

void runCopy(Runner& r, const Step& s) {
    // Copies the first named file over the second; the second path is the target.
    system::copyFileReplacing(r.outputDir / s.name, r.outputDir / s.texts[0]);
}

void parseStatefile(LineReader& in, Step& s) {
    const std::string what = in.word("'default', 'set', 'size' or 'copy'");
    // Every form is WORD PATH followed by its own arguments.
    s.name = outputPath(in, "state file");
    if (what == "default") {
        s.action = runDefault;
    } else if (what == "set") {
        s.action = runSet;
        // readField sets s.text to the field's label, and keep() then stores where the field lies.
        const Located at = readField(in, s);
        keep(s, at);
        s.number = readValue(in, at.kind);
    } else if (what == "size") {
        s.action = runSize;
        // Sizes are limited to 0..1048576 bytes.
        s.integer = in.integer("size in bytes", 0, 1 << 20);
    } else if (what == "copy") {
        s.action = runCopy;
        s.texts = {outputPath(in, "copy")};
    } else {
        in.fail("expected 'default', 'set', 'size' or 'copy', got '" + what + "'");
    }
}

void parseFileFault(LineReader& in, Step& s) {
    const std::string what = in.word("'create', 'write' or 'off'");
    if (what == "create")
        s.integer = FILE_FAULT_CREATE;
    else if (what == "write")
        s.integer = FILE_FAULT_WRITE;
    else if (what == "off")
        s.integer = FILE_FAULT_NONE;
    else
        in.fail("expected 'create', 'write' or 'off', got '" + what + "'");
}
// theHost creates the host when this is the first step that uses it.
void runFileFault(Runner& r, const Step& s) { theHost(r).setFileFault(int32_t(s.integer)); }

// --- expectations

void runExpectSize(Runner& r, const Step& s) {
    std::optional<Bytes> bytes = readFile(r.outputDir / s.name);
    // A missing file fails the expectation and still shows the comparison it would have made,
    // instead of throwing.
    if (!bytes) return judge(r, s, false, s.name + " size " + describe(s.comparison, formatNumber(s.number)),
                             "no file " + (r.outputDir / s.name).string());
    expectNumber(r, s, s.name + " size", double(bytes->size()));
}

void runExpectField(Runner& r, const Step& s) {
    const std::string what = s.name + " " + s.text;
    std::optional<Bytes> bytes = readFile(r.outputDir / s.name);
    const Located at = located(s);
    // A file too short for the field fails in the same way as a missing one, with its length in
    // the message.
    if (!bytes || bytes->size() < at.offset + kindSize(at.kind))
        return judge(r, s, false, what + " " + describe(s.comparison, formatNumber(s.number)),
                     bytes ? "a file of " + std::to_string(bytes->size()) + " bytes" : "no file");
    expectNumber(r, s, what, valueAt(*bytes, at));
}

void runExpectSame(Runner& r, const Step& s) {
    std::optional<Bytes> a = readFile(r.outputDir / s.name);
    std::optional<Bytes> b = readFile(r.outputDir / s.texts[0]);
    const std::string expected = s.name + (s.comparison.op == Op::Eq ? " the same bytes as " : " other bytes than ") +
                                 s.texts[0];
    if (!a || !b) return judge(r, s, false, expected, "no file " + (a ? s.texts[0] : s.name));
    std::string actual = *a == *b ? "the same bytes" : "other bytes";
    // The first differing offset is searched for only when the sizes are equal; because the
    // contents differ, the loop stops inside both buffers.
    if (*a != *b && a->size() == b->size()) {
        std::size_t first = 0;
        while ((*a)[first] == (*b)[first]) ++first;
        actual += " from offset " + std::to_string(first);
    }
    // Holds when the outcome matches what was asked: same needs equal bytes, and differs needs
    // unequal bytes.
    judge(r, s, (*a == *b) == (s.comparison.op == Op::Eq), expected, actual);
}

void parseExpectStatefile(LineReader& in, Step& s) {
    s.name = outputPath(in, "state file");
    // Three forms can follow the path: size, same or differs, and otherwise a field.
    if (in.accept("size")) {
        s.action = runExpectSize;
        s.comparison = readOperator(in, true);
        // The size is read as a whole number in 0..INT32_MAX and compared as a double.
        s.number = double(in.integer("size in bytes", 0, INT32_MAX));
        return;
    }
    const bool same = in.accept("same");
    if (same || in.accept("differs")) {
        s.action = runExpectSame;
        s.comparison.op = same ? Op::Eq : Op::Ne;
        s.texts = {outputPath(in, "file to compare with")};
        return;
    }
    s.action = runExpectField;
    const Located at = readField(in, s);
    keep(s, at);
    s.comparison = readOperator(in, true);
    // The value is read with the field's own kind, so its range check matches the field's width.
    s.number = readValue(in, at.kind);
    readTolerance(in, s.comparison);
}

// The statefile parsers set s.action themselves for each sub-command, which leaves the table's run
// entry null.
const Command kCommands[] = {
    {"folder", parseFolder, runFolder, Role::Process},
    {"statefile", parseStatefile, nullptr, Role::Process},
    {"filefault", parseFileFault, runFileFault, Role::UsesHost},
};

const Command kExpectations[] = {
    {"statefile", parseExpectStatefile, nullptr, Role::UsesHost},
};

}  // namespace

extern const CommandGroup kStateFileCommands = {"state file", kCommands, kExpectations};

}  // namespace host::scenario
