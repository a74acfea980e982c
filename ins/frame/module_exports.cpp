// What the host looks up in the module: ImportTable, Linkage, and the process
// entry that runs when the module is loaded and unloaded.
#include "ins/cdu/keyboard.h"
#include "ins/frame/gauge_table.h"
#include "ins/frame/module_state.h"
#include "ins/unit/unit_record.h"
#include "panel/panel.h"
#include "platform/host_table.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

PANEL_EXPORT ImportTableRecord ImportTable;
PANEL_EXPORT ins::InsLinkage Linkage;

// The host replaces the null pointer with its panel-service table.
ImportTableRecord ImportTable = {{PANEL_SERVICES_ID, 0, nullptr}, {0, 0, nullptr}};

// Static data, complete before any code of the module runs.
constinit ins::InsLinkage Linkage = ins::insLinkage();

namespace {

void attachProcess(void* instance) {
    ins::resetModuleState();
    ins::frameState.moduleInstance = instance;
    ins::frameState.moduleImports = &ImportTable;
    // Bind to the host's clocks before anything reads one.
    platform::hostServices();
    ins::openKeyboard();
}

void detachProcess() {
    ins::closeKeyboard();
}

}  // namespace

#if defined(_WIN32)

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        // The module has no use for per-thread notifications.
        DisableThreadLibraryCalls(instance);
        attachProcess(instance);
        break;
    case DLL_PROCESS_DETACH:
        detachProcess();
        break;
    default:
        break;
    }
    return TRUE;
}

#else

// A shared object has no process entry; its constructor and destructor run
// at the same moments. The module's load address stands for the instance
// handle, as it does on Windows.
__attribute__((constructor)) static void moduleLoaded() {
    Dl_info info = {};
    dladdr(reinterpret_cast<void*>(&moduleLoaded), &info);
    attachProcess(info.dli_fbase);
}

__attribute__((destructor)) static void moduleUnloaded() { detachProcess(); }

#endif
