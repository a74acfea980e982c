// Module-wide state of the navigation-unit module: what the host handed over
// and the flags of start-up, scheduling and shutdown. Static, zero at load.
#pragma once

#include <cstdint>

#include "panel/panel.h"

namespace ins {

// What the host handed over and the flags of start-up, scheduling and
// shutdown.
struct FrameState {
    // The module's ImportTable, which the host fills with its service table
    // after loading the module. The process entry points this at the export;
    // until then, and in a program that has no host, there are no services.
    ImportTableRecord* moduleImports = nullptr;

    // The module's own instance handle, kept at process attach.
    void* moduleInstance = nullptr;

    // The Config gauge's one-time start-up has run.
    int32_t moduleInitDone = 0;

    // The units are being stepped by the scheduler.
    int32_t unitsRunning = 0;

    // Round-robin phase of the scheduler, 0..5.
    int32_t stepPhase = 0;

    // Unit 3's battery is paralleled to unit 1's (the BatParallel switch):
    // unit 3 is held without supply and unit 1 draws on both batteries.
    int32_t batteryParallel = 0;

    void reset() { *this = FrameState{}; }
};
extern FrameState frameState;

// The host's panel-function table, or null.
inline PanelServices* hostPanels() {
    const ImportTableRecord* imports = frameState.moduleImports;
    return imports != nullptr ? static_cast<PanelServices*>(imports->services.pointer) : nullptr;
}

// Puts every module-wide variable of the module back to its value at load:
// the module's load runs it first, and every test fixture runs it so that
// each test starts from the module as loaded.
//
// The contract: each subsystem keeps its module-wide variables in one struct
// of its own (static storage, declared once in the subsystem's header) whose
// reset() puts them back to their value at load, and resetModuleState calls
// every such reset (module_state.cpp). Whoever adds a variable adds it to its
// owner's struct; whoever adds a struct adds its reset to that list.
// Not listed, on purpose: the gauge records and the exported ImportTable
// and Linkage (constant descriptors the host reads; what it writes into them
// is its own), scratch buffers that are filled before every read (the
// keyboard's event buffer, the host-variable lookup records, the power-off
// reset's copy of the record), and the platform layer's handles on the
// operating system, which live as long as the process.
void resetModuleState();

}  // namespace ins
