/*
 * Fills a HostServices table at compile time with the operating system's clocks and sleep, each a
 * thin wrapper over one Windows or C library call.
 */
#include <windows.h>

#include <ctime>

#include "platform/clock_os.h"

namespace platform::osclock {
namespace {

int64_t wallClockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// GetTickCount is a 32-bit millisecond count, so it wraps to zero after about 49.7 days of uptime.
uint32_t tickCountMs() { return GetTickCount(); }

int64_t performanceCounter() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

// Ticks per second of performanceCounter: dividing a difference of two counts by it gives seconds.
int64_t performanceFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

void localTime(HostLocalTime* out) {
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

void sleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace

constinit const HostServices systemServices = systemTable(wallClockSeconds, tickCountMs, performanceCounter,
                                                          performanceFrequency, localTime, sleepMs);

}  // namespace platform::osclock
