// The keyboard source of PC keyboard mode: a buffered keyboard device that
// reports key presses and releases by scan code.
//
// The operations follow the device's own life: a keyboard input object, a
// device on it, its data format, exclusive foreground access to the host's
// main window, an event buffer; then acquire, read and unacquire; finally
// release. Each answers 0 for success; any other value is a failure, also
// the "already acquired" and "buffer overflowed" notices, because the caller
// must treat those as failures too.
//
// On Windows the source is DirectInput unless the host program exports
// keyboard entries in its HostServices table; elsewhere only the host's
// table can give a keyboard, and without one the first step fails.
#pragma once

#include <cstdint>

namespace platform {

// One buffered event, laid out as the device delivers it (16 bytes): the
// scan code, the key state with bit 0x80 set while pressed, and the
// device's time stamp and sequence number.
struct KeyEvent {
    uint32_t scanCode;
    uint32_t data;
    uint32_t timeStamp;
    uint32_t sequence;
};
static_assert(sizeof(KeyEvent) == 16);

constexpr uint32_t kKeyPressedBit = 0x80;

// The five set-up steps, to be called in this order, each only after the
// previous one succeeded.
int32_t keyboardCreateInput(void* moduleInstance);
int32_t keyboardCreateDevice();
int32_t keyboardSetDataFormat();
int32_t keyboardSetCooperativeLevel();
int32_t keyboardSetBufferSize(uint32_t events);

int32_t keyboardAcquire();
int32_t keyboardUnacquire();

// Reads up to *count buffered events into `events`; *count becomes the number
// read (also when the answer is a failure such as an overflow).
int32_t keyboardGetDeviceData(KeyEvent* events, uint32_t* count);

// What exists so far, and releasing it (each does nothing when absent).
bool keyboardHasDevice();
bool keyboardHasInput();
void keyboardReleaseDevice();
void keyboardReleaseInput();

}  // namespace platform
