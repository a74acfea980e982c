// 300 value callbacks, each a function of its own, called in turn through
// pointers as the host calls a panel's elements: what bench/guard_bench.cpp
// and bench/windows/guard_cost.cpp time to price the fault guard's forms.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/fault_guard.h"

namespace bench::value_callbacks {

constexpr int kCallbacks = 300;

// Each callback reads a line of its own, as an element callback reads its
// unit's state.
alignas(64) inline int values[kCallbacks * 16];

inline platform::FaultDecision abandon(uint32_t, const char*) { return platform::FaultDecision::Abandon; }

enum class Form {
    Unguarded,
    // The result in the callback's own frame, written through a reference by
    // a body that the guard's function runs inline.
    ResultInCaller,
    // The result in the callback's own frame, the body run through a pointer
    // from the platform library (the form the Windows guard had).
    ThroughPointer,
    // runGuardedValue: the result kept in the guard's function.
    ResultInGuard,
};

template <int I>
double valueOf(void* element) {
    return values[I * 16] + (element != nullptr ? 1 : 0);
}

template <int I>
struct PointerBody {
    void* element;
    volatile double* result;
    static void run(void* context) {
        auto* self = static_cast<PointerBody*>(context);
        *self->result = valueOf<I>(self->element);
    }
};

template <Form form, int I>
double callback(void* element) {
    if constexpr (form == Form::Unguarded) {
        return valueOf<I>(element);
    } else if constexpr (form == Form::ResultInCaller) {
        volatile double result = -1.0;
        platform::runGuarded("IconCb", abandon, [&] { result = valueOf<I>(element); });
        return result;
    } else if constexpr (form == Form::ThroughPointer) {
        volatile double result = -1.0;
        PointerBody<I> body{element, &result};
        platform::runGuarded(&PointerBody<I>::run, &body, "IconCb", abandon);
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

using Panel = Element[kCallbacks];

template <Form form, int... I>
void fill(Panel& elements, std::integer_sequence<int, I...>) {
    ((elements[I] = Element{&callback<form, I>, 0.0}), ...);
}

// The panel with every element's callback in the given form.
template <Form form>
void fill(Panel& elements) {
    fill<form>(elements, std::make_integer_sequence<int, kCallbacks>{});
}

// One frame: every callback once, in order.
inline void callAll(Panel& elements) {
    for (Element& e : elements) e.lastResult = e.callback(&e);
}

}  // namespace bench::value_callbacks
