// Module-wide state of the navigation-unit module: what the host handed over
// and the flags of start-up, scheduling and shutdown. Static, zero at load.
#pragma once

#include <cstdint>

#include "panel/panel.h"

namespace ins {

// The module's ImportTable, which the host fills with its service table
// after loading the module. The process entry points this at the export;
// until then, and in a program that has no host, there are no services.
extern ImportTableRecord* moduleImports;

// The host's panel-function table, or null.
inline PanelServices* hostPanels() {
    return moduleImports != nullptr ? static_cast<PanelServices*>(moduleImports->services.pointer) : nullptr;
}

// The module's own instance handle, kept at process attach.
extern void* moduleInstance;

// The Config gauge's one-time start-up has run.
extern int32_t moduleInitDone;

// The units are being stepped by the scheduler.
extern int32_t unitsRunning;

// Round-robin phase of the scheduler, 0..5.
extern int32_t stepPhase;

// Unit 3's battery is paralleled to unit 1's (the BatParallel switch): unit 3
// is held without supply and unit 1 draws on both batteries.
extern int32_t batteryParallel;

// Puts every module-wide variable of the module back to its value at load:
// the module's load runs it first, and every test fixture runs it so that
// each test starts from the module as loaded.
//
// The contract: a module-wide variable is declared once, in the header of
// the subsystem that owns it, and resetModuleState lists it (module_state.cpp,
// grouped by owner). Whoever adds one adds its line there in the same change.
// Not listed, on purpose: the gauge records and the exported ImportTable
// and Linkage (constant descriptors the host reads; what it writes into them
// is its own), scratch buffers that are filled before every read (the
// keyboard's event buffer, the host-variable lookup records, the power-off
// reset's copy of the record), and the platform layer's handles on the
// operating system, which live as long as the process.
void resetModuleState();

}  // namespace ins
