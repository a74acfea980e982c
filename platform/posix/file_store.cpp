#include "platform/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_fault.h"

namespace platform {
namespace {

bool writeAll(int fd, const uint8_t* data, int32_t size) {
    int32_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<int32_t>(n);
    }
    return true;
}

// The temporary file's bytes on the disk, then the file closed; false if any
// step failed.
bool writeAndFlush(int fd, const uint8_t* data, int32_t size, const char* path) {
    bool ok = fileFault(path) != FILE_FAULT_WRITE && writeAll(fd, data, size) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace

bool fileExists(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0;
}

FileRead readFileStart(const char* path, uint8_t* buffer, int32_t capacity, int32_t* count) {
    *count = 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return FileRead::CannotOpen;
    // A folder opens here, but not on Windows: it is no file to read either way.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileRead::CannotOpen;
    }
    FileRead result = FileRead::Read;
    while (*count < capacity) {
        const ssize_t n = ::read(fd, buffer + *count, static_cast<size_t>(capacity - *count));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) result = FileRead::ReadFailed;
        if (n <= 0) break;
        *count += static_cast<int32_t>(n);
    }
    ::close(fd);
    return result;
}

FileReplace replaceFile(const char* path, const uint8_t* data, int32_t size) {
    char temp[kTempNameLength];
    if (!temporaryFileName(temp, path) || fileFault(path) == FILE_FAULT_CREATE) return FileReplace::CannotCreate;
    const int fd = ::open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return FileReplace::CannotCreate;
    if (!writeAndFlush(fd, data, size, path) || ::rename(temp, path) != 0) {
        ::unlink(temp);
        return FileReplace::WriteFailed;
    }
    return FileReplace::Replaced;
}

}  // namespace platform
