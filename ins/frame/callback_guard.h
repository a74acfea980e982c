// The guard around every MSU, CDU and Config gauge callback.
//
// A fault inside a callback must not bring the simulator down. The guard runs
// the callback's body, and when the body faults it hands the fault to
// faultReporter, which either lets the body go on (console interrupt) or
// records the fault in all three units, stops the stepping and has the body
// abandoned. The callback then returns its result as it stood at the fault.
#pragma once

#include <cstdint>

#include "panel/panel.h"
#include "platform/fault_guard.h"

namespace ins {

platform::FaultDecision faultReporter(uint32_t faultCode, const char* callbackName);

// What a value callback returns when its body is abandoned before setting
// anything: a lamp icon is not drawn; other icon and text callbacks return
// what their body had computed, starting from zero.
constexpr FLOAT64 kLampIconPreset = -1.0;
constexpr FLOAT64 kValuePreset = 0.0;

// Gauge callbacks return nothing.
template <typename Body>
void guardGaugeCallback(const char* name, Body&& body) {
    platform::runGuarded(name, faultReporter, body);
}

// After a click: what it changed on the panel shows at the very next draw.
void afterClick(const char* callbackName);

// Mouse callbacks always return 0.
template <typename Body>
int32_t guardMouseCallback(const char* name, Body&& body) {
    platform::runGuarded(name, faultReporter, body);
    afterClick(name);
    return 0;
}

// Icon and text callbacks: the body writes its result as it goes into
// `result`, which starts at `preset`; after an abandon the last value written
// is returned. The body is copied into the guard: capture at most two words
// (an element and a number), so that it travels in registers.
template <typename Body>
FLOAT64 guardValueCallback(const char* name, FLOAT64 preset, Body body) {
    static_assert(sizeof(Body) <= 16, "a body of more than two words is handed to the guard through memory");
    return platform::runGuardedValue(name, faultReporter, preset, body);
}

}  // namespace ins
