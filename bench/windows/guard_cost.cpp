// The cost of the fault guard per call on Windows, where Google Benchmark is
// not at hand (Debian ships it for the build machine only): the same empty
// callback called ten million times directly and through runGuarded, timed
// with the performance counter; the difference is the guard's price. Then
// 300 value callbacks, each a function of its own, called in turn through
// pointers as the host calls a panel's elements: unguarded, in the form the
// Windows guard had (the result in the callback's frame, the body run through
// a pointer from the platform library) and through runGuardedValue. Run it
// under Wine or on Windows: guard_cost.exe [CALLS]
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "bench/value_callbacks.h"
#include "platform/fault_guard.h"

namespace {

namespace value_callbacks = bench::value_callbacks;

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

// Nanoseconds for one pass over the 300 callbacks, best of five rounds.
template <value_callbacks::Form form>
double nanosecondsPerPass(long passes) {
    static value_callbacks::Panel elements;
    value_callbacks::fill<form>(elements);
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const double ns = nanosecondsPerCall(passes, [] { value_callbacks::callAll(elements); });
        if (ns < best) best = ns;
    }
    return best;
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
    using value_callbacks::Form;
    using value_callbacks::kCallbacks;
    const long passes = n / kCallbacks > 0 ? n / kCallbacks : 1;
    std::printf("%d value callbacks in turn: unguarded %.0f ns, through a pointer with the result in the callback %.0f "
                "ns, runGuardedValue %.0f ns (best of 5 x %ld)\n",
                kCallbacks, nanosecondsPerPass<Form::Unguarded>(passes), nanosecondsPerPass<Form::ThroughPointer>(passes),
                nanosecondsPerPass<Form::ResultInGuard>(passes), passes);
    return 0;
}
