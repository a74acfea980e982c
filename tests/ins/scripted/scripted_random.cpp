/*
 * Stands in for the module's random draws: up to 64 scripted values are given out first, in order,
 * then a generator seeded with 12 yields 0 to 999.
 */
#include "scripted_random.h"

#include <cstddef>
#include <random>

#include "ins/nav/random_source.h"

namespace ins {

// The module's generator, here only behind the script.
RandomSourceState randomSourceState = {std::mt19937(12), true};

namespace {

constexpr std::size_t kScriptLimit = 64;
int32_t scriptedDraws[kScriptLimit];
std::size_t scriptLength = 0;
std::size_t nextDraw = 0;

// Generator draws are reduced modulo 1000 to 0..999.
int32_t draw() {
    if (nextDraw < scriptLength) return scriptedDraws[nextDraw++];
    return static_cast<int32_t>(randomSourceState.randomGenerator() % 1000u);
}

}  // namespace

namespace scripted {

void script(std::initializer_list<int32_t> draws) {
    scriptLength = 0;
    nextDraw = 0;
    // Values past 64 are dropped.
    for (int32_t d : draws)
        if (scriptLength < kScriptLimit) scriptedDraws[scriptLength++] = d;
}

int32_t remaining() { return static_cast<int32_t>(scriptLength - nextDraw); }

}  // namespace scripted

int32_t randomThousand() { return draw(); }

// Shifts a draw up by one: 0 gives 0.001, 999 gives 1.0.
double randomFraction() { return static_cast<double>(draw() + 1) * 0.001; }

void seedRandomSources(uint32_t seed) { randomSourceState.randomGenerator.seed(seed); }

}  // namespace ins
