/*
 * Owns the module-wide generator. The first draw seeds it once, from the host seed if there is one
 * and otherwise from the wall clock XORed with the performance counter. Both public draws reduce a
 * single 32-bit output modulo 1000.
 */
#include "ins/nav/random_source.h"

#include <random>

#include "platform/clock.h"

namespace ins {

RandomSourceState randomSourceState;

namespace {

uint32_t draw() {
    if (!randomSourceState.randomSeeded) {
        uint32_t seed = 0;
        if (!platform::hostRandomSeed(&seed))
            seed = static_cast<uint32_t>(platform::wallClockSeconds()) ^
                   static_cast<uint32_t>(platform::performanceCounter());
        seedRandomSources(seed);
    }
    return static_cast<uint32_t>(randomSourceState.randomGenerator());
}

}  // namespace

void seedRandomSources(uint32_t seed) {
    randomSourceState.randomGenerator.seed(seed);
    randomSourceState.randomSeeded = true;
}

int32_t randomThousand() { return static_cast<int32_t>(draw() % 1000u); }

// Adding one moves the range off zero, so 0.0 never comes out.
double randomFraction() { return static_cast<double>(draw() % 1000u + 1u) * 0.001; }

}  // namespace ins
