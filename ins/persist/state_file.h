// The state file: the three units' memory between flights (last position,
// DME stations, CDU knob and switch positions, battery charge, operating
// time, last NAV duration and the persistent failure draws), one file per
// panel configuration. The Config gauge names and loads it at start-up and
// saves it at shutdown.
//
// Saving never leaves a half-written file: the record goes to a temporary
// file beside the state file, which replaces it only once it is complete on
// the disk. Values read from a file are brought into range before any unit
// uses them.
#pragma once

#include <cstdint>

namespace ins {

// Room for the file name, terminator included.
constexpr int32_t kStateFileNameSize = 256;

struct StateFileState {
    // The file's name, relative to the host program's current folder:
    // "./orva/default.isd" or "./orva/" + parameter + ".Isd" ("\" on
    // Windows). The folder is never created by the module.
    char stateFileName[kStateFileNameSize] = {};

    // Set by any failure of loading or saving; while set, saving is skipped,
    // so a file that could not be read is never overwritten.
    int32_t stateFileFailed = 0;

    void reset() { *this = StateFileState{}; }
};
extern StateFileState stateFileState;

// The default name, or the name from the Config gauge's parameter when it is
// a plain file name (no "\", "/", ":" or "..") short enough for the buffer
// (at most 244 characters). Any other parameter leaves the default name.
void setStateFileName(const char* parameter);

// Loads the file into the three units, creating it with the default record
// when it does not exist. 0 on success, 1 on failure (code 8-80, 8-81 or
// 8-82 stored in each unit).
int32_t loadState();

// Saves the three units, closing their NAV periods first. 0 on success or
// when skipped after an earlier failure, 1 on failure (code 8-81 or 8-83
// stored in each unit; the previous file stays as it was).
int32_t saveState();

}  // namespace ins
