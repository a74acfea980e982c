// The gauge keeps the outside sound library loaded while it is in use and
// tells it to stop its sounds when the gauge is removed. The library may be
// missing altogether; the gauge then works as usual.
#include "platform/dynlib.h"
#include "quadrax/quadrax.h"

namespace quadrax {
namespace {

constexpr char SOUND_LIBRARY_NAME[] = "GaugeSound";
constexpr char TERMINATE_SOUNDS[] = "TerminateSounds";

platform::LibraryHandle soundLibrary = nullptr;
// Whether soundLibrary carries a load of ours. A handle merely found among
// the loaded libraries belongs to whoever loaded it, so releasing it would
// unload the library under them.
bool soundLibraryLoadedHere = false;

void loadSoundLibrary() {
    soundLibrary = platform::loadLibrary(SOUND_LIBRARY_NAME);
    soundLibraryLoadedHere = soundLibrary != nullptr;
}

void findOrLoadSoundLibrary() {
    if (platform::LibraryHandle loaded = platform::findLoadedLibrary(SOUND_LIBRARY_NAME)) {
        soundLibrary = loaded;
        return;
    }
    loadSoundLibrary();
}

}  // namespace

void soundPreInitialise() {
    if (soundLibrary == nullptr) loadSoundLibrary();
}

void soundPreUpdate() { findOrLoadSoundLibrary(); }

void soundPreKill() {
    findOrLoadSoundLibrary();
    if (soundLibrary == nullptr) return;
    using TerminateSoundsFn = void (*)();
    if (void* terminate = platform::librarySymbol(soundLibrary, TERMINATE_SOUNDS))
        reinterpret_cast<TerminateSoundsFn>(terminate)();
    if (soundLibraryLoadedHere) platform::releaseLibrary(soundLibrary);
    // The handle may be gone with the release; a later install starts afresh.
    soundLibrary = nullptr;
    soundLibraryLoadedHere = false;
}

}  // namespace quadrax
