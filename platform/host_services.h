// Services a host program can offer the modules in place of the operating
// system: every clock a module reads and the PC keyboard. A host that wants
// to own time exports one table of this layout under HOST_SERVICES_SYMBOL
// from its own executable; the modules' platform layer looks it up once at
// load and falls back to the operating system when it is absent (as in the
// real simulator). Any entry may be null, which also means "ask the OS".
#pragma once

#include <cstdint>

extern "C" {

struct HostLocalTime {
    int32_t year, month, day;
    int32_t hour, minute, second, millisecond;
};

struct HostServices {
    int32_t version;  // HOST_SERVICES_VERSION
    int32_t reserved;
    // Calendar clock in whole seconds since 1970.
    int64_t (*wall_clock_seconds)();
    // Milliseconds since some start, wrapping at 2^32.
    uint32_t (*tick_count_ms)();
    // High-resolution counter and its ticks per second.
    int64_t (*performance_counter)();
    int64_t (*performance_frequency)();
    // Local time with milliseconds.
    void (*local_time)(HostLocalTime* out);
    // Waits; a host running on virtual time advances its clocks instead.
    void (*sleep_ms)(uint32_t milliseconds);
    // A seed for the modules' random sources; returns 0 when the host gives
    // none (the module then seeds from the clock).
    int32_t (*random_seed)(uint32_t* seed);
};

}  // extern "C"

#define HOST_SERVICES_SYMBOL "HostServices"
enum : int32_t { HOST_SERVICES_VERSION = 1 };
