// The clocks a module reads, and waiting.
//
// Each answer comes from the host program's HostServices table when the host
// exports one (so that a host running on virtual time owns every clock and a
// wait advances that time instead of blocking), and from the operating system
// otherwise, entry by entry.
#pragma once

#include <cstdint>

#include "panel/host_services.h"

namespace platform {

// Calendar clock in whole seconds since 1970.
int64_t wallClockSeconds();

// Milliseconds since some start, wrapping at 2^32.
uint32_t tickCountMs();

// High-resolution counter and its ticks per second.
int64_t performanceCounter();
int64_t performanceFrequency();

// Local time with milliseconds.
void localTime(HostLocalTime* out);

void sleepMs(uint32_t milliseconds);

// The operating system's millisecond clock, whatever the host gives: for
// pacing work by real time (how often to look for a missing library), never
// for anything the simulation sees.
uint32_t systemTickCountMs();

// True and *seed set when the host gives a seed for the random sources.
bool hostRandomSeed(uint32_t* seed);

}  // namespace platform
