#include "ins/nav/random_source.h"

#include <random>

#include "platform/clock.h"

namespace ins {

std::mt19937 randomGenerator;
bool randomSeeded = false;

namespace {

uint32_t draw() {
    if (!randomSeeded) {
        uint32_t seed = 0;
        if (!platform::hostRandomSeed(&seed))
            seed = static_cast<uint32_t>(platform::wallClockSeconds()) ^
                   static_cast<uint32_t>(platform::performanceCounter());
        seedRandomSources(seed);
    }
    return static_cast<uint32_t>(randomGenerator());
}

}  // namespace

void seedRandomSources(uint32_t seed) {
    randomGenerator.seed(seed);
    randomSeeded = true;
}

int32_t randomThousand() { return static_cast<int32_t>(draw() % 1000u); }

double randomFraction() { return static_cast<double>(draw() % 1000u + 1u) * 0.001; }

}  // namespace ins
