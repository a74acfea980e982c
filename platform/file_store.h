// Whole small files: whether one exists, reading its start, and replacing it
// so that a reader finds either the old contents or the new, never a mix.
//
// A file is replaced by writing the new bytes to a temporary file beside it
// (the same name with ".tmp" added), flushing that to the disk and renaming
// it over the old one. Anything that goes wrong before the rename leaves the
// old file as it was and removes the temporary file.
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform {

// What separates folders in a file name.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

enum class FileRead : int32_t {
    Read,        // the count of bytes read is set (fewer than asked at the end of the file)
    CannotOpen,  // absent, not readable, or not a regular file (a folder, FIFO, device, socket)
    ReadFailed,  // opened, but reading failed
};

enum class FileReplace : int32_t {
    Replaced,
    CannotCreate,  // the temporary file could not be created (a read-only folder, no folder), or
                   // either name holds something other than a regular file, which is left alone
    WriteFailed,   // writing, flushing or renaming failed; the old file is unchanged
};

// The temporary file a replacement writes first: the name with ".tmp" added,
// room for a 255-character name and the suffix; false when it does not fit.
constexpr int kTempNameLength = 272;
inline bool temporaryFileName(char (&out)[kTempNameLength], const char* path) {
    const int written = std::snprintf(out, sizeof out, "%s.tmp", path);
    return written > 0 && written < kTempNameLength;
}

// True when anything of that name exists.
bool fileExists(const char* path);

// Reads up to `capacity` bytes from the start of the file into `buffer`.
FileRead readFileStart(const char* path, uint8_t* buffer, int32_t capacity, int32_t* count);

// Replaces (or creates) the file with `size` bytes. A host that exports a
// file-fault entry (host_services.h) can make this fail on purpose.
FileReplace replaceFile(const char* path, const uint8_t* data, int32_t size);

}  // namespace platform
