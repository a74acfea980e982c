// The small gauges a panel designer places beside the units to configure and
// operate the installation: the three autopilot-coupling selectors
// "NavModeSingle", "NavModeDual" and "NavModeTriple", the DME-update
// indicators "UpdateFlags" and the guarded battery-parallel switch
// "BatParallel". They hold no navigation logic: they draw from the unit
// records and the module flags and turn clicks into the units' own
// operations. None of them has a gauge callback.
#pragma once

#include <cstdint>

#include "panel/panel.h"

namespace ins {

struct ConfigGaugesState {
    // The cover over the battery-parallel switch is lifted. Closed at load,
    // not saved.
    int32_t batteryParallelGuard = 0;

    void reset() { *this = ConfigGaugesState{}; }
};
extern ConfigGaugesState configGaugesState;

// Coupling buttons of units 1, 2 and 3: frame 1 while the unit steers the
// autopilot, else 0. The three selector gauges share them.
FLOAT64 NavModeButton1Icon(ElementHeader* element);
FLOAT64 NavModeButton2Icon(ElementHeader* element);
FLOAT64 NavModeButton3Icon(ElementHeader* element);

// A click on a coupling button couples its unit (uncoupling any other) or
// uncouples it.
int32_t NavModeButton1Mcb(GaugeHeader* gauge, uint32_t flags);
int32_t NavModeButton2Mcb(GaugeHeader* gauge, uint32_t flags);
int32_t NavModeButton3Mcb(GaugeHeader* gauge, uint32_t flags);

// DME-update indicators of units 1 and 2: frame 1 while the unit updates
// from a station or its lamp test is held, else 0.
FLOAT64 UpdateFlags1Icon(ElementHeader* element);
FLOAT64 UpdateFlags2Icon(ElementHeader* element);

// The battery-parallel switch: frame 0 under the closed guard, 1 off and 2 on
// with the guard lifted.
FLOAT64 BatParallelSwitchIcon(ElementHeader* element);

// Lifting or closing the guard; closing it turns battery parallel off.
int32_t BatParallelGuardMcb(GaugeHeader* gauge, uint32_t flags);

// The switch: always turns battery parallel off, turns it on only with the
// guard lifted.
int32_t BatParallelSwitchMcb(GaugeHeader* gauge, uint32_t flags);

// The records the gauge table names (config_records.cpp): each gauge's root
// element and mouse-rectangle list.
template <int32_t Units>
struct NavModeMouse {
    MouseRect rect[Units + 4];  // the gauge, one area per unit, the end of the gauge, the end of the list
};
extern StaticImageElement navModeSingleBackground;
extern StaticImageElement navModeDualBackground;
extern StaticImageElement navModeTripleBackground;
extern NavModeMouse<1> navModeSingleMouse;
extern NavModeMouse<2> navModeDualMouse;
extern NavModeMouse<3> navModeTripleMouse;
extern StaticImageElement updateFlagsBackground;
extern StaticImageElement batParallelBackground;
extern MouseRect batParallelMouse[5];

}  // namespace ins
