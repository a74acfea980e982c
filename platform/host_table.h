// The host program's HostServices table (panel/host_services.h): the one
// place a module finds it. The clocks, the keyboard, the file faults and the
// shared-block name each ask it for their own entries.
#pragma once

#include "panel/host_services.h"

namespace platform {

// The host's table, looked up once; null when the host exports none or one of
// another layout.
const HostServices* hostServices();

namespace oshost {

// The table the host program exports from its executable under
// HOST_SERVICES_SYMBOL, whatever its version; null when there is none. One
// backend per system (posix/host_table.cpp, win32/host_table.cpp); nothing
// but hostServices calls it.
const HostServices* findHostServices();

}  // namespace oshost
}  // namespace platform
