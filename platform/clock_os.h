// The operating system's own clocks, behind the host-first dispatch of
// clock.h: one backend per system (posix/clock.cpp, win32/clock.cpp).
// Nothing but platform/clock.cpp reads these.
#pragma once

#include <cstdint>

#include "panel/host_services.h"

namespace platform::osclock {

// The system's answers in the layout of the host's table: the clock and
// wait entries are set, the random seed and the keyboard are null. Each
// backend defines it with systemTable.
extern const HostServices systemServices;

// The entries the system cannot give (the seed, the keyboard) stay null.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
constexpr HostServices systemTable(int64_t (*wallClockSeconds)(), uint32_t (*tickCountMs)(),
                                   int64_t (*performanceCounter)(), int64_t (*performanceFrequency)(),
                                   void (*localTime)(HostLocalTime*), void (*sleepMs)(uint32_t)) {
    return {.version = HOST_SERVICES_VERSION, .wall_clock_seconds = wallClockSeconds, .tick_count_ms = tickCountMs,
            .performance_counter = performanceCounter, .performance_frequency = performanceFrequency,
            .local_time = localTime, .sleep_ms = sleepMs};
}
#pragma GCC diagnostic pop

}  // namespace platform::osclock
