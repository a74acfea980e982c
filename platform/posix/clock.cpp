/*
 * Gives the POSIX answers for the system table. The tick and counter clocks come from
 * CLOCK_MONOTONIC in nanoseconds, and local time comes from CLOCK_REALTIME.
 */
#include <time.h>

#include <cerrno>

#include "platform/clock_os.h"

namespace platform::osclock {
namespace {

int64_t monotonicNanoseconds() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before the multiply, so a 32-bit tv_sec cannot overflow.
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

int64_t wallClockSeconds() { return static_cast<int64_t>(time(nullptr)); }

// Cutting to 32 bits wraps every 2^32 ms, about 49.7 days.
uint32_t tickCountMs() { return static_cast<uint32_t>(monotonicNanoseconds() / 1000000); }

int64_t performanceCounter() { return monotonicNanoseconds(); }

// One counter tick is one nanosecond.
int64_t performanceFrequency() { return 1000000000; }

void localTime(HostLocalTime* out) {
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
    timespec wait = {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    // An interrupted nanosleep writes the time left into wait, so the loop sleeps only the
    // remainder.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

}  // namespace

constinit const HostServices systemServices = systemTable(wallClockSeconds, tickCountMs, performanceCounter,
                                                          performanceFrequency, localTime, sleepMs);

}  // namespace platform::osclock
