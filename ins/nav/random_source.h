// The random sources of the error model and the simulated failures. One
// generator for the module: seeded by the host when it gives a seed (so a
// scripted run repeats exactly), otherwise from the clocks at the first draw.
#pragma once

#include <cstdint>
#include <random>

namespace ins {

// The generator, module-wide. Static and fixed-size: no allocation, and the
// same sequence on every target for the same seed. Unseeded until the first
// draw or seedRandomSources.
struct RandomSourceState {
    std::mt19937 randomGenerator;
    bool randomSeeded = false;

    void reset() { *this = RandomSourceState{}; }
};
extern RandomSourceState randomSourceState;

// 0..999.
int32_t randomThousand();

// 0.001..1.0 in steps of 0.001.
double randomFraction();

// Restarts the sequence from a seed.
void seedRandomSources(uint32_t seed);

}  // namespace ins
