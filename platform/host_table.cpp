/*
 * Looks the host's table up on the first call and keeps it only when its version is recent enough.
 */
#include "platform/host_table.h"

namespace platform {

const HostServices* hostServices() {
    static const HostServices* const services = [] {
        const HostServices* found = oshost::findHostServices();
        return found != nullptr && found->version >= HOST_SERVICES_FIRST_VERSION ? found : nullptr;
    }();
    return services;
}

}  // namespace platform
