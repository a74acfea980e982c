/*
 * Forwards the keyboard steps to the host's table, but only while that table carries every
 * keyboard entry. Two flags follow the set-up: createInput only records that input exists, and
 * createDevice calls the host and records whether it succeeded. Buffer size, acquire, unacquire
 * and reading all answer kNoKeyboard until a device exists. The table is checked afresh on each
 * call.
 */
#include "platform/keyboard_host.h"

#include "platform/host_table.h"

namespace platform::hostkeyboard {
namespace {

// Any nonzero answer will do for a failure; this one names "no keyboard".
constexpr int32_t kNoKeyboard = -1;

bool inputCreated = false;
bool deviceCreated = false;

const HostServices* keyboardHost() {
    const HostServices* host = hostServices();
    if (host == nullptr || host->version < HOST_SERVICES_KEYBOARD_VERSION) return nullptr;
    // A partial set counts as no keyboard, so no step ever calls a null entry.
    bool complete = host->keyboard_create != nullptr && host->keyboard_set_buffer != nullptr &&
                    host->keyboard_acquire != nullptr && host->keyboard_unacquire != nullptr &&
                    host->keyboard_read != nullptr && host->keyboard_release != nullptr;
    return complete ? host : nullptr;
}

}  // namespace

bool available() { return keyboardHost() != nullptr; }

int32_t createInput() {
    if (!available()) return kNoKeyboard;
    inputCreated = true;
    return 0;
}

int32_t createDevice() {
    const HostServices* host = keyboardHost();
    if (!inputCreated || host == nullptr) return kNoKeyboard;
    int32_t result = host->keyboard_create();
    // A failed create leaves deviceCreated false, so the later steps refuse rather than reach the
    // host.
    deviceCreated = result == 0;
    return result;
}

int32_t setBufferSize(uint32_t events) {
    const HostServices* host = keyboardHost();
    if (!deviceCreated || host == nullptr) return kNoKeyboard;
    return host->keyboard_set_buffer(events);
}

int32_t acquire() {
    const HostServices* host = keyboardHost();
    if (!deviceCreated || host == nullptr) return kNoKeyboard;
    return host->keyboard_acquire();
}

int32_t unacquire() {
    const HostServices* host = keyboardHost();
    if (!deviceCreated || host == nullptr) return kNoKeyboard;
    return host->keyboard_unacquire();
}

int32_t getDeviceData(KeyEvent* events, uint32_t* count) {
    const HostServices* host = keyboardHost();
    if (!deviceCreated || host == nullptr) {
        *count = 0;
        return kNoKeyboard;
    }
    // The host's record and ours are the same 16 bytes, field for field.
    static HostKeyEvent taken[64];
    // The host fills a static array of 64 events, so a request for 100 asks for 64.
    uint32_t wanted = *count < 64 ? *count : 64;
    int32_t result = host->keyboard_read(taken, &wanted);
    // Whatever the host reports, *count never grows past what the caller asked for.
    if (wanted > *count) wanted = *count;
    for (uint32_t i = 0; i < wanted; ++i)
        events[i] = {taken[i].scan_code, taken[i].data, taken[i].time_stamp, taken[i].sequence};
    *count = wanted;
    return result;
}

bool hasDevice() { return deviceCreated; }
bool hasInput() { return inputCreated; }

void releaseDevice() {
    const HostServices* host = keyboardHost();
    if (deviceCreated && host != nullptr) host->keyboard_release();
    // Cleared even when the host's entries have gone, so hasDevice is false after any release.
    deviceCreated = false;
}

// There is no host call for the input; only the flag is cleared.
void releaseInput() { inputCreated = false; }

}  // namespace platform::hostkeyboard
