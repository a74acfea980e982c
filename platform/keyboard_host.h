// The keyboard of a host program that exports one in its HostServices
// table: the keyboard source on every platform when the host gives it.
#pragma once

#include <cstdint>

#include "platform/keyboard.h"

namespace platform::hostkeyboard {

// True when the host's table carries a complete set of keyboard entries.
bool available();

// The same operations as the keyboard source; each answers 0 for success.
int32_t createInput();
int32_t createDevice();
int32_t setBufferSize(uint32_t events);
int32_t acquire();
int32_t unacquire();
int32_t getDeviceData(KeyEvent* events, uint32_t* count);
bool hasDevice();
bool hasInput();
void releaseDevice();
void releaseInput();

}  // namespace platform::hostkeyboard
