// One picture of several panel windows: the first across the top, the
// others side by side below it.
#pragma once

#include <filesystem>
#include <vector>

#include "host/host.h"

namespace crew {

void writePanelPicture(host::Host& host, const std::vector<host::Window*>& windows, const std::filesystem::path& file);

}  // namespace crew
