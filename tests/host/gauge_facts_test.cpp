// The gauge reference read from a module's own tables: the size of each
// gauge and its mouse areas, without installing a gauge.
#include "host/gauge_facts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "host/host.h"
#include "host/module.h"

namespace {

TEST(GaugeFacts, SizesAndMouseAreasComeFromTheModulesTables) {
    host::HostOptions options;
    options.gaugesDir = GAUGES_DIR;
    host::Host h(options);  // the clocks a module reads at load
    static PanelServices noServices{};
    auto module = host::Module::load(GAUGES_DIR, "ins", &noServices);
    std::ostringstream out;
    host::describeGauges(*module, out);
    const std::string text = out.str();
    for (const char* line : {"MSU1  318x91 px", "CDU32  379x300 px", "NavModeTriple  150x90 px", "Config  1x1 px",
                             "UpdateFlags  231x126 px", "BatParallel  152x190 px", "CduPanelIconL  19x19 px",
                             "    area 19,60 43x41  left  cursor hand\n    area 19,103 43x65  left  cursor hand\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

}  // namespace
