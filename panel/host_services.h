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

// One buffered keyboard event: the key's scan code (the PC set-1 codes, with
// 0x80 added for the extended keys such as the arrows, Page Up and the
// numeric Enter), `data` with bit 0x80 set when the key went down and clear
// when it came up, a time stamp in milliseconds and a sequence number.
struct HostKeyEvent {
    uint32_t scan_code;
    uint32_t data;
    uint32_t time_stamp;
    uint32_t sequence;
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

    // --- From version 2 on: the PC keyboard. -----------------------------
    // One keyboard device that buffers key presses and releases while it is
    // acquired. Every entry but release answers 0 for success and nonzero
    // for any failure or notice (already acquired, buffer overflowed). With
    // any of them null there is no keyboard.
    //
    // Creates the device afresh (nothing acquired, nothing buffered).
    int32_t (*keyboard_create)(void);
    // Room for that many events; until set, reading fails.
    int32_t (*keyboard_set_buffer)(uint32_t events);
    // While acquired, presses and releases are buffered; unacquiring drops
    // what was buffered. Acquiring an acquired device answers nonzero.
    int32_t (*keyboard_acquire)(void);
    int32_t (*keyboard_unacquire)(void);
    // Takes up to *count buffered events, oldest first, and sets *count to
    // the number taken. Nonzero when not acquired (nothing taken) and when
    // events were lost to a full buffer since the last read (the events kept
    // are still taken).
    int32_t (*keyboard_read)(HostKeyEvent* events, uint32_t* count);
    void (*keyboard_release)(void);

    // --- From version 3 on: file faults for tests. ------------------------
    // Asked before a file is replaced (platform/file_store.h): 0 lets the
    // replacement go ahead; FILE_FAULT_CREATE makes creating the temporary
    // file fail, as in a read-only folder; FILE_FAULT_WRITE makes the write
    // fail after the temporary file was created. Null: no faults.
    int32_t (*file_fault)(const char* path);

    // --- From version 4 on: the shared-memory block's name. ---------------
    // The name the module gives its block for this run instead of its own,
    // so that runs side by side (tests) each have a block of their own. Null,
    // or an entry answering null or "", keeps the module's own name.
    const char* (*shared_block_name)(void);
};

}  // extern "C"

#define HOST_SERVICES_SYMBOL "HostServices"
// Version 2 appended the keyboard entries, version 3 the file faults and
// version 4 the block name; a table of an earlier version ends before them
// and is still accepted.
enum : int32_t {
    HOST_SERVICES_VERSION = 4,
    HOST_SERVICES_FIRST_VERSION = 1,
    HOST_SERVICES_KEYBOARD_VERSION = 2,
    HOST_SERVICES_FILE_FAULT_VERSION = 3,
    HOST_SERVICES_BLOCK_NAME_VERSION = 4,
};
enum : int32_t { FILE_FAULT_NONE = 0, FILE_FAULT_CREATE = 1, FILE_FAULT_WRITE = 2 };
