#include "platform/dynlib.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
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

bool libraryInSimulatorFolder(const char* name) {
    char file[kPathLength];
    return fileName(file, "./", name) && ::access(file, F_OK) == 0;
}

namespace {

// The throttle gauge asks at every frame whether its library is loaded. The
// loader counts the objects it has ever added and removed; while neither
// count has moved, the answer is the one the last search gave, so the walk
// of the loaded objects is made only after the loader has changed.
struct LoaderCounts {
    unsigned long long adds = 0;
    unsigned long long subs = 0;
    bool known = false;
};

int readLoaderCounts(struct dl_phdr_info* info, size_t size, void* data) {
    auto* counts = static_cast<LoaderCounts*>(data);
    counts->known = size >= offsetof(struct dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs;
    if (counts->known) {
        counts->adds = info->dlpi_adds;
        counts->subs = info->dlpi_subs;
    }
    return 1;  // the first object carries the counts
}

struct LastSearch {
    char name[64];
    LoaderCounts counts;
    LibraryHandle found;
    bool valid;
};
LastSearch lastSearch = {};

bool sameLoader(const LoaderCounts& a, const LoaderCounts& b) {
    return a.known && b.known && a.adds == b.adds && a.subs == b.subs;
}

LibraryHandle searchLoadedLibrary(const char* name) {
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

}  // namespace

LibraryHandle findLoadedLibrary(const char* name) {
    LoaderCounts now;
    dl_iterate_phdr(readLoaderCounts, &now);
    if (lastSearch.valid && sameLoader(lastSearch.counts, now) && std::strcmp(lastSearch.name, name) == 0)
        return lastSearch.found;
    LibraryHandle found = searchLoadedLibrary(name);
    lastSearch.valid = now.known && std::strlen(name) < sizeof lastSearch.name;
    if (lastSearch.valid) {
        std::strcpy(lastSearch.name, name);
        lastSearch.counts = now;
        lastSearch.found = found;
    }
    return found;
}

void releaseLibrary(LibraryHandle library) {
    if (library != nullptr) dlclose(library);
}

void* librarySymbol(LibraryHandle library, const char* symbol) {
    return library != nullptr ? dlsym(library, symbol) : nullptr;
}

}  // namespace platform
