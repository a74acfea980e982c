// insstate: reads, checks and writes the navigation units' state file from
// outside the simulator.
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
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ins/persist/state_record.h"
#include "platform/file_store.h"
#include "tools/statefile/fields.h"

namespace {

using statefile::Field;
using statefile::unitFields;
namespace L = ins::state_layout;

constexpr int kDone = 0;
constexpr int kFound = 1;
constexpr int kTrouble = 2;

struct Options {
    std::string command;
    std::string file;
    bool json = false;
    bool force = false;
    std::vector<std::string> rest;
};

int usage() {
    std::fputs("usage: insstate show FILE [--json]\n"
               "       insstate check FILE [--json]\n"
               "       insstate default FILE [--force]\n"
               "       insstate set FILE UNIT FIELD VALUE [UNIT FIELD VALUE ...]\n"
               "FIELD is one of the names 'insstate show' prints, e.g. failureDrawUnit,\n"
               "batteryVoltage, dmeStations[3].latitude, dmeStationEntered[3].\n",
               stderr);
    return kTrouble;
}

bool readWhole(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeRecord(const std::string& path, const ins::RetainedState& state) {
    uint8_t record[L::kRecordSize];
    ins::encodeStateRecord(state, record);
    if (platform::replaceFile(path.c_str(), record, static_cast<int32_t>(L::kRecordSize)) ==
        platform::FileReplace::Replaced)
        return true;
    std::fprintf(stderr, "insstate: cannot write %s\n", path.c_str());
    return false;
}

// JSON strings hold the file name and non-finite doubles; names are plain.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string jsonValue(const Field& f) {
    if (f.float64 != nullptr && !std::isfinite(*f.float64)) return jsonString(f.text());
    return f.text();
}

// --- show

void showText(const std::string& path, ins::RetainedState& state) {
    std::printf("file %s\nheaderWord0 %d\nheaderWord1 %d\n", path.c_str(), state.headerWord0, state.headerWord1);
    for (int u = 0; u < 3; ++u) {
        std::printf("unit %d\n", u + 1);
        for (const Field& f : unitFields(state.units[u])) std::printf("  %s %s\n", f.name.c_str(), f.text().c_str());
    }
}

void showJson(const std::string& path, ins::RetainedState& state) {
    std::printf("{\"file\": %s, \"headerWord0\": %d, \"headerWord1\": %d, \"units\": [", jsonString(path).c_str(),
                state.headerWord0, state.headerWord1);
    for (int u = 0; u < 3; ++u) {
        std::printf("%s\n  {\"unit\": %d", u == 0 ? "" : ",", u + 1);
        for (const Field& f : unitFields(state.units[u]))
            std::printf(", \"%s\": %s", f.name.c_str(), jsonValue(f).c_str());
        std::printf("}");
    }
    std::printf("\n]}\n");
}

// A record's values, or a message and false when the file is not a whole
// record.
bool readRecord(const std::string& path, ins::RetainedState* state) {
    std::vector<uint8_t> bytes;
    if (!readWhole(path, &bytes)) {
        std::fprintf(stderr, "insstate: cannot read %s\n", path.c_str());
        return false;
    }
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
bool checkFile(const std::vector<uint8_t>& bytes, std::vector<Finding>* findings) {
    if (bytes.size() < L::kRecordSize) {
        findings->push_back({0, "size", std::to_string(bytes.size()), "",
                             "shorter than a record: a load reports code 8-82, gives every unit a 28.0 V battery "
                             "and new failure draws, takes nothing else and never saves over the file",
                             true});
        return true;
    }
    if (bytes.size() > L::kRecordSize)
        findings->push_back({0, "size", std::to_string(bytes.size()), std::to_string(L::kRecordSize),
                             "only the first record is read", false});
    const ins::RetainedState state = ins::decodeStateRecord(bytes.data());
    if (state.headerWord0 != ins::kStateHeaderWord)
        findings->push_back(
            {0, "headerWord0", std::to_string(state.headerWord0), "10", "not read; a save writes 10", false});
    for (int u = 0; u < 3; ++u) checkUnit(u + 1, state.units[u], findings);
    for (const Finding& f : *findings)
        if (f.change) return true;
    return false;
}

void printFindingsText(const std::string& path, std::size_t size, bool changes, const std::vector<Finding>& found) {
    std::printf("file %s: %zu bytes\n", path.c_str(), size);
    for (const Finding& f : found) {
        if (f.unit != 0) std::printf("unit %d ", f.unit);
        std::printf("%s %s", f.field.c_str(), f.stored.c_str());
        if (!f.loaded.empty()) std::printf(" -> %s", f.loaded.c_str());
        std::printf(": %s\n", f.note.c_str());
    }
    std::printf(changes ? "a load would not take the file as it is\n" : "a load takes the file as it is\n");
}

void printFindingsJson(const std::string& path, std::size_t size, bool changes, const std::vector<Finding>& found) {
    std::printf("{\"file\": %s, \"size\": %zu, \"loadsAsIs\": %s, \"findings\": [", jsonString(path).c_str(), size,
                changes ? "false" : "true");
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Finding& f = found[i];
        std::printf("%s\n  {\"unit\": %d, \"field\": %s, \"stored\": %s, \"loaded\": %s, \"note\": %s}",
                    i == 0 ? "" : ",", f.unit, jsonString(f.field).c_str(), jsonString(f.stored).c_str(),
                    jsonString(f.loaded).c_str(), jsonString(f.note).c_str());
    }
    std::printf("\n]}\n");
}

int check(const Options& o) {
    std::vector<uint8_t> bytes;
    if (!readWhole(o.file, &bytes)) {
        std::fprintf(stderr, "insstate: cannot read %s\n", o.file.c_str());
        return kTrouble;
    }
    std::vector<Finding> findings;
    const bool changes = checkFile(bytes, &findings);
    if (o.json)
        printFindingsJson(o.file, bytes.size(), changes, findings);
    else
        printFindingsText(o.file, bytes.size(), changes, findings);
    return changes ? kFound : kDone;
}

// --- default and set

int writeDefault(const Options& o) {
    if (!o.force && platform::fileExists(o.file.c_str())) {
        std::fprintf(stderr, "insstate: %s exists (--force replaces it)\n", o.file.c_str());
        return kTrouble;
    }
    return writeRecord(o.file, ins::defaultRetainedState()) ? kDone : kTrouble;
}

bool setField(ins::RetainedState& state, const std::string& unit, const std::string& name, const std::string& value) {
    const int u = unit.size() == 1 ? unit[0] - '0' : 0;
    if (u < 1 || u > 3) {
        std::fprintf(stderr, "insstate: unit '%s' is not 1, 2 or 3\n", unit.c_str());
        return false;
    }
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
    if (o.rest.empty() || o.rest.size() % 3 != 0) return usage();
    ins::RetainedState state{};
    if (!readRecord(o.file, &state)) return kTrouble;
    for (std::size_t i = 0; i < o.rest.size(); i += 3)
        if (!setField(state, o.rest[i], o.rest[i + 1], o.rest[i + 2])) return kTrouble;
    return writeRecord(o.file, state) ? kDone : kTrouble;
}

bool parseOptions(int argc, char** argv, Options* o) {
    if (argc < 3) return false;
    o->command = argv[1];
    o->file = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--json" && (o->command == "show" || o->command == "check"))
            o->json = true;
        else if (word == "--force" && o->command == "default")
            o->force = true;
        else if (o->command == "set")
            o->rest.push_back(word);
        else
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, &o)) return usage();
    if (o.command == "show") return show(o);
    if (o.command == "check") return check(o);
    if (o.command == "default") return writeDefault(o);
    if (o.command == "set") return set(o);
    return usage();
}
