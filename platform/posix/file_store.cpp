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

// Only a regular file is ever opened: the open of a FIFO would wait for a
// writer or a reader (and the simulator's frame with it), and a device or a
// socket is no state file.
enum class Kind { Absent, Regular, Other };

Kind kindOf(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) return errno == ENOENT ? Kind::Absent : Kind::Other;
    return S_ISREG(info.st_mode) ? Kind::Regular : Kind::Other;
}

// What was opened is checked again: the name may have changed hands between
// the look and the open.
bool openedRegular(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// O_NONBLOCK keeps an open that slipped past the look from waiting; it
// changes nothing for a regular file.
constexpr int kOpenFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

}  // namespace

bool fileExists(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0;
}

FileRead readFileStart(const char* path, uint8_t* buffer, int32_t capacity, int32_t* count) {
    *count = 0;
    if (kindOf(path) != Kind::Regular) return FileRead::CannotOpen;
    const int fd = ::open(path, O_RDONLY | kOpenFlags);
    if (fd < 0) return FileRead::CannotOpen;
    if (!openedRegular(fd)) {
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
    // Neither name may hold anything but a regular file: a rename would
    // throw away a FIFO or a device someone put there, and the open of a
    // FIFO would wait.
    if (kindOf(path) == Kind::Other || kindOf(temp) == Kind::Other) return FileReplace::CannotCreate;
    const int fd = ::open(temp, O_WRONLY | O_CREAT | O_TRUNC | kOpenFlags, 0666);
    if (fd < 0) return FileReplace::CannotCreate;
    if (!openedRegular(fd)) {  // not ours to remove
        ::close(fd);
        return FileReplace::CannotCreate;
    }
    if (!writeAndFlush(fd, data, size, path) || ::rename(temp, path) != 0) {
        ::unlink(temp);
        return FileReplace::WriteFailed;
    }
    return FileReplace::Replaced;
}

}  // namespace platform
