// Loading gauge modules: the shared library, its ImportTable and Linkage, and
// its bitmap resources.
#include "host/module.h"

#include <system_error>

#include "host/system/system.h"

namespace host {
namespace {

// A module's gauge table is static data ending in a null entry; a table that
// runs on this long has lost its terminator.
constexpr std::size_t kMaxGauges = 4096;

}  // namespace

// Every check below runs before module_init. If one of them throws, m is destroyed while linkage_
// is still null, so ~Module closes the library without calling module_deinit.
std::unique_ptr<Module> Module::load(const std::filesystem::path& gaugesDir, const std::string& name,
                                     PanelServices* services) {
    std::filesystem::path file = gaugesDir / system::moduleFileName(name);
    std::error_code ec;
    // The error_code overload of is_regular_file reports false instead of throwing when the path
    // cannot be examined. A missing path and an unreadable path therefore raise the same
    // HostError.
    if (!std::filesystem::is_regular_file(file, ec))
        throw HostError("module " + name + ": no file " + file.string());

    // The constructor is private, so std::make_unique cannot reach it and plain new is used
    // instead.
    std::unique_ptr<Module> m(new Module());
    m->name_ = name;
    m->path_ = file;
    std::string error;
    m->library_ = system::openLibrary(file, &error);
    // From here on m owns the open library, and any later throw closes it through ~Module.
    if (m->library_ == nullptr) throw HostError("module " + name + ": cannot load " + file.string() + ": " + error);

    auto* imports = static_cast<ImportTableRecord*>(system::librarySymbol(m->library_, "ImportTable"));
    auto* linkage = static_cast<LinkageHead*>(system::librarySymbol(m->library_, "Linkage"));
    if (imports == nullptr || linkage == nullptr)
        throw HostError("module " + name + ": " + file.string() + " is not a gauge module (it exports no " +
                        (imports == nullptr ? "ImportTable" : "Linkage") + ")");
    if (imports->services.identifier != PANEL_SERVICES_ID)
        throw HostError("module " + name + ": ImportTable entry has identifier " + std::to_string(imports->services.identifier) +
                        ", expected " + std::to_string(PANEL_SERVICES_ID));
    if (linkage->module_id != MODULE_LINKAGE_ID)
        throw HostError("module " + name + ": Linkage has module identifier " + std::to_string(linkage->module_id) +
                        ", expected " + std::to_string(MODULE_LINKAGE_ID));

    // The walk stops at the first null entry. If there are 4096 non-null entries, i reaches
    // kMaxGauges and the load throws, so at most 4096 gauges are ever kept.
    GaugeHeader* const* table = linkageGauges(linkage);
    for (std::size_t i = 0; table[i] != nullptr; ++i) {
        if (i == kMaxGauges) throw HostError("module " + name + ": gauge table has no terminating null entry");
        m->gauges_.push_back(table[i]);
    }
    // The resource table is optional. When present, a negative count, or a positive count with no
    // bitmap array, is rejected here so that bitmap() can index the table without further checks.
    m->resources_ = static_cast<const PanelResourceTable*>(system::librarySymbol(m->library_, PANEL_RESOURCES_SYMBOL));
    if (m->resources_ != nullptr && (m->resources_->count < 0 || (m->resources_->count > 0 && m->resources_->bitmaps == nullptr)))
        throw HostError("module " + name + ": malformed " PANEL_RESOURCES_SYMBOL " table");

    // The services pointer is stored before module_init runs, so the init routine can already call
    // through its ImportTable. linkage_ is set only after init, which is what limits module_deinit
    // to initialised modules.
    imports->services.pointer = services;
    if (linkage->module_init != nullptr) linkage->module_init();
    m->linkage_ = linkage;
    return m;
}

Module::~Module() {
    if (library_ == nullptr) return;
    // Deinit runs before closeLibrary, while the module's code is still loaded.
    if (linkage_ != nullptr && linkage_->module_deinit != nullptr) linkage_->module_deinit();
    system::closeLibrary(library_);
}

// This is a linear, case-sensitive exact match, and gauges whose gauge_name is null never match.
GaugeHeader* Module::findGauge(const std::string& gaugeName) const {
    for (GaugeHeader* g : gauges_)
        if (g->gauge_name != nullptr && gaugeName == g->gauge_name) return g;
    return nullptr;
}

// Decoded bitmaps are owned by decoded_, so a returned pointer stays valid as long as the Module
// does, and each id is decoded once. A miss is not cached, so an absent id is searched for again
// on every call.
const Bitmap* Module::bitmap(int id) {
    auto cached = decoded_.find(id);
    if (cached != decoded_.end()) return cached->second.get();
    const std::string what = "module " + name_ + " bitmap " + std::to_string(id);
    // With no exported table, the bytes are fetched from the library's own resources through the
    // system layer.
    if (resources_ == nullptr) {
        // A Windows module keeps its bitmaps as resources of the DLL.
        std::vector<unsigned char> file;
        if (!system::libraryBitmap(library_, id, &file)) return nullptr;
        auto bmp = std::make_unique<Bitmap>(decodeBmp(file.data(), file.size(), what));
        return decoded_.emplace(id, std::move(bmp)).first->second.get();
    }
    // The first entry with a matching id wins, and later entries with the same id are never
    // reached.
    for (int32_t i = 0; i < resources_->count; ++i) {
        const PanelBitmapResource& r = resources_->bitmaps[i];
        if (r.id != id) continue;
        auto bmp = std::make_unique<Bitmap>(decodeBmp(r.bmp, r.size, what));
        return decoded_.emplace(id, std::move(bmp)).first->second.get();
    }
    return nullptr;
}

}  // namespace host
