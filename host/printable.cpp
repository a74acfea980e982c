/*
 * Copies printable ASCII bytes unchanged and writes every other byte as a four-character \xHH
 * escape.
 */
#include "host/printable.h"

#include <cstdio>

namespace host {

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c >= 0x20 && c <= 0x7e) {
            out += static_cast<char>(c);
            continue;
        }
        // Four characters plus the terminator always fit, since an unsigned char never needs more
        // than two hex digits.
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += hex;
    }
    return out;
}

}  // namespace host
