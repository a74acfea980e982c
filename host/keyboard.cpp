/*
 * Implements the keyboard device as a ring of 256 event slots, capped at the size the module asks
 * for. The typist's side (press and releaseKey through change) appends at first_ + count_, and
 * read takes from first_ and moves it on. create and release reset the whole object, so a module
 * must create, set a buffer size and acquire before any key change is buffered or read succeeds.
 * scanCodeFromText turns a key name or hex text into the scan code that press and releaseKey take.
 */
#include "host/keyboard.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace host {

// Assigning a fresh Keyboard also clears down_, the sequence counter and any buffered events, so
// creating again forgets keys held down.
int32_t Keyboard::create() {
    *this = Keyboard{};
    created_ = true;
    return kKeyboardOk;
}

int32_t Keyboard::setBuffer(uint32_t events) {
    if (!created_) return kKeyboardNoDevice;
    // Clamped to the ring's 256 slots. A size of 0 leaves the device unbuffered: change then
    // buffers nothing and read answers kKeyboardNotBuffered. Any resize drops buffered events.
    bufferSize_ = std::min(events, kMaxBuffer);
    first_ = count_ = 0;
    return kKeyboardOk;
}

int32_t Keyboard::acquire() {
    if (!created_) return kKeyboardNoDevice;
    if (acquired_) return kKeyboardNotice;
    acquired_ = true;
    return kKeyboardOk;
}

int32_t Keyboard::unacquire() {
    if (!created_) return kKeyboardNoDevice;
    if (!acquired_) return kKeyboardNotice;
    acquired_ = false;
    // Dropping the buffer also drops a pending overflow notice; down_ is kept, so held keys stay
    // known.
    first_ = count_ = 0;
    overflowed_ = false;
    return kKeyboardOk;
}

int32_t Keyboard::read(HostKeyEvent* events, uint32_t* count) {
    // The request is taken before *count is zeroed, so every failing answer reports 0 events.
    uint32_t wanted = *count;
    *count = 0;
    if (!created_) return kKeyboardNoDevice;
    if (bufferSize_ == 0) return kKeyboardNotBuffered;
    if (!acquired_) return kKeyboardNotAcquired;
    // Example: first_ 250, count_ 10, wanted 8 reads slots 250..255, 0 and 1, leaving first_ 2 and
    // count_ 2.
    uint32_t taken = std::min(wanted, count_);
    for (uint32_t i = 0; i < taken; ++i) events[i] = buffer_[(first_ + i) % kMaxBuffer];
    first_ = (first_ + taken) % kMaxBuffer;
    count_ -= taken;
    *count = taken;
    // The overflow notice comes once, together with whatever events this read took.
    if (overflowed_) {
        overflowed_ = false;
        return kKeyboardNotice;
    }
    return kKeyboardOk;
}

void Keyboard::release() { *this = Keyboard{}; }

void Keyboard::change(uint32_t scanCode, bool down, uint32_t timeMs) {
    // Masking keeps the index inside down_: 0x1C8 becomes 0xC8.
    scanCode &= 0xFF;
    // Key state is tracked even when unacquired, so a second press of a held key is ignored in
    // every state.
    if (down_[scanCode] == down) return;
    down_[scanCode] = down;
    // A device that is not acquired (or not set up) sees nothing.
    if (!acquired_ || bufferSize_ == 0) return;
    // When full, the new event is dropped and the oldest ones are kept.
    if (count_ >= bufferSize_) {
        overflowed_ = true;
        return;
    }
    // 0x80 marks a press. The sequence starts at 1 and counts only buffered events.
    buffer_[(first_ + count_) % kMaxBuffer] = {scanCode, down ? 0x80u : 0u, timeMs, ++sequence_};
    ++count_;
}

void Keyboard::press(uint32_t scanCode, uint32_t timeMs) { change(scanCode, true, timeMs); }
void Keyboard::releaseKey(uint32_t scanCode, uint32_t timeMs) { change(scanCode, false, timeMs); }

Keyboard& keyboard() {
    static Keyboard theKeyboard;
    return theKeyboard;
}

namespace {

struct KeyName {
    const char* name;
    uint32_t scanCode;
};

// The keys a CDU answers to, and a few more that a scenario may type to show
// that they are ignored.
constexpr KeyName kKeyNames[] = {
    {"ESCAPE", 0x01}, {"1", 0x02}, {"2", 0x03}, {"3", 0x04}, {"4", 0x05}, {"5", 0x06}, {"6", 0x07},
    {"7", 0x08}, {"8", 0x09}, {"9", 0x0A}, {"0", 0x0B}, {"RETURN", 0x1C}, {"ENTER", 0x1C}, {"SPACE", 0x39},
    {"NUMPAD7", 0x47}, {"NUMPAD8", 0x48}, {"NUMPAD9", 0x49}, {"SUBTRACT", 0x4A}, {"NUMPADMINUS", 0x4A},
    {"NUMPAD4", 0x4B}, {"NUMPAD5", 0x4C}, {"NUMPAD6", 0x4D}, {"ADD", 0x4E}, {"NUMPADPLUS", 0x4E},
    {"NUMPAD1", 0x4F}, {"NUMPAD2", 0x50}, {"NUMPAD3", 0x51}, {"NUMPAD0", 0x52}, {"DECIMAL", 0x53},
    {"NUMPADPERIOD", 0x53}, {"NUMPADENTER", 0x9C}, {"DIVIDE", 0xB5}, {"NUMPADSLASH", 0xB5},
    {"HOME", 0xC7}, {"UP", 0xC8}, {"PRIOR", 0xC9}, {"PGUP", 0xC9}, {"PAGEUP", 0xC9}, {"LEFT", 0xCB},
    {"RIGHT", 0xCD}, {"END", 0xCF}, {"DOWN", 0xD0}, {"NEXT", 0xD1}, {"PGDN", 0xD1}, {"PAGEDOWN", 0xD1},
    {"INSERT", 0xD2}, {"DELETE", 0xD3},
};

}  // namespace

// Names are tried before hex, case-insensitively. Hex means "0x" and one or two digits, so "0xc8"
// gives 200, "0x0" is refused by the range check and "0x100" by its length.
std::optional<uint32_t> scanCodeFromText(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::string upper;
    for (unsigned char c : text) upper += char(std::toupper(c));
    for (const KeyName& key : kKeyNames)
        if (upper == key.name) return key.scanCode;
    // Numbers only in hex: a bare "8" is the main row's key 8.
    if (upper.size() < 3 || upper.size() > 4 || upper[0] != '0' || upper[1] != 'X') return std::nullopt;
    const std::string digits = upper.substr(2);
    for (char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    unsigned long value = std::strtoul(digits.c_str(), nullptr, 16);
    if (value < 1 || value > 255) return std::nullopt;
    return static_cast<uint32_t>(value);
}

}  // namespace host
