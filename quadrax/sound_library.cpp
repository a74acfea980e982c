// The gauge keeps the outside sound library loaded while it is in use and
// tells it to stop its sounds when the gauge is removed. The library may be
// missing altogether; the gauge then works as usual, and looks for it on
// the disk again at most once a second of real time (a search costs more
// than the rest of the panel's frame), so that a library put in place
// later is still found within a second.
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

// When the last load found no library (system milliseconds), and whether
// there was such a failure.
constexpr uint32_t kLoadRetryMs = 1000;
bool soundLoadFailed = false;
uint32_t soundLoadFailedAt = 0;

void loadSoundLibrary() {
    soundLibrary = platform::loadLibrary(SOUND_LIBRARY_NAME);
    soundLibraryLoadedHere = soundLibrary != nullptr;
    soundLoadFailed = soundLibrary == nullptr;
    if (soundLoadFailed) soundLoadFailedAt = platform::systemTickCountMs();
}

bool loadRetryDue() {
    return !soundLoadFailed || platform::systemTickCountMs() - soundLoadFailedAt >= kLoadRetryMs;
}

// A library loaded by someone else is found at once, whenever it came; only
// the search on the disk waits for its retry time unless told otherwise.
void findOrLoadSoundLibrary(bool retryNow) {
    // A library we loaded stays loaded while we hold it: the lookup would
    // only find the same handle again.
    if (soundLibraryLoadedHere) return;
    if (platform::LibraryHandle loaded = platform::findLoadedLibrary(SOUND_LIBRARY_NAME)) {
        soundLibrary = loaded;
        return;
    }
    if (retryNow || loadRetryDue()) loadSoundLibrary();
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
