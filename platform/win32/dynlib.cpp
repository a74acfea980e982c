/*
 * Maps the platform's library calls onto the Windows loader; a null handle makes release do
 * nothing and symbol lookup return null.
 */
#include "platform/dynlib.h"

#include <windows.h>

#include <cstddef>
#include <cstdio>

namespace platform {

LibraryHandle loadLibrary(const char* name) { return LoadLibraryA(name); }

bool libraryInSimulatorFolder(const char* name) {
    char file[MAX_PATH];
    // Looks only in the current working folder (".\\name.dll"); a name too long for MAX_PATH
    // counts as absent.
    const int written = std::snprintf(file, sizeof file, ".\\%s.dll", name);
    if (written <= 0 || static_cast<std::size_t>(written) >= sizeof file) return false;
    return GetFileAttributesA(file) != INVALID_FILE_ATTRIBUTES;
}

LibraryHandle findLoadedLibrary(const char* name) { return GetModuleHandleA(name); }

void releaseLibrary(LibraryHandle library) {
    if (library != nullptr) FreeLibrary(static_cast<HMODULE>(library));
}

void* librarySymbol(LibraryHandle library, const char* symbol) {
    if (library == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), symbol));
}

}  // namespace platform
