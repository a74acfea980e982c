/*
 * Picks the block's name from the host's service table when it offers one.
 */
#include "platform/host_table.h"
#include "platform/shared_memory.h"

namespace platform {

const char* sharedMemoryName(const char* defaultName) {
    const HostServices* host = hostServices();
    if (host != nullptr && host->version >= HOST_SERVICES_BLOCK_NAME_VERSION && host->shared_block_name != nullptr) {
        const char* name = host->shared_block_name();
        // A null or empty name from the host counts as none.
        if (name != nullptr && name[0] != '\0') return name;
    }
    return defaultName;
}

}  // namespace platform
