// When the navigation units run: start-up, the scheduler tick, stopping and
// shutdown, all driven by the Config gauge.
#pragma once

#include <cstdint>

namespace ins {

// The unit whose turn a phase is: unit 1 at 0, unit 2 at 2, unit 3 at 4, no
// unit (0) at the odd phases.
int32_t unitForPhase(int32_t phase);

// One scheduler tick (a Config pre-update). Steps at most one unit and returns
// its number, 0 when no unit was due or the units are stopped. Each present
// unit comes round every 2, 4 or 6 ticks for one, two or three units.
int32_t schedulerTick();

// The one-time start-up at the first Config pre-install, with the Config
// gauge's parameter string (null for none); later calls do nothing.
void startModule(const char* parameter);

// The module-wide start at the first power-on of a unit while the units are
// stopped; from then on the scheduler steps them.
void startUnits();

// Stops the stepping and clears every unit's codes, if the units are running.
void stopUnits();

// Everything the module does when the Config gauge is disconnected.
void shutdownModule();

}  // namespace ins
