// The host's PC keyboard: one buffered keyboard device that the modules
// create, acquire and read through the host's service table, and that
// scenarios type on by scan code.
//
// It behaves as the device the modules expect on Windows: key changes are
// buffered only while the device is acquired, the buffer holds as many
// events as the module asked for and reports an overflow once at the next
// read, acquiring an acquired device and unacquiring a free one answer with
// a notice rather than success, and unacquiring drops the buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "panel/host_services.h"

namespace host {

// Answers of the device: 0 success; the notices and failures are nonzero.
enum KeyboardAnswer : int32_t {
    kKeyboardOk = 0,
    kKeyboardNotice = 1,          // already acquired, not acquired, or overflow
    kKeyboardNoDevice = -1,       // not created
    kKeyboardNotAcquired = -2,    // reading a device that is not acquired
    kKeyboardNotBuffered = -3,    // reading before a buffer size was set
};

class Keyboard {
public:
    // The device's side, as the service table calls it.
    int32_t create();
    int32_t setBuffer(uint32_t events);
    int32_t acquire();
    int32_t unacquire();
    int32_t read(HostKeyEvent* events, uint32_t* count);
    void release();

    // The typist's side. A press of a key that is down, or a release of a key
    // that is up, changes nothing and buffers nothing.
    void press(uint32_t scanCode, uint32_t timeMs);
    void releaseKey(uint32_t scanCode, uint32_t timeMs);

    bool created() const { return created_; }
    bool acquired() const { return acquired_; }
    uint32_t buffered() const { return count_; }

private:
    void change(uint32_t scanCode, bool down, uint32_t timeMs);

    static constexpr uint32_t kMaxBuffer = 256;
    bool created_ = false;
    bool acquired_ = false;
    bool overflowed_ = false;
    uint32_t bufferSize_ = 0;
    uint32_t sequence_ = 0;
    bool down_[256] = {};
    HostKeyEvent buffer_[kMaxBuffer] = {};
    uint32_t first_ = 0, count_ = 0;
};

// The host program's one keyboard.
Keyboard& keyboard();

// A scan code from its number in hex (0x01..0xFF) or its key name ("1" for
// the main row's 1, "NUMPAD8", "NUMPADENTER", "PGUP" or "PRIOR", "DIVIDE",
// "HOME", ...), case-insensitive; nothing when unknown.
std::optional<uint32_t> scanCodeFromText(const std::string& text);

}  // namespace host
