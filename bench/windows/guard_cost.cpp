// The cost of the fault guard per call on Windows, where Google Benchmark is
// not at hand (Debian ships it for the build machine only): the same empty
// callback called ten million times directly and through runGuarded, timed
// with the performance counter; the difference is the guard's price. Run it
// under Wine or on Windows: guard_cost.exe [CALLS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/fault_guard.h"

namespace {

volatile int calls;

__attribute__((noinline)) void body(void*) { calls = calls + 1; }

platform::FaultDecision abandon(uint32_t, const char*) { return platform::FaultDecision::Abandon; }

double seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

template <typename Call>
double nanosecondsPerCall(long n, Call call) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (long i = 0; i < n; ++i) call();
    QueryPerformanceCounter(&end);
    return seconds(start, end) * 1e9 / double(n);
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 10000000;
    if (n <= 0) {
        std::fprintf(stderr, "usage: guard_cost [CALLS]\n");
        return 2;
    }
    void (*volatile direct)(void*) = body;
    // The first guarded call sets up the handler; it is not timed.
    platform::runGuarded(body, nullptr, "Warmup", abandon);
    double best[2] = {1e30, 1e30};
    for (int round = 0; round < 5; ++round) {
        const double plain = nanosecondsPerCall(n, [&] { direct(nullptr); });
        const double guarded = nanosecondsPerCall(n, [&] { platform::runGuarded(body, nullptr, "Gcb", abandon); });
        if (plain < best[0]) best[0] = plain;
        if (guarded < best[1]) best[1] = guarded;
    }
    std::printf("direct call %.2f ns, guarded call %.2f ns, the guard %.2f ns per call (best of 5 x %ld)\n", best[0],
                best[1], best[1] - best[0], n);
    return 0;
}
