#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

// "/" + name in a fixed buffer; false for a name shm_open would not take as
// one plain object name.
bool objectName(char (&out)[NAME_MAX + 1], const char* name) {
    if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr ||
        std::strlen(name) > kSharedMemoryNameMax)
        return false;
    const int written = std::snprintf(out, sizeof out, "/%s", name);
    return written > 0 && static_cast<std::size_t>(written) < sizeof out;
}

// /dev/shm is one namespace for every user of the machine: an object that
// someone else made, or made readable to others, is not ours to trust with
// commands or to hand our units' data.
bool ownedPrivately(const struct stat& status) {
    return status.st_uid == geteuid() && (status.st_mode & 077) == 0;
}

// The owner's mark: a lock on the object's first byte that belongs to the
// open file description, so that the kernel drops it with the last
// descriptor, at a close or at the end of the process.
bool lockFirstByte(int fd, short type, int command) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return fcntl(fd, command, &lock) == 0 && (command != F_OFD_GETLK || lock.l_type != F_UNLCK);
}

int descriptor(const SharedMemory& memory) { return static_cast<int>(memory.handle) - 1; }

}  // namespace

bool openSharedMemory(const char* name, uint32_t size, SharedMemoryOpen how, SharedMemory* out) {
    char object[NAME_MAX + 1];
    if (out == nullptr || size == 0 || !objectName(object, name)) return false;
    const int flags = how == SharedMemoryOpen::CreateOrOpen ? O_RDWR | O_CREAT : O_RDWR;
    const int fd = shm_open(object, flags, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    struct stat status = {};
    bool usable = fstat(fd, &status) == 0 && ownedPrivately(status);
    if (usable && status.st_size < static_cast<off_t>(size)) {
        // A new object is empty; an existing one of the wrong size is not
        // the block we know, unless we are its owner and make it so.
        usable = how == SharedMemoryOpen::CreateOrOpen && ftruncate(fd, size) == 0;
    }
    void* view = usable ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (view == MAP_FAILED) {
        close(fd);
        return false;
    }
    const bool owner = how == SharedMemoryOpen::CreateOrOpen;
    // A shared lock: every owner may hold one at once. Without it the object
    // is still usable; watchers then take it for a leftover.
    if (owner) lockFirstByte(fd, F_RDLCK, F_OFD_SETLK);
    *out = SharedMemory{};
    out->view = view;
    out->handle = static_cast<uintptr_t>(fd) + 1;  // kept: the mark and the watchers' look at it live on it
    out->size = size;
    out->owner = owner;
    std::memcpy(out->name, name, std::strlen(name) + 1);
    return true;
}

void closeSharedMemory(SharedMemory* memory) {
    if (memory == nullptr || memory->view == nullptr) return;
    munmap(memory->view, memory->size);
    close(descriptor(*memory));
    *memory = SharedMemory{};
}

void retireSharedMemory(SharedMemory* memory) {
    if (memory == nullptr || memory->view == nullptr) return;
    // Our shared lock becomes an exclusive one only when no other owner
    // holds one: then nobody publishes into the object any more.
    if (memory->owner && lockFirstByte(descriptor(*memory), F_WRLCK, F_OFD_SETLK)) unlinkSharedMemory(memory->name);
    closeSharedMemory(memory);
}

bool sharedMemoryOwned(const SharedMemory& memory) {
    if (memory.view == nullptr) return false;
    // Asks whether an exclusive lock could be placed, without placing one:
    // it could not while an owner holds its mark.
    return lockFirstByte(descriptor(memory), F_WRLCK, F_OFD_GETLK);
}

bool unlinkSharedMemory(const char* name) {
    char object[NAME_MAX + 1];
    return objectName(object, name) && shm_unlink(object) == 0;
}

int32_t interlockedCompareExchange(volatile int32_t* target, int32_t exchange, int32_t comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;  // holds the old value either way
}

uint8_t interlockedExchangeByte(volatile uint8_t* target, uint8_t value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

void interlockedStore(volatile int32_t* target, int32_t value) { __atomic_store_n(target, value, __ATOMIC_SEQ_CST); }

void yieldProcessor() { sched_yield(); }

int64_t steadyMicroseconds() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000 + now.tv_nsec / 1000;
}

}  // namespace platform
