// What a panel designer needs to know of a module's gauges, read from the
// module's own tables without installing anything: each gauge's size (its
// background bitmap), how many elements it draws and its mouse areas as the
// module lists them.
#pragma once

#include <ostream>

namespace host {

class Module;

void describeGauges(Module& module, std::ostream& out);

}  // namespace host
