/*
 * Defines FrameState and resetModuleState. attachProcess calls the reset before it stores the
 * instance handle and the import table, so the reset's clearing of moduleImports cannot undo them.
 */
#include "ins/frame/module_state.h"

#include "ins/cdu/cdu_gauge.h"
#include "ins/cdu/display_pages.h"
#include "ins/cdu/keyboard.h"
#include "ins/frame/config_gauges.h"
#include "ins/frame/panel_icons.h"
#include "ins/nav/error_model.h"
#include "ins/nav/flight_data.h"
#include "ins/nav/random_source.h"
#include "ins/persist/state_file.h"
#include "ins/shared/shared_block.h"
#include "ins/unit/code_store.h"
#include "ins/unit/alignment.h"
#include "ins/unit/msu_gauge.h"
#include "ins/unit/power.h"
#include "ins/unit/unit_record.h"
#include "ins/unit/unit_step.h"

namespace ins {

// constinit makes it constant-initialised at load, so it already holds valid values when the
// shared-object constructor first reads it.
constinit FrameState frameState;

void resetModuleState() {
    // This also clears moduleInitDone and batteryParallel, so afterwards the Config gauge's
    // start-up counts as not run and the switch as off.
    frameState.reset();
    configGaugesState.reset();
    panelIconsState.reset();

    resetUnitRecords();
    unitStepState.reset();
    powerState.reset();
    alignmentState.reset();
    msuGaugeState.reset();
    codeStoreState.reset();

    errorModelState.reset();
    flightDataState.reset();
    randomSourceState.reset();

    displayPagesState.reset();
    cduGaugesState.reset();
    keyboardState.reset();

    stateFileState.reset();
    sharedBlockState.reset();
}

}  // namespace ins
