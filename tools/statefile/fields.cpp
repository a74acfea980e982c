/*
 * Gives each value of a RetainedUnit a name and a typed pointer, then parses, prints and compares
 * those values. unitFields builds the list in file order, and each Field it builds has exactly one
 * pointer set. text, set and sameAs branch on which pointer is non-null. A list holds pointers
 * into the unit it was built from, so it is valid only while that unit lives.
 */
#include "tools/statefile/fields.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace statefile {
namespace {

// Base 0 lets strtoll read hex and octal too: "0x10" is 16 and "010" is 8. The whole text must be
// consumed and must fit [low, high]. So "1.5", "256" against a uint8 range, and values that
// overflow long long (errno set) are all refused.
bool parseWhole(const std::string& text, long long low, long long high, long long* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    *out = value;
    return true;
}

// Any double, "nan" and "inf" included: the tool must be able to write the
// damaged files that loading has to survive.
bool parseReal(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

// A station field's name with its index filled in.
std::string indexed(const char* pattern, std::size_t index) {
    // Forty bytes hold the longest pattern here together with its index. The pattern must hold one
    // %zu.
    char name[40];
    std::snprintf(name, sizeof name, pattern, index);
    return name;
}

Field intField(std::string name, int32_t& value) {
    Field f;
    f.name = std::move(name);
    f.int32 = &value;
    return f;
}

Field realField(std::string name, double& value) {
    Field f;
    f.name = std::move(name);
    f.float64 = &value;
    return f;
}

}  // namespace

std::string Field::text() const {
    char buffer[40];
    // %.17g writes enough digits for a double to read back to the same bits. NaN and infinity come
    // out in a text form that strtod reads back.
    if (int32 != nullptr) std::snprintf(buffer, sizeof buffer, "%d", *int32);
    if (int8 != nullptr) std::snprintf(buffer, sizeof buffer, "%d", *int8);
    if (uint8 != nullptr) std::snprintf(buffer, sizeof buffer, "%u", *uint8);
    if (float64 != nullptr) std::snprintf(buffer, sizeof buffer, "%.17g", *float64);
    return buffer;
}

bool Field::set(const std::string& value) {
    long long whole = 0;
    // Only the one non-null pointer gets a parse. If that parse fails, the chain falls through to
    // the float64 test and returns false, leaving integer values as they were. Example: "1.5" on
    // an int32 field fails parseWhole, float64 is null, so set returns false.
    if (int32 != nullptr && parseWhole(value, INT32_MIN, INT32_MAX, &whole)) *int32 = static_cast<int32_t>(whole);
    else if (int8 != nullptr && parseWhole(value, INT8_MIN, INT8_MAX, &whole)) *int8 = static_cast<int8_t>(whole);
    else if (uint8 != nullptr && parseWhole(value, 0, UINT8_MAX, &whole)) *uint8 = static_cast<uint8_t>(whole);
    else if (float64 == nullptr || !parseReal(value, float64)) return false;
    return true;
}

bool Field::sameAs(const Field& other) const {
    // `other` must be the same kind of field, because only this field's pointer is checked before
    // the other's is dereferenced.
    if (int32 != nullptr) return *int32 == *other.int32;
    if (int8 != nullptr) return *int8 == *other.int8;
    if (uint8 != nullptr) return *uint8 == *other.uint8;
    // Compares bits: a NaN equals a NaN with the same bits, and 0.0 differs from -0.0.
    return std::memcmp(float64, other.float64, sizeof(double)) == 0;
}

std::vector<Field> unitFields(ins::RetainedUnit& u) {
    // This order is the file order that show prints and that check pairs up by index. Names must
    // be unique, since setField takes the first match.
    std::vector<Field> fields = {
        realField("position.latitude", u.position.latitude),
        realField("position.longitude", u.position.longitude),
        intField("dimmerLevel", u.dimmerLevel),
        intField("waypointSelector", u.waypointSelector),
        intField("dataSelector", u.dataSelector),
        intField("legSwitchManual", u.legSwitchManual),
    };
    for (std::size_t s = 0; s < ins::state_layout::kStationCount; ++s) {
        fields.push_back(realField(indexed("dmeStations[%zu].latitude", s), u.dmeStations[s].latitude));
        fields.push_back(realField(indexed("dmeStations[%zu].longitude", s), u.dmeStations[s].longitude));
    }
    for (std::size_t s = 0; s < ins::state_layout::kStationCount; ++s) {
        Field f;
        f.name = indexed("dmeStationElevation[%zu]", s);
        f.int8 = &u.dmeStationElevation[s];
        fields.push_back(f);
    }
    for (std::size_t s = 0; s < ins::state_layout::kStationCount; ++s) {
        Field f;
        f.name = indexed("dmeStationEntered[%zu]", s);
        f.uint8 = &u.dmeStationEntered[s];
        fields.push_back(f);
    }
    fields.push_back(intField("operatingSeconds", u.operatingSeconds));
    fields.push_back(realField("batteryVoltage", u.batteryVoltage));
    fields.push_back(intField("failureDrawUnit", u.failureDrawUnit));
    fields.push_back(intField("failureDrawSteering", u.failureDrawSteering));
    fields.push_back(intField("failureDrawFaulty", u.failureDrawFaulty));
    fields.push_back(intField("lastNavDuration", u.lastNavDuration));
    return fields;
}

}  // namespace statefile
