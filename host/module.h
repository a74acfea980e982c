// A gauge module loaded by the host.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/bitmap.h"
#include "host/host_error.h"
#include "panel/panel.h"

namespace host {

class Module {
public:
    // Loads gaugesDir/NAME.so (NAME.gau on Windows), fills its ImportTable with `services` and
    // reads its Linkage, then runs its module-init routine (module-deinit runs
    // on unload). Throws HostError when the file is missing or is not a gauge
    // module (no ImportTable or Linkage, wrong identifiers).
    static std::unique_ptr<Module> load(const std::filesystem::path& gaugesDir, const std::string& name,
                                        PanelServices* services);
    ~Module();  // unloads the library
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return path_; }
    const std::vector<GaugeHeader*>& gauges() const { return gauges_; }
    GaugeHeader* findGauge(const std::string& gaugeName) const;  // null when absent

    // Bitmap resource by number, decoded once; null when the module has none.
    const Bitmap* bitmap(int id);

private:
    Module() = default;
    std::string name_;
    std::filesystem::path path_;
    void* library_ = nullptr;
    const LinkageHead* linkage_ = nullptr;  // set once the module is initialised
    std::vector<GaugeHeader*> gauges_;
    const PanelResourceTable* resources_ = nullptr;
    std::map<int, std::unique_ptr<Bitmap>> decoded_;
};

}  // namespace host
