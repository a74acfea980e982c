#include "platform/shared_memory.h"

#include <windows.h>
#if defined(_MSC_VER)
#include <intrin.h>
#endif

#include <cstring>

namespace platform {
namespace {

// A backslash would put the name into another namespace ("Global\..."). A
// slash is refused too, as POSIX refuses it: a name means one block, or none,
// on every system.
bool usableName(const char* name) {
    return name != nullptr && name[0] != '\0' && std::strpbrk(name, "\\/") == nullptr &&
           std::strlen(name) <= kSharedMemoryNameMax;
}

// The owner's mark: a named event beside the mapping, alive while an owner
// holds a handle to it; the system closes the handle when the owner's process
// ends.
constexpr char kMarkSuffix[] = ".owner";
constexpr std::size_t kMarkNameSize = kSharedMemoryNameMax + sizeof kMarkSuffix;

void markName(char (&out)[kMarkNameSize], const char* name) {
    const std::size_t length = std::strlen(name);
    std::memcpy(out, name, length);
    std::memcpy(out + length, kMarkSuffix, sizeof kMarkSuffix);
}

}  // namespace

bool openSharedMemory(const char* name, uint32_t size, SharedMemoryOpen how, SharedMemory* out) {
    if (out == nullptr || size == 0 || !usableName(name)) return false;
    // Backed by the page file: no file on disk, gone with the last handle.
    HANDLE mapping = how == SharedMemoryOpen::CreateOrOpen
                         ? CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name)
                         : OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name);
    if (mapping == nullptr) return false;
    // Mapping more than an existing, smaller object holds fails here.
    void* view = MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, size);
    if (view == nullptr) {
        CloseHandle(mapping);
        return false;
    }
    *out = SharedMemory{};
    out->view = view;
    out->handle = reinterpret_cast<uintptr_t>(mapping);
    out->size = size;
    out->owner = how == SharedMemoryOpen::CreateOrOpen;
    std::memcpy(out->name, name, std::strlen(name) + 1);
    if (out->owner) {
        char mark[kMarkNameSize];
        markName(mark, name);
        // Without it the mapping is still usable; watchers then take it for
        // a leftover.
        out->mark = reinterpret_cast<uintptr_t>(CreateEventA(nullptr, TRUE, FALSE, mark));
    }
    return true;
}

void closeSharedMemory(SharedMemory* memory) {
    if (memory == nullptr || memory->view == nullptr) return;
    UnmapViewOfFile(memory->view);
    CloseHandle(reinterpret_cast<HANDLE>(memory->handle));
    if (memory->mark != 0) CloseHandle(reinterpret_cast<HANDLE>(memory->mark));
    *memory = SharedMemory{};
}

void retireSharedMemory(SharedMemory* memory) { closeSharedMemory(memory); }

bool sharedMemoryOwned(const SharedMemory& memory) {
    if (memory.view == nullptr) return false;
    char mark[kMarkNameSize];
    markName(mark, memory.name);
    HANDLE event = OpenEventA(SYNCHRONIZE, FALSE, mark);
    if (event == nullptr) return false;
    CloseHandle(event);
    return true;
}

// A page-file mapping has no name to remove: it goes with its last handle.
bool unlinkSharedMemory(const char*) { return false; }

int32_t interlockedCompareExchange(volatile int32_t* target, int32_t exchange, int32_t comparand) {
    return InterlockedCompareExchange(reinterpret_cast<volatile LONG*>(target), exchange, comparand);
}

// The system headers of every compiler do not declare a byte-wide
// interlocked exchange; the compiler's own is the same locked XCHG.
uint8_t interlockedExchangeByte(volatile uint8_t* target, uint8_t value) {
#if defined(_MSC_VER)
    return static_cast<uint8_t>(_InterlockedExchange8(reinterpret_cast<volatile char*>(target), static_cast<char>(value)));
#else
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
#endif
}

void interlockedStore(volatile int32_t* target, int32_t value) {
    InterlockedExchange(reinterpret_cast<volatile LONG*>(target), value);
}

void yieldProcessor() { Sleep(0); }

int64_t steadyMicroseconds() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return count.QuadPart / frequency.QuadPart * 1000000 + count.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
}

}  // namespace platform
