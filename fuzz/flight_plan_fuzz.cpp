// Flight plans: any bytes are read or refused with a one-line message that
// names the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_messages.h"
#include "host/crew/flight_plan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        crew::parseFlightPlan(std::string(reinterpret_cast<const char*>(data), size), "fuzz.pln");
    } catch (const crew::PlanError& e) {
        fuzz::requirePrintableMessage(e.what());
    }
    return 0;
}
