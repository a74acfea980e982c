// The one error type of the host.
#pragma once

#include <stdexcept>

namespace host {

// Every error the host reports to its user: one line, with file and line
// where there is one ("panel.cfg:12: ...").
struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace host
