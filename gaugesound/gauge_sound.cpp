// GaugeSound stand-in: the outside sound library the throttle gauge loads by
// name. It plays nothing; it records what happens to it, so that tests and
// scenarios can see whether the gauge loaded it, told it to stop its sounds
// and let it go.
//
// With GAUGESOUND_LOG naming a file, one line is appended per event:
//   load             the library was loaded into a process
//   TerminateSounds  TerminateSounds was called
//   unload           the library was unloaded
// Without the variable nothing is recorded.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#define GAUGESOUND_EXPORT extern "C" __declspec(dllexport)
#else
#define GAUGESOUND_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// The file is opened per event and closed again, so the record is complete
// even when the process ends without unloading the library.
void record(const char* event) {
    const char* path = std::getenv("GAUGESOUND_LOG");
    if (path == nullptr || *path == '\0') return;
    std::FILE* log = std::fopen(path, "a");
    if (log == nullptr) {
        std::fprintf(stderr, "GaugeSound: cannot append to %s: %s\n", path, std::strerror(errno));
        return;
    }
    std::fprintf(log, "%s\n", event);
    std::fclose(log);
}

}  // namespace

GAUGESOUND_EXPORT void TerminateSounds() { record("TerminateSounds"); }

#if defined(_WIN32)
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) record("load");
    if (reason == DLL_PROCESS_DETACH) record("unload");
    return TRUE;
}
#else
__attribute__((constructor)) static void libraryLoaded() { record("load"); }
__attribute__((destructor)) static void libraryUnloaded() { record("unload"); }
#endif
