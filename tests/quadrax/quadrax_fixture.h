// Loads quadrax.so the way a host does (dlopen from the gauges folder), hands
// it a service table that records key events, and gives tests a scratch
// working directory, which is where the module looks for the sound library.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/simulator_folder.h"
#include "panel/panel.h"

namespace quadrax_test {

namespace fs = std::filesystem;

struct KeyEvent {
    int32_t event;
    int32_t value;
    bool operator==(const KeyEvent&) const = default;
};

inline std::vector<KeyEvent> sentEvents;
inline int otherServiceCalls = 0;

inline void recordKeyEvent(int32_t event, int32_t value) { sentEvents.push_back({event, value}); }
// The module may only send key events; every other slot lands here.
inline void otherService() { ++otherServiceCalls; }

class QuadraxModule : public testing::Test {
protected:
    void SetUp() override {
        sentEvents.clear();
        otherServiceCalls = 0;
        for (void*& entry : services_.entry) entry = reinterpret_cast<void*>(&otherService);
        services_.entry[panelSlotIndex(SLOT_SEND_KEY_EVENT)] = reinterpret_cast<void*>(&recordKeyEvent);

        const std::string path = std::string(GAUGES_DIR) + "/quadrax.so";
        library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        importTable = static_cast<ImportTableRecord*>(dlsym(library_, "ImportTable"));
        linkage = static_cast<LinkageHead*>(dlsym(library_, "Linkage"));
        resources = static_cast<const PanelResourceTable*>(dlsym(library_, PANEL_RESOURCES_SYMBOL));
        ASSERT_NE(importTable, nullptr);
        ASSERT_NE(linkage, nullptr);
        servicesBeforeHost = importTable->services.pointer;
        importTable->services.pointer = &services_;
        gauge = linkageGauges(linkage)[0];
        ASSERT_NE(gauge, nullptr);
    }

    void TearDown() override {
        EXPECT_EQ(otherServiceCalls, 0) << "the module called a host service other than the key event";
        if (library_ != nullptr) dlclose(library_);
    }

    void service(int32_t id) { gauge->gauge_callback(gauge, id, 0); }

    ImportTableRecord* importTable = nullptr;
    LinkageHead* linkage = nullptr;
    const PanelResourceTable* resources = nullptr;
    GaugeHeader* gauge = nullptr;
    void* servicesBeforeHost = nullptr;

private:
    PanelServices services_{};
    void* library_ = nullptr;
};

// A fresh simulator folder, the current one for the test's life.
inline host::SimulatorFolder scratchFolder() { return host::SimulatorFolder::temporary("quadrax-test-"); }

inline std::vector<std::string> readLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace quadrax_test
