// The fault guard's price per call: one empty callback called directly and
// through runGuarded (bench/windows/guard_cost.cpp measures the Windows
// guard the same way); and 300 value callbacks, each a function of its own,
// called in turn through pointers as the host calls a panel's elements:
// unguarded, guarded with the result in the callback's own frame written
// through a reference, and guarded by runGuardedValue, which keeps the
// result in the guard's function.
#include <benchmark/benchmark.h>

#include "bench/value_callbacks.h"
#include "platform/fault_guard.h"

namespace {

namespace value_callbacks = bench::value_callbacks;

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

template <value_callbacks::Form form>
void BM_ValueCallbacks(benchmark::State& state) {
    static value_callbacks::Panel elements;
    value_callbacks::fill<form>(elements);
    for (auto _ : state) value_callbacks::callAll(elements);
    state.counters["callbacks"] = value_callbacks::kCallbacks;
}
BENCHMARK(BM_ValueCallbacks<value_callbacks::Form::Unguarded>);
BENCHMARK(BM_ValueCallbacks<value_callbacks::Form::ResultInCaller>);
BENCHMARK(BM_ValueCallbacks<value_callbacks::Form::ResultInGuard>);

}  // namespace

BENCHMARK_MAIN();
