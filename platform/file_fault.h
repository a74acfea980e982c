// The host's file-fault entry (host_services.h), for the file store of both
// platforms.
#pragma once

#include <cstdint>

#include "panel/host_services.h"
#include "platform/host_table.h"

namespace platform {

// FILE_FAULT_NONE unless the host asks for a fault on this file.
inline int32_t fileFault(const char* path) {
    const HostServices* host = hostServices();
    if (host == nullptr || host->version < HOST_SERVICES_FILE_FAULT_VERSION || host->file_fault == nullptr)
        return FILE_FAULT_NONE;
    return host->file_fault(path);
}

}  // namespace platform
