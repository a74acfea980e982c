// Without DirectInput the only keyboard is the host program's; with a host
// that exports none, creating the input object fails.
#include "platform/keyboard.h"

#include "platform/keyboard_host.h"

namespace platform {

int32_t keyboardCreateInput(void*) { return hostkeyboard::createInput(); }
int32_t keyboardCreateDevice() { return hostkeyboard::createDevice(); }
// The host delivers its events in the one format there is.
int32_t keyboardSetDataFormat() { return hostkeyboard::hasDevice() ? 0 : -1; }
// The host's keyboard belongs to the host's panel window alone.
int32_t keyboardSetCooperativeLevel() { return hostkeyboard::hasDevice() ? 0 : -1; }
int32_t keyboardSetBufferSize(uint32_t events) { return hostkeyboard::setBufferSize(events); }
int32_t keyboardAcquire() { return hostkeyboard::acquire(); }
int32_t keyboardUnacquire() { return hostkeyboard::unacquire(); }
int32_t keyboardGetDeviceData(KeyEvent* events, uint32_t* count) { return hostkeyboard::getDeviceData(events, count); }
bool keyboardHasDevice() { return hostkeyboard::hasDevice(); }
bool keyboardHasInput() { return hostkeyboard::hasInput(); }
void keyboardReleaseDevice() { hostkeyboard::releaseDevice(); }
void keyboardReleaseInput() { hostkeyboard::releaseInput(); }

}  // namespace platform
