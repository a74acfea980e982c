#include <windows.h>

#include "platform/host_table.h"

namespace platform::oshost {

const HostServices* findHostServices() {
    // The host program exports the table from its executable; the simulator
    // exports none, and then the system answers.
    return reinterpret_cast<const HostServices*>(GetProcAddress(GetModuleHandleA(nullptr), HOST_SERVICES_SYMBOL));
}

}  // namespace platform::oshost
