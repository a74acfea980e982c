#include "platform/dynlib.h"

#include <dlfcn.h>
#include <link.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// The modules call these from gauge callbacks (the throttle gauge looks its
// sound library up at every update), so they work in fixed buffers and never
// allocate.
constexpr std::size_t kPathLength = PATH_MAX;

// NAME.so, optionally behind a prefix; false when it does not fit.
bool fileName(char (&out)[kPathLength], const char* prefix, const char* name) {
    const int written = std::snprintf(out, sizeof out, "%s%s.so", prefix, name);
    return written > 0 && static_cast<std::size_t>(written) < sizeof out;
}

struct SearchByBaseName {
    const char* wanted;
    const char* found;  // points into the loader's own list
};

int matchBaseName(struct dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<SearchByBaseName*>(data);
    const char* path = info->dlpi_name;
    if (path == nullptr || *path == '\0') return 0;
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    if (std::strcmp(search->wanted, base) == 0) {
        search->found = path;
        return 1;
    }
    return 0;
}

}  // namespace

LibraryHandle loadLibrary(const char* name) {
    char file[kPathLength];
    // The simulator's folder first, as the Windows loader searches it.
    if (fileName(file, "./", name)) {
        if (void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL)) return handle;
    }
    if (!fileName(file, "", name)) return nullptr;
    return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}

LibraryHandle findLoadedLibrary(const char* name) {
    char file[kPathLength];
    if (!fileName(file, "", name)) return nullptr;
    SearchByBaseName search{file, nullptr};
    dl_iterate_phdr(matchBaseName, &search);
    if (search.found == nullptr) return nullptr;
    void* handle = dlopen(search.found, RTLD_NOW | RTLD_NOLOAD);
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
