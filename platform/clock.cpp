// Every clock asks the host's table first, entry by entry, and the operating
// system (clock_os.h) when the host has no table or leaves the entry null.
#include "platform/clock.h"

#include "platform/clock_os.h"
#include "platform/host_table.h"

namespace platform {
namespace {

// The host's entry when it gives one, the system's otherwise.
template <typename Entry>
Entry entry(Entry HostServices::*field) {
    const HostServices* host = hostServices();
    if (host != nullptr && host->*field != nullptr) return host->*field;
    return osclock::systemServices.*field;
}

}  // namespace

int64_t wallClockSeconds() { return entry(&HostServices::wall_clock_seconds)(); }

uint32_t tickCountMs() { return entry(&HostServices::tick_count_ms)(); }

int64_t performanceCounter() { return entry(&HostServices::performance_counter)(); }

int64_t performanceFrequency() { return entry(&HostServices::performance_frequency)(); }

void localTime(HostLocalTime* out) { entry(&HostServices::local_time)(out); }

void sleepMs(uint32_t milliseconds) { entry(&HostServices::sleep_ms)(milliseconds); }

uint32_t systemTickCountMs() { return osclock::systemServices.tick_count_ms(); }

bool hostRandomSeed(uint32_t* seed) {
    const HostServices* host = hostServices();
    return host != nullptr && host->random_seed != nullptr && host->random_seed(seed) != 0;
}

}  // namespace platform
