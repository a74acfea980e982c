// The gauge keeps the outside sound library loaded while it is in use and
// tells it to stop its sounds when the gauge is removed. The library may be
// missing altogether; the gauge then works as usual. A load that fails
// searches every library folder of the system and has the loader allocate
// its message, costing many times the rest of the panel's frame, so it is
// made only where no frame waits for it: when the gauge is installed and
// when it is removed. During the frames the gauge merely looks whether the
// file has appeared in the simulator's folder, at most once a second of
// real time, and loads it once it is there; a library put anywhere else is
// found when the gauge is next installed.
#include "platform/clock.h"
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

// When the folder was last looked at for a missing library (system
// milliseconds), and whether it has been since the last load failed.
constexpr uint32_t kFolderLookMs = 1000;
bool soundLoadFailed = false;
uint32_t folderLookedAt = 0;

void loadSoundLibrary() {
    soundLibrary = platform::loadLibrary(SOUND_LIBRARY_NAME);
    soundLibraryLoadedHere = soundLibrary != nullptr;
    soundLoadFailed = soundLibrary == nullptr;
    if (soundLoadFailed) folderLookedAt = platform::systemTickCountMs();
}

// During the frames: a load only once the file is in the simulator's
// folder, which is looked at once a second.
void loadSoundLibraryOnceInFolder() {
    if (soundLoadFailed) {
        const uint32_t now = platform::systemTickCountMs();
        if (now - folderLookedAt < kFolderLookMs) return;
        folderLookedAt = now;
        if (!platform::libraryInSimulatorFolder(SOUND_LIBRARY_NAME)) return;
    }
    loadSoundLibrary();
}

// A library loaded by someone else is found at once, whenever it came; a
// full search of the disk only when the gauge is installed or removed.
void findOrLoadSoundLibrary(bool searchNow) {
    // A library we loaded stays loaded while we hold it: the lookup would
    // only find the same handle again.
    if (soundLibraryLoadedHere) return;
    if (platform::LibraryHandle loaded = platform::findLoadedLibrary(SOUND_LIBRARY_NAME)) {
        soundLibrary = loaded;
        return;
    }
    if (searchNow)
        loadSoundLibrary();
    else
        loadSoundLibraryOnceInFolder();
}

}  // namespace

void soundPreInitialise() {
    if (soundLibrary == nullptr) loadSoundLibrary();
}

void soundPreUpdate() { findOrLoadSoundLibrary(false); }

void soundPreKill() {
    findOrLoadSoundLibrary(true);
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
