#include "platform/clock.h"

#include <windows.h>

#include <ctime>

namespace platform {

const HostServices* hostServices() {
    // The host program exports the table from its executable; the simulator
    // exports none, and then the system answers.
    static const HostServices* const services = [] {
        auto* found = reinterpret_cast<const HostServices*>(
            GetProcAddress(GetModuleHandleA(nullptr), HOST_SERVICES_SYMBOL));
        return found != nullptr && found->version >= HOST_SERVICES_FIRST_VERSION ? found : nullptr;
    }();
    return services;
}

int64_t wallClockSeconds() {
    const HostServices* host = hostServices();
    if (host != nullptr && host->wall_clock_seconds != nullptr) return host->wall_clock_seconds();
    return static_cast<int64_t>(std::time(nullptr));
}

uint32_t tickCountMs() {
    const HostServices* host = hostServices();
    if (host != nullptr && host->tick_count_ms != nullptr) return host->tick_count_ms();
    return GetTickCount();
}

int64_t performanceCounter() {
    const HostServices* host = hostServices();
    if (host != nullptr && host->performance_counter != nullptr) return host->performance_counter();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

int64_t performanceFrequency() {
    const HostServices* host = hostServices();
    if (host != nullptr && host->performance_frequency != nullptr) return host->performance_frequency();
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

void localTime(HostLocalTime* out) {
    const HostServices* host = hostServices();
    if (host != nullptr && host->local_time != nullptr) {
        host->local_time(out);
        return;
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    out->year = now.wYear;
    out->month = now.wMonth;
    out->day = now.wDay;
    out->hour = now.wHour;
    out->minute = now.wMinute;
    out->second = now.wSecond;
    out->millisecond = now.wMilliseconds;
}

void sleepMs(uint32_t milliseconds) {
    const HostServices* host = hostServices();
    if (host != nullptr && host->sleep_ms != nullptr) {
        host->sleep_ms(milliseconds);
        return;
    }
    Sleep(milliseconds);
}

bool hostRandomSeed(uint32_t* seed) {
    const HostServices* host = hostServices();
    return host != nullptr && host->random_seed != nullptr && host->random_seed(seed) != 0;
}

}  // namespace platform
