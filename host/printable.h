// Input bytes as a one-line message may show them.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Bytes below 0x20 and above 0x7E become \xHH, so that a malformed file
// quoted in a message can neither drive the user's terminal (ESC
// sequences, CR) nor break the message's one line.
std::string printable(std::string_view text);

}  // namespace host
