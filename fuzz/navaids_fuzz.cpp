// Navaid lists: any bytes are read or refused with a message naming the line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_messages.h"
#include "host/module.h"
#include "host/navaids.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        host::parseNavaids(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt");
    } catch (const host::HostError& e) {
        fuzz::requirePrintableMessage(e.what());
    }
    return 0;
}
