/*
 * Host notifications for the Config gauge run inside guardGaugeCallback, labelled with this
 * callback's name. Services other than the three handled fall through and do nothing.
 */
#include "ins/frame/config_gauge.h"

#include "ins/frame/callback_guard.h"
#include "ins/frame/scheduler.h"

namespace ins {

void ConfigGcb(GaugeHeader* gauge, int32_t service, uintptr_t) {
    guardGaugeCallback("ConfigGcb", [gauge, service] {
        switch (service) {
        case PANEL_SERVICE_PRE_INSTALL:
            // A null header still starts the module, only without a parameter string.
            startModule(gauge != nullptr ? gauge->parameters : nullptr);
            break;
        case PANEL_SERVICE_PRE_UPDATE:
            schedulerTick();
            break;
        case PANEL_SERVICE_DISCONNECT:
            shutdownModule();
            break;
        default:
            break;
        }
    });
}

}  // namespace ins
