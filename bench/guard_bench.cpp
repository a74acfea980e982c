// The fault guard's price per call: one empty callback called directly and
// through runGuarded (bench/windows/guard_cost.cpp measures the Windows
// guard the same way).
#include <benchmark/benchmark.h>

#include "platform/fault_guard.h"

namespace {

volatile int calls;

__attribute__((noinline)) void body(void*) { calls = calls + 1; }

platform::FaultDecision abandon(uint32_t, const char*) { return platform::FaultDecision::Abandon; }

void BM_DirectCall(benchmark::State& state) {
    void (*volatile direct)(void*) = body;
    for (auto _ : state) direct(nullptr);
}
BENCHMARK(BM_DirectCall);

void BM_GuardedCall(benchmark::State& state) {
    for (auto _ : state) platform::runGuarded(body, nullptr, "Gcb", abandon);
}
BENCHMARK(BM_GuardedCall);

}  // namespace

BENCHMARK_MAIN();
