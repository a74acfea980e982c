#include "platform/clock.h"

#include <dlfcn.h>
#include <time.h>

#include <cerrno>

namespace platform {
namespace {

int64_t monotonicNanoseconds() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

}  // namespace

const HostServices* hostServices() {
    // The host program exports the table from its executable; dlsym on the
    // global scope finds it there and nowhere else that matters.
    static const HostServices* const services = [] {
        auto* found = static_cast<const HostServices*>(dlsym(RTLD_DEFAULT, HOST_SERVICES_SYMBOL));
        return found != nullptr && found->version >= HOST_SERVICES_FIRST_VERSION ? found : nullptr;
    }();
    return services;
}

int64_t wallClockSeconds() {
    const HostServices* host = hostServices();
    if (host != nullptr && host->wall_clock_seconds != nullptr) return host->wall_clock_seconds();
    return static_cast<int64_t>(time(nullptr));
}

uint32_t tickCountMs() {
    const HostServices* host = hostServices();
    if (host != nullptr && host->tick_count_ms != nullptr) return host->tick_count_ms();
    return static_cast<uint32_t>(monotonicNanoseconds() / 1000000);
}

int64_t performanceCounter() {
    const HostServices* host = hostServices();
    if (host != nullptr && host->performance_counter != nullptr) return host->performance_counter();
    return monotonicNanoseconds();
}

int64_t performanceFrequency() {
    const HostServices* host = hostServices();
    if (host != nullptr && host->performance_frequency != nullptr) return host->performance_frequency();
    return 1000000000;
}

void localTime(HostLocalTime* out) {
    const HostServices* host = hostServices();
    if (host != nullptr && host->local_time != nullptr) {
        host->local_time(out);
        return;
    }
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local = {};
    localtime_r(&now.tv_sec, &local);
    out->year = local.tm_year + 1900;
    out->month = local.tm_mon + 1;
    out->day = local.tm_mday;
    out->hour = local.tm_hour;
    out->minute = local.tm_min;
    out->second = local.tm_sec;
    out->millisecond = static_cast<int32_t>(now.tv_nsec / 1000000);
}

void sleepMs(uint32_t milliseconds) {
    const HostServices* host = hostServices();
    if (host != nullptr && host->sleep_ms != nullptr) {
        host->sleep_ms(milliseconds);
        return;
    }
    timespec wait = {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

bool hostRandomSeed(uint32_t* seed) {
    const HostServices* host = hostServices();
    return host != nullptr && host->random_seed != nullptr && host->random_seed(seed) != 0;
}

}  // namespace platform
