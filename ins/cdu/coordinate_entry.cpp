#include "ins/cdu/coordinate_entry.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace ins {
namespace {

// The buffer text is a char[8]; one byte stays for the terminator whatever
// maxDigits the record holds.
constexpr int32_t kLongestText = static_cast<int32_t>(sizeof(EntryBuffer{}.text)) - 1;

// Whole steps of 0.0001 degree from the exact value. Less than a tenth of a
// minute (0.00167 degree) is ever needed, so this bound is never reached by a
// value the display can show.
constexpr int32_t kDisplayMatchSteps = 20;
constexpr double kDisplayMatchStep = 0.0001;

// Degrees, whole minutes and tenths of a minute as the displays write them:
// minutes and tenths truncated, never rounded.
void formatAsDisplayed(double degrees, char (&out)[16]) {
    const double d = std::trunc(degrees);
    const double m = (degrees - d) * 60.0;
    const double mm = std::trunc(m);
    const double t = std::trunc((m - mm) * 10.0);
    std::snprintf(out, sizeof out, "%d%02d%01d", static_cast<int>(d), static_cast<int>(mm), static_cast<int>(t));
}

// The typed digits as a number; false for anything but 1..7 digits.
bool readDigits(const char* text, int32_t& value) {
    value = 0;
    int32_t length = 0;
    for (; length <= kLongestText && text[length] != '\0'; ++length) {
        if (text[length] < '0' || text[length] > '9') return false;
        value = value * 10 + (text[length] - '0');
    }
    return length > 0 && length <= kLongestText;
}

}  // namespace

void shiftDigit(EntryBuffer& buffer, int32_t digit, DisplayField& display) {
    if (digit < 0 || digit > 9) return;
    if (buffer.count >= buffer.maxDigits) return;
    const int32_t width = buffer.maxDigits < kLongestText ? buffer.maxDigits : kLongestText;
    const int32_t length = static_cast<int32_t>(strnlen(buffer.text, kLongestText));
    if (length < width) {
        buffer.text[length] = static_cast<char>('0' + digit);
        buffer.text[length + 1] = '\0';
    } else {
        // The window is full: the oldest digit drops out on the left.
        std::memmove(buffer.text, buffer.text + 1, static_cast<size_t>(length - 1));
        buffer.text[length - 1] = static_cast<char>('0' + digit);
        buffer.text[length] = '\0';
    }
    buffer.count += 1;
    std::memcpy(display.text, buffer.text, sizeof display.text);
    bumpChangeCounts(display.changeCount);
}

bool parseCoordinate(int32_t limit, const char* text, double& degrees) {
    int32_t v = 0;
    if (!readDigits(text, v)) return false;
    const int32_t t = v % 10;
    int32_t mm = (v / 10) % 100;
    int32_t dd = v / 1000;
    // Minutes 60..99 are accepted and carried into the degrees.
    if (mm >= 60) {
        dd += 1;
        mm -= 60;
    }
    if (!(dd < limit || (dd == limit && mm == 0 && t == 0))) return false;

    char typed[16];
    std::snprintf(typed, sizeof typed, "%d%02d%01d", dd, mm, t);
    // The exact value may lie a hair below the typed tenth and then show one
    // tenth less; moving up in small steps finds the value that shows as
    // typed.
    double x = dd + (mm + t * 0.1) * (1.0 / 60);
    for (int32_t step = 0; step <= kDisplayMatchSteps; ++step) {
        char shown[16];
        formatAsDisplayed(x, shown);
        if (std::strcmp(shown, typed) == 0) {
            degrees = x;
            return true;
        }
        x += kDisplayMatchStep;
    }
    return false;
}

}  // namespace ins
