// The invisible Config gauge, which drives the whole module: its pre-install
// starts the module, each pre-update is one scheduler tick, and its
// disconnect shuts the module down.
#pragma once

#include <cstdint>

#include "panel/panel.h"

namespace ins {

void ConfigGcb(GaugeHeader* gauge, int32_t service, uintptr_t extra);

}  // namespace ins
