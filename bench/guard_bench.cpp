// The fault guard's price per call: one empty callback called directly and
// through runGuarded (bench/windows/guard_cost.cpp measures the Windows
// guard the same way); and 300 value callbacks, each a function of its own,
// called in turn through pointers as the host calls a panel's elements:
// unguarded, guarded with the result in the callback's own frame written
// through a reference, and guarded by runGuardedValue, which keeps the
// result in the guard's function.
#include <benchmark/benchmark.h>

#include <utility>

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

constexpr int kCallbacks = 300;
// Each callback reads a line of its own, as an element callback reads its
// unit's state.
alignas(64) int values[kCallbacks * 16];

enum class Form { Unguarded, ResultInCaller, ResultInGuard };

template <int I>
double valueOf(void* element) {
    return values[I * 16] + (element != nullptr ? 1 : 0);
}

template <Form form, int I>
double callback(void* element) {
    if constexpr (form == Form::Unguarded) {
        return valueOf<I>(element);
    } else if constexpr (form == Form::ResultInCaller) {
        volatile double result = -1.0;
        platform::runGuarded("IconCb", abandon, [&] { result = valueOf<I>(element); });
        return result;
    } else {
        return platform::runGuardedValue("IconCb", abandon, -1.0,
                                         [element](volatile double& result) { result = valueOf<I>(element); });
    }
}

struct Element {
    double (*callback)(void*);
    double lastResult;
};

template <Form form, int... I>
void fill(Element* elements, std::integer_sequence<int, I...>) {
    ((elements[I] = Element{&callback<form, I>, 0.0}), ...);
}

template <Form form>
void BM_ValueCallbacks(benchmark::State& state) {
    static Element elements[kCallbacks];
    fill<form>(elements, std::make_integer_sequence<int, kCallbacks>{});
    for (auto _ : state)
        for (Element& e : elements) e.lastResult = e.callback(&e);
    state.counters["callbacks"] = kCallbacks;
}
BENCHMARK(BM_ValueCallbacks<Form::Unguarded>);
BENCHMARK(BM_ValueCallbacks<Form::ResultInCaller>);
BENCHMARK(BM_ValueCallbacks<Form::ResultInGuard>);

}  // namespace

BENCHMARK_MAIN();
