// The random sources of the error model and the simulated failures. One
// generator for the module: seeded by the host when it gives a seed (so a
// scripted run repeats exactly), otherwise from the clocks at the first draw.
#pragma once

#include <cstdint>

namespace ins {

// 0..999.
int32_t randomThousand();

// 0.001..1.0 in steps of 0.001.
double randomFraction();

// Restarts the sequence from a seed.
void seedRandomSources(uint32_t seed);

}  // namespace ins
