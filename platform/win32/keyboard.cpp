// The keyboard source on Windows: DirectInput's system keyboard, buffered,
// with exclusive foreground access to the simulator's main window; or the
// host program's keyboard when the host exports one.
//
// The DirectInput 7 interfaces are used, whose buffered event record is the
// 16-byte one of KeyEvent.
#define DIRECTINPUT_VERSION 0x0700
#include <windows.h>
#include <dinput.h>

#include "platform/keyboard.h"
#include "platform/keyboard_host.h"

namespace platform {
namespace {

static_assert(sizeof(DIDEVICEOBJECTDATA) == sizeof(KeyEvent));

constexpr DWORD kDirectInputVersion = 0x0700;
// The simulator's main window, which the device must belong to.
constexpr const char kMainWindowClass[] = "FS98MAIN";
// What a step answers when the object it works on was never created.
constexpr int32_t kNoObject = -1;

bool useHost = false;
LPDIRECTINPUTA directInput = nullptr;
LPDIRECTINPUTDEVICEA keyboardDevice = nullptr;

// DI_OK is 0, so the HRESULT is the answer as it is: only DI_OK succeeds, and
// the positive notices (already acquired, buffer overflow) count as failures.
int32_t result(HRESULT hr) { return static_cast<int32_t>(hr); }

}  // namespace

int32_t keyboardCreateInput(void* moduleInstance) {
    useHost = hostkeyboard::available();
    if (useHost) return hostkeyboard::createInput();
    return result(DirectInputCreateA(static_cast<HINSTANCE>(moduleInstance), kDirectInputVersion, &directInput, nullptr));
}

int32_t keyboardCreateDevice() {
    if (useHost) return hostkeyboard::createDevice();
    if (directInput == nullptr) return kNoObject;
    return result(directInput->CreateDevice(GUID_SysKeyboard, &keyboardDevice, nullptr));
}

int32_t keyboardSetDataFormat() {
    if (useHost) return hostkeyboard::hasDevice() ? 0 : kNoObject;
    if (keyboardDevice == nullptr) return kNoObject;
    return result(keyboardDevice->SetDataFormat(&c_dfDIKeyboard));
}

int32_t keyboardSetCooperativeLevel() {
    if (useHost) return hostkeyboard::hasDevice() ? 0 : kNoObject;
    if (keyboardDevice == nullptr) return kNoObject;
    HWND mainWindow = FindWindowA(kMainWindowClass, nullptr);
    return result(keyboardDevice->SetCooperativeLevel(mainWindow, DISCL_EXCLUSIVE | DISCL_FOREGROUND));
}

int32_t keyboardSetBufferSize(uint32_t events) {
    if (useHost) return hostkeyboard::setBufferSize(events);
    if (keyboardDevice == nullptr) return kNoObject;
    DIPROPDWORD property = {};
    property.diph.dwSize = sizeof(DIPROPDWORD);
    property.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    property.diph.dwObj = 0;
    property.diph.dwHow = DIPH_DEVICE;
    property.dwData = events;
    return result(keyboardDevice->SetProperty(DIPROP_BUFFERSIZE, &property.diph));
}

int32_t keyboardAcquire() {
    if (useHost) return hostkeyboard::acquire();
    if (keyboardDevice == nullptr) return kNoObject;
    return result(keyboardDevice->Acquire());
}

int32_t keyboardUnacquire() {
    if (useHost) return hostkeyboard::unacquire();
    if (keyboardDevice == nullptr) return kNoObject;
    return result(keyboardDevice->Unacquire());
}

int32_t keyboardGetDeviceData(KeyEvent* events, uint32_t* count) {
    if (useHost) return hostkeyboard::getDeviceData(events, count);
    if (keyboardDevice == nullptr) {
        *count = 0;
        return kNoObject;
    }
    DWORD n = *count;
    HRESULT hr = keyboardDevice->GetDeviceData(sizeof(DIDEVICEOBJECTDATA),
                                               reinterpret_cast<LPDIDEVICEOBJECTDATA>(events), &n, 0);
    *count = FAILED(hr) ? 0 : static_cast<uint32_t>(n);
    return result(hr);
}

bool keyboardHasDevice() { return useHost ? hostkeyboard::hasDevice() : keyboardDevice != nullptr; }
bool keyboardHasInput() { return useHost ? hostkeyboard::hasInput() : directInput != nullptr; }

void keyboardReleaseDevice() {
    if (useHost) return hostkeyboard::releaseDevice();
    if (keyboardDevice == nullptr) return;
    keyboardDevice->Release();
    keyboardDevice = nullptr;
}

void keyboardReleaseInput() {
    if (useHost) return hostkeyboard::releaseInput();
    if (directInput == nullptr) return;
    directInput->Release();
    directInput = nullptr;
}

}  // namespace platform
