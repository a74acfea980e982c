// The operating system's own clocks, behind the host-first dispatch of
// clock.h: one backend per system (posix/clock.cpp, win32/clock.cpp).
// Nothing but platform/clock.cpp calls these.
#pragma once

#include <cstdint>

#include "panel/host_services.h"

namespace platform::osclock {

// The table the host program exports from its executable under
// HOST_SERVICES_SYMBOL, whatever its version; null when there is none.
const HostServices* findHostServices();

int64_t wallClockSeconds();
uint32_t tickCountMs();
int64_t performanceCounter();
int64_t performanceFrequency();
void localTime(HostLocalTime* out);
void sleepMs(uint32_t milliseconds);

}  // namespace platform::osclock
