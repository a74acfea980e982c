#include <dlfcn.h>

#include "platform/host_table.h"

namespace platform::oshost {

const HostServices* findHostServices() {
    // The host program exports the table from its executable; dlsym on the
    // global scope finds it there and nowhere else that matters.
    return static_cast<const HostServices*>(dlsym(RTLD_DEFAULT, HOST_SERVICES_SYMBOL));
}

}  // namespace platform::oshost
