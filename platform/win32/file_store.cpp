#include "platform/file_store.h"

#include <windows.h>

#include <cstdio>

#include "platform/file_fault.h"

namespace platform {
namespace {

// The temporary file's bytes on the disk, then the file closed; false if any
// step failed.
bool writeAndFlush(HANDLE file, const uint8_t* data, int32_t size, const char* path) {
    DWORD written = 0;
    bool ok = fileFault(path) != FILE_FAULT_WRITE &&
              WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) != 0 &&
              written == static_cast<DWORD>(size) && FlushFileBuffers(file) != 0;
    if (CloseHandle(file) == 0) ok = false;
    return ok;
}

// Only a file on a disk is ever read or replaced: a device name (CON, NUL,
// COM1 with any extension) or a pipe opens as something else, and a folder
// is no state file.
bool onDisk(HANDLE file) { return GetFileType(file) == FILE_TYPE_DISK; }

// True when the name holds something that is not a plain file on a disk;
// false when it is absent or a plain file.
bool holdsOtherThanAFile(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool other = !onDisk(file);
    CloseHandle(file);
    return other;
}

}  // namespace

bool fileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

FileRead readFileStart(const char* path, uint8_t* buffer, int32_t capacity, int32_t* count) {
    *count = 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileRead::CannotOpen;
    if (!onDisk(file)) {
        CloseHandle(file);
        return FileRead::CannotOpen;
    }
    FileRead result = FileRead::Read;
    while (*count < capacity) {
        DWORD n = 0;
        if (ReadFile(file, buffer + *count, static_cast<DWORD>(capacity - *count), &n, nullptr) == 0) {
            result = FileRead::ReadFailed;
            break;
        }
        if (n == 0) break;
        *count += static_cast<int32_t>(n);
    }
    CloseHandle(file);
    return result;
}

FileReplace replaceFile(const char* path, const uint8_t* data, int32_t size) {
    char temp[kTempNameLength];
    if (!temporaryFileName(temp, path) || fileFault(path) == FILE_FAULT_CREATE) return FileReplace::CannotCreate;
    if (holdsOtherThanAFile(path) || holdsOtherThanAFile(temp)) return FileReplace::CannotCreate;
    HANDLE file = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileReplace::CannotCreate;
    if (!onDisk(file)) {  // not ours to remove
        CloseHandle(file);
        return FileReplace::CannotCreate;
    }
    if (!writeAndFlush(file, data, size, path) ||
        MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        DeleteFileA(temp);
        return FileReplace::WriteFailed;
    }
    return FileReplace::Replaced;
}

}  // namespace platform
