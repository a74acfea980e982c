// The renderer of a build without Cairo (Debian ships none for Windows):
// no pictures, and saying so.
#include "host/host_error.h"
#include "host/render.h"

namespace host {

bool rendererPresent() { return false; }

void renderGaugePng(Host&, GaugeInstance&, const std::filesystem::path& file) {
    throw HostError("cannot draw " + file.string() + ": this gaugehost has no renderer");
}

void renderWindowPng(Host&, Window&, const std::filesystem::path& file) {
    throw HostError("cannot draw " + file.string() + ": this gaugehost has no renderer");
}

}  // namespace host
