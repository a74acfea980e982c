// The module's random sources replaced for the tests of this folder: the
// draws a test scripts come first, in order; after them a fixed generator
// takes over, so that the unit's other draws (the drift pattern at the
// first power-on) need no script.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace ins::scripted {

// Replaces what is left of the script.
void script(std::initializer_list<int32_t> draws);

// Scripted draws not taken yet.
int32_t remaining();

}  // namespace ins::scripted
