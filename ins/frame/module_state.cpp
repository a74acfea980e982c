#include "ins/frame/module_state.h"

namespace ins {

ImportTableRecord* moduleImports = nullptr;
void* moduleInstance = nullptr;
int32_t moduleInitDone = 0;
int32_t unitsRunning = 0;
int32_t stepPhase = 0;
int32_t batteryParallel = 0;

}  // namespace ins
