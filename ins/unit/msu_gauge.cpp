#include "ins/unit/msu_gauge.h"

#include "ins/frame/callback_guard.h"
#include "ins/unit/unit_record.h"

namespace ins {

int32_t msuConnectCount = 0;

void MsuGcb(GaugeHeader* gauge, int32_t service, uintptr_t) {
    guardGaugeCallback("MsuGcb", [gauge, service] {
        UnitRecord* unit = unitByNumber(static_cast<int32_t>(gauge->user_data));
        if (unit == nullptr) return;
        switch (service) {
        case PANEL_SERVICE_CONNECT_TO_WINDOW:
            // Being on an open panel window is what makes the unit exist for
            // the scheduler.
            ++msuConnectCount;
            unit->msuConnected = 1;
            // Re-running the current mode's exit check and entry, and
            // publishing that the unit is present, follow here.
            break;
        case PANEL_SERVICE_DISCONNECT:
            // The unit keeps its state; it is only no longer stepped.
            unit->msuConnected = 0;
            break;
        default:
            // The pulled knob's spring-back at pre-update joins here.
            break;
        }
    });
}

}  // namespace ins
