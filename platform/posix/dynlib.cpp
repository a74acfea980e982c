#include "platform/dynlib.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>

namespace platform {
namespace {

std::string fileName(const char* name) { return std::string(name) + ".so"; }

struct SearchByBaseName {
    std::string wanted;
    std::string found;
};

int matchBaseName(struct dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<SearchByBaseName*>(data);
    const char* path = info->dlpi_name;
    if (path == nullptr || *path == '\0') return 0;
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    if (search->wanted == base) {
        search->found = path;
        return 1;
    }
    return 0;
}

}  // namespace

LibraryHandle loadLibrary(const char* name) {
    const std::string file = fileName(name);
    // The simulator's folder first, as the Windows loader searches it.
    if (void* handle = dlopen(("./" + file).c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

LibraryHandle findLoadedLibrary(const char* name) {
    SearchByBaseName search{fileName(name), {}};
    dl_iterate_phdr(matchBaseName, &search);
    if (search.found.empty()) return nullptr;
    void* handle = dlopen(search.found.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD still counts a reference; give it back so that the caller
    // holds none, as with a module-handle lookup on Windows.
    if (handle != nullptr) dlclose(handle);
    return handle;
}

void releaseLibrary(LibraryHandle library) {
    if (library != nullptr) dlclose(library);
}

void* librarySymbol(LibraryHandle library, const char* symbol) {
    return library != nullptr ? dlsym(library, symbol) : nullptr;
}

}  // namespace platform
