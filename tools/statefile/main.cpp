// insstate: reads, checks and writes the navigation units' state file from
// outside the simulator (docs/tools.md).
//
//   insstate show FILE [--json]        every field of the three units
//   insstate check FILE [--json]       size, ranges, and what a load would change
//   insstate default FILE [--force]    writes the record a first load creates
//   insstate set FILE UNIT FIELD VALUE [UNIT FIELD VALUE ...]
//                                      changes fields of a whole record
//
// Exit status: 0 done (check: a load takes the file as it is), 1 check found
// something a load would change or reject, 2 usage or file errors.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ins/persist/state_record.h"
#include "platform/file_store.h"
#include "tools/commandline/command_line.h"
#include "tools/statefile/fields.h"

namespace {

using statefile::Field;
using statefile::unitFields;
namespace L = ins::state_layout;

// kTrouble has the same value as commandline::kUsageStatus, so usage errors and file errors share
// status 2.
constexpr int kDone = 0;
constexpr int kFound = 1;
constexpr int kTrouble = 2;

using Json = nlohmann::ordered_json;

// Every subcommand binds into this one struct, and only one subcommand parses. `rest` holds set's
// flat list of words.
struct Options {
    std::string file;
    bool json = false;
    bool force = false;
    std::vector<std::string> rest;
};

// A load reads only the first record of a longer file, and so does this
// tool; a file far longer than that is no state file, and is neither read
// nor replaced.
constexpr std::uintmax_t kLongestFile = 1 << 20;

// Example: 1<<20 is 1048576 bytes. A 2000000-byte file is refused, while a 2000-byte file, though
// longer than a record, passes.
bool tooLong(const std::string& path, std::uintmax_t size, const char* what) {
    if (size <= kLongestFile) return false;
    std::fprintf(stderr, "insstate: will not %s %s: it holds %ju bytes, far more than a state file (%zu)\n", what,
                 path.c_str(), size, L::kRecordSize);
    return true;
}

// Only the first record of a file is ever read.
bool readStart(const std::string& path, std::vector<uint8_t>* bytes, std::uintmax_t* size) {
    std::string problem;
    // At most kRecordSize bytes are read, so `bytes` is shorter than a record only when the file
    // is.
    if (!commandline::readFileStart(path, L::kRecordSize, bytes, size, &problem)) {
        std::fprintf(stderr, "insstate: cannot read %s: %s\n", path.c_str(), problem.c_str());
        return false;
    }
    // The length limit is checked after the read, which copied only the first record.
    return !tooLong(path, *size, "read");
}

bool writeRecord(const std::string& path, const ins::RetainedState& state) {
    // Checked before the size lookup, so a directory or FIFO at the path is refused by its type
    // first.
    if (auto why = commandline::unwritableFile(path)) {
        std::fprintf(stderr, "insstate: will not write %s: it %s\n", path.c_str(), why->c_str());
        return false;
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // A missing file leaves `error` set and skips the length test, so a new file can be created.
    if (!error && tooLong(path, size, "replace")) return false;
    uint8_t record[L::kRecordSize];
    ins::encodeStateRecord(state, record);
    // replaceFile gets the whole encoded record. Any result other than Replaced is reported as a
    // write failure.
    if (platform::replaceFile(path.c_str(), record, static_cast<int32_t>(L::kRecordSize)) ==
        platform::FileReplace::Replaced)
        return true;
    std::fprintf(stderr, "insstate: cannot write %s\n", path.c_str());
    return false;
}

// Whole numbers and finite doubles as numbers; a double that is not finite
// as its text ("nan", "inf", "-inf"), which JSON has no number for.
Json jsonValue(const Field& f) {
    // float64 is tested first, then the integer pointers. A field with only uint8 set falls
    // through to the last line.
    if (f.float64 != nullptr) return std::isfinite(*f.float64) ? Json(*f.float64) : Json(f.text());
    if (f.int32 != nullptr) return *f.int32;
    if (f.int8 != nullptr) return *f.int8;
    return *f.uint8;
}

// File names need not be UTF-8.
void printJson(const Json& value) {
    // error_handler_t::replace substitutes for invalid UTF-8 in a file name instead of letting
    // dump throw. ensure_ascii false leaves valid non-ASCII text as it is.
    std::puts(value.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
}

// --- show

void showText(const std::string& path, ins::RetainedState& state) {
    // Units are numbered 1 to 3 in the output and stored as units[0] to units[2] in the record.
    std::printf("file %s\nheaderWord0 %d\nheaderWord1 %d\n", path.c_str(), state.headerWord0, state.headerWord1);
    for (int u = 0; u < 3; ++u) {
        std::printf("unit %d\n", u + 1);
        for (const Field& f : unitFields(state.units[u])) std::printf("  %s %s\n", f.name.c_str(), f.text().c_str());
    }
}

void showJson(const std::string& path, ins::RetainedState& state) {
    Json units = Json::array();
    for (int u = 0; u < 3; ++u) {
        Json unit = {{"unit", u + 1}};
        // ordered_json keeps the fields in file order, after the "unit" key.
        for (const Field& f : unitFields(state.units[u])) unit[f.name] = jsonValue(f);
        units.push_back(unit);
    }
    printJson({{"file", path},
               {"headerWord0", state.headerWord0},
               {"headerWord1", state.headerWord1},
               {"units", units}});
}

// A record's values, or a message and false when the file is not a whole
// record.
bool readRecord(const std::string& path, ins::RetainedState* state) {
    std::vector<uint8_t> bytes;
    std::uintmax_t size = 0;
    if (!readStart(path, &bytes, &size)) return false;
    // Since readStart reads at most one record, fewer bytes here means the file itself is shorter
    // than a record.
    if (bytes.size() < L::kRecordSize) {
        std::fprintf(stderr, "insstate: %s holds %zu bytes, a record is %zu\n", path.c_str(), bytes.size(),
                     L::kRecordSize);
        return false;
    }
    *state = ins::decodeStateRecord(bytes.data());
    return true;
}

int show(const Options& o) {
    ins::RetainedState state{};
    if (!readRecord(o.file, &state)) return kTrouble;
    if (o.json)
        showJson(o.file, state);
    else
        showText(o.file, state);
    return kDone;
}

// --- check

struct Finding {
    int unit;  // 0 for the file as a whole
    std::string field;
    std::string stored;
    std::string loaded;
    std::string note;
    bool change;  // a load would not take the stored value
};

// `stored` is a copy, and repairRetainedUnit changes a second copy. Both field lists come from
// unitFields, so index i names the same field in each. A field whose bits differ becomes an "out
// of range" change. A failure draw of 0 that repair keeps is noted but is not a change.
void checkUnit(int unitNumber, ins::RetainedUnit stored, std::vector<Finding>* findings) {
    ins::RetainedUnit loaded = stored;
    ins::repairRetainedUnit(loaded);
    const std::vector<Field> before = unitFields(stored);
    const std::vector<Field> after = unitFields(loaded);
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (!before[i].sameAs(after[i]))
            findings->push_back({unitNumber, before[i].name, before[i].text(), after[i].text(), "out of range", true});
        else if (before[i].name.rfind("failureDraw", 0) == 0 && *before[i].int32 == 0)
            findings->push_back({unitNumber, before[i].name, "0", "new draw", "drawn anew at every load", false});
    }
}

// What a load makes of the file; returns true when it would change or
// reject something.
bool checkFile(const std::vector<uint8_t>& bytes, std::uintmax_t size, std::vector<Finding>* findings) {
    if (bytes.size() < L::kRecordSize) {
        // A short file gets this one finding, and nothing is decoded, since there is no whole
        // record.
        findings->push_back({0, "size", std::to_string(size), "",
                             "shorter than a record: a load reports code 8-82, gives every unit a 28.0 V battery "
                             "and new failure draws, takes nothing else and never saves over the file",
                             true});
        return true;
    }
    // A longer file is only noted; its extra bytes were never read.
    if (size > L::kRecordSize)
        findings->push_back({0, "size", std::to_string(size), std::to_string(L::kRecordSize),
                             "only the first record is read", false});
    const ins::RetainedState state = ins::decodeStateRecord(bytes.data());
    // A header word other than kStateHeaderWord is noted but does not count as a change.
    if (state.headerWord0 != ins::kStateHeaderWord)
        findings->push_back(
            {0, "headerWord0", std::to_string(state.headerWord0), "10", "not read; a save writes 10", false});
    for (int u = 0; u < 3; ++u) checkUnit(u + 1, state.units[u], findings);
    // Only findings flagged `change` decide the result. Notes about size, header or zero draws
    // leave it false.
    for (const Finding& f : *findings)
        if (f.change) return true;
    return false;
}

void printFindingsText(const std::string& path, std::uintmax_t size, bool changes, const std::vector<Finding>& found) {
    std::printf("file %s: %ju bytes\n", path.c_str(), size);
    for (const Finding& f : found) {
        // File-wide findings (unit 0) print without a unit prefix. The short-file finding has no
        // loaded value, so it has no arrow: "size 1527: shorter than a record: ...". A unit
        // finding reads "unit 2 dimmerLevel 9 -> 4: out of range".
        if (f.unit != 0) std::printf("unit %d ", f.unit);
        std::printf("%s %s", f.field.c_str(), f.stored.c_str());
        if (!f.loaded.empty()) std::printf(" -> %s", f.loaded.c_str());
        std::printf(": %s\n", f.note.c_str());
    }
    std::printf(changes ? "a load would not take the file as it is\n" : "a load takes the file as it is\n");
}

void printFindingsJson(const std::string& path, std::uintmax_t size, bool changes, const std::vector<Finding>& found) {
    Json findings = Json::array();
    for (const Finding& f : found)
        findings.push_back(
            {{"unit", f.unit}, {"field", f.field}, {"stored", f.stored}, {"loaded", f.loaded}, {"note", f.note}});
    // loadsAsIs is the inverse of `changes`. The `change` flag of each finding is not written.
    printJson({{"file", path}, {"size", size}, {"loadsAsIs", !changes}, {"findings", findings}});
}

int check(const Options& o) {
    std::vector<uint8_t> bytes;
    std::uintmax_t size = 0;
    if (!readStart(o.file, &bytes, &size)) return kTrouble;
    std::vector<Finding> findings;
    const bool changes = checkFile(bytes, size, &findings);
    if (o.json)
        printFindingsJson(o.file, size, changes, findings);
    else
        printFindingsText(o.file, size, changes, findings);
    return changes ? kFound : kDone;
}

// --- default and set

int writeDefault(const Options& o) {
    // The type check comes before the existence check, so --force never replaces a directory, FIFO
    // or device.
    if (auto why = commandline::unwritableFile(o.file)) {
        std::fprintf(stderr, "insstate: will not write %s: it %s\n", o.file.c_str(), why->c_str());
        return kTrouble;
    }
    if (!o.force && platform::fileExists(o.file.c_str())) {
        std::fprintf(stderr, "insstate: %s exists (--force replaces it)\n", o.file.c_str());
        return kTrouble;
    }
    return writeRecord(o.file, ins::defaultRetainedState()) ? kDone : kTrouble;
}

bool setField(ins::RetainedState& state, const std::string& unit, const std::string& name, const std::string& value) {
    // Only a single character is read as a number, so "12", "" and "a" all fall outside 1..3 and
    // are refused. Example: "3" gives 3, which selects units[2].
    const int u = unit.size() == 1 ? unit[0] - '0' : 0;
    if (u < 1 || u > 3) {
        std::fprintf(stderr, "insstate: unit '%s' is not 1, 2 or 3\n", unit.c_str());
        return false;
    }
    // The first field whose name matches is set. A name that matches none falls out of the loop to
    // the error below.
    for (Field& f : unitFields(state.units[u - 1])) {
        if (f.name != name) continue;
        if (f.set(value)) return true;
        std::fprintf(stderr, "insstate: '%s' does not fit %s\n", value.c_str(), name.c_str());
        return false;
    }
    std::fprintf(stderr, "insstate: no field '%s'\n", name.c_str());
    return false;
}

int set(const Options& o) {
    ins::RetainedState state{};
    if (!readRecord(o.file, &state)) return kTrouble;
    // Steps by three. main has already refused a word count not divisible by three, so i + 2 is
    // always in range. Every triple is applied to the in-memory state before anything is written,
    // so one bad triple leaves the file untouched.
    for (std::size_t i = 0; i < o.rest.size(); i += 3)
        if (!setField(state, o.rest[i], o.rest[i + 1], o.rest[i + 2])) return kTrouble;
    return writeRecord(o.file, state) ? kDone : kTrouble;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Reads, checks and writes the navigation units' state file from outside the simulator "
                 "(docs/tools.md).",
                 "insstate");
    commandline::configure(app);
    app.footer("Exit status: 0 done (check: a load takes the file as it is), 1 check found something a load\n"
               "would change or reject, 2 bad command line or a file that cannot be read or written.");
    // Exactly one subcommand must be given, so the single Options struct serves whichever one is
    // chosen.
    app.require_subcommand(1);
    Options o;

    CLI::App* showCommand = app.add_subcommand("show", "prints every field of the three units");
    showCommand->add_option("FILE", o.file, "the state file")->required();
    showCommand->add_flag("--json", o.json, "one JSON object instead of text");

    CLI::App* checkCommand = app.add_subcommand("check", "tells what a load would change: size, ranges, new draws");
    checkCommand->add_option("FILE", o.file, "the state file")->required();
    checkCommand->add_flag("--json", o.json, "one JSON object instead of text");

    CLI::App* defaultCommand = app.add_subcommand("default", "writes the record a first load creates");
    defaultCommand->add_option("FILE", o.file, "the state file")->required();
    defaultCommand->add_flag("--force", o.force, "replaces an existing file");

    CLI::App* setCommand = app.add_subcommand("set", "changes fields of a whole record");
    setCommand->add_option("FILE", o.file, "the state file")->required();
    setCommand->add_option("UNIT FIELD VALUE", o.rest,
                           "unit 1..3, a field as 'insstate show' names it (failureDrawUnit, batteryVoltage,\n"
                           "dmeStations[3].latitude, dmeStationEntered[3], ...) and its new value; repeated")
        ->required()
        ->expected(3, CLI::detail::expected_max_vector_size);

    if (auto status = commandline::parse(app, argc, argv)) return *status;
    // Example: "set F 1 dimmerLevel" gives 2 words after the file, so this message is printed with
    // status 2.
    if (setCommand->parsed() && o.rest.size() % 3 != 0)
        return commandline::usageError(app, "set takes UNIT FIELD VALUE in threes, got " +
                                                std::to_string(o.rest.size()) + " words after the file");
    if (showCommand->parsed()) return show(o);
    if (checkCommand->parsed()) return check(o);
    if (defaultCommand->parsed()) return writeDefault(o);
    // No other subcommand parsed, and one is required, so this must be set.
    return set(o);
}
