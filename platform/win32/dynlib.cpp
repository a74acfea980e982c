#include "platform/dynlib.h"

#include <windows.h>

namespace platform {

LibraryHandle loadLibrary(const char* name) { return LoadLibraryA(name); }

LibraryHandle findLoadedLibrary(const char* name) { return GetModuleHandleA(name); }

void releaseLibrary(LibraryHandle library) {
    if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

void* librarySymbol(LibraryHandle library, const char* symbol) {
    if (library == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), symbol));
}

}  // namespace platform
