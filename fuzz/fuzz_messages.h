// What every reader's fuzz target checks of a refusal besides not crashing:
// its message is one line that cannot drive a terminal (input bytes below
// 0x20 or above 0x7E are written as \xHH).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline void requirePrintableMessage(std::string_view message) {
    for (unsigned char c : message) {
        if (c < 0x20 || c > 0x7e) {
            std::fprintf(stderr, "message with a raw byte 0x%02X: %.*s\n", c, int(message.size()), message.data());
            std::abort();
        }
    }
}

}  // namespace fuzz
