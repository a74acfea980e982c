// The real keyboard as the modules' keyboard device reports it: SDL's key
// positions turned into the scan codes a PC keyboard sends (the numbers the
// CDU's key table is written in), extended keys with bit 7 set.
#pragma once

#include <cstdint>

#include <SDL_scancode.h>

namespace host::window {

// The scan code of a key, or 0 for a key a PC keyboard does not have.
uint32_t pcScanCode(SDL_Scancode key);

}  // namespace host::window
