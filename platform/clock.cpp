// Every clock asks the host's table first, entry by entry, and the operating
// system (clock_os.h) when the host has no table or leaves the entry null.
#include "platform/clock.h"

#include "platform/clock_os.h"

namespace platform {

const HostServices* hostServices() {
    static const HostServices* const services = [] {
        const HostServices* found = osclock::findHostServices();
        return found != nullptr && found->version >= HOST_SERVICES_FIRST_VERSION ? found : nullptr;
    }();
    return services;
}

int64_t wallClockSeconds() {
    const HostServices* host = hostServices();
    if (host != nullptr && host->wall_clock_seconds != nullptr) return host->wall_clock_seconds();
    return osclock::wallClockSeconds();
}

uint32_t tickCountMs() {
    const HostServices* host = hostServices();
    if (host != nullptr && host->tick_count_ms != nullptr) return host->tick_count_ms();
    return osclock::tickCountMs();
}

int64_t performanceCounter() {
    const HostServices* host = hostServices();
    if (host != nullptr && host->performance_counter != nullptr) return host->performance_counter();
    return osclock::performanceCounter();
}

int64_t performanceFrequency() {
    const HostServices* host = hostServices();
    if (host != nullptr && host->performance_frequency != nullptr) return host->performance_frequency();
    return osclock::performanceFrequency();
}

void localTime(HostLocalTime* out) {
    const HostServices* host = hostServices();
    if (host != nullptr && host->local_time != nullptr) {
        host->local_time(out);
        return;
    }
    osclock::localTime(out);
}

void sleepMs(uint32_t milliseconds) {
    const HostServices* host = hostServices();
    if (host != nullptr && host->sleep_ms != nullptr) {
        host->sleep_ms(milliseconds);
        return;
    }
    osclock::sleepMs(milliseconds);
}

bool hostRandomSeed(uint32_t* seed) {
    const HostServices* host = hostServices();
    return host != nullptr && host->random_seed != nullptr && host->random_seed(seed) != 0;
}

}  // namespace platform
