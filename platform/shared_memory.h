// Named shared memory between processes, and the few atomic operations that
// other processes' programs and ours agree on inside it.
//
// A mapping is named without any platform decoration ("_Orva120"): Windows
// uses the name as it is for a page-file-backed file mapping in the session's
// namespace; POSIX puts "/" in front for shm_open and creates the object
// readable and writable by its owner only (0600). A name with a slash or a
// backslash is refused on every system.
//
// An owner (the module that publishes into the object) holds a mark on it
// while it has it open: on POSIX a shared open-file-description lock on the
// object itself, on Windows a named event beside the mapping ("NAME.owner").
// The system drops the mark when the owner closes the object or its process
// ends, however it ends, so a watcher can tell a live object from one that a
// crashed owner left behind. The object's bytes are not touched by the mark.
//
// The atomic operations work on memory that another process changes at the
// same time, so they are full barriers and never cached.
#pragma once

#include <cstdint>

namespace platform {

// The longest name a mapping takes, without its terminating zero.
inline constexpr uint32_t kSharedMemoryNameMax = 200;

struct SharedMemory {
    void* view = nullptr;   // the mapped bytes; null while not open
    uintptr_t handle = 0;   // the mapping (Windows); the descriptor + 1 (POSIX)
    uintptr_t mark = 0;     // the owner's mark (Windows: the event); 0 for a watcher
    uint32_t size = 0;
    bool owner = false;
    char name[kSharedMemoryNameMax + 1] = {};
};

enum class SharedMemoryOpen : int32_t {
    CreateOrOpen,  // the owner: creates the object when nobody has yet, and marks it
    OpenExisting,  // a watcher: fails when nobody created it
};

// Maps `size` bytes of the named object, read and write. False, with nothing
// left open, when the name is unusable or the object cannot be created,
// sized or mapped, or when an existing one is smaller than `size`.
bool openSharedMemory(const char* name, uint32_t size, SharedMemoryOpen how, SharedMemory* out);

// Unmaps the view and closes the handle, dropping an owner's mark; the
// object lives on while another process has it open. Does nothing for a
// mapping that is not open.
void closeSharedMemory(SharedMemory* memory);

// The owner's last close: as closeSharedMemory, and when no other owner has
// the object open, its name is removed first (POSIX), so that a watcher that
// comes later finds no object; watchers that have it mapped keep their bytes.
// On Windows the mapping goes with its last handle, and its mark with the
// owner's, so this is closeSharedMemory.
void retireSharedMemory(SharedMemory* memory);

// True while some owner has the object open (its mark is held). False for a
// mapping that is not open, and for an object whose owners all closed it or
// ended without closing it.
bool sharedMemoryOwned(const SharedMemory& memory);

// Removes the name, so that the next creator starts a new object (POSIX;
// Windows drops a mapping with its last handle). Processes that have it
// mapped keep their bytes. False when there was no such name.
bool unlinkSharedMemory(const char* name);

// The name the modules' block goes by: the host program's, when its service
// table gives one (so that runs side by side do not share a block), else
// `defaultName`. Never null.
const char* sharedMemoryName(const char* defaultName);

// *target = exchange if *target == comparand; returns the old *target.
int32_t interlockedCompareExchange(volatile int32_t* target, int32_t exchange, int32_t comparand);

// *target = value; returns the old byte, in one indivisible step.
uint8_t interlockedExchangeByte(volatile uint8_t* target, uint8_t value);

// *target = value, after every earlier write of ours is visible.
void interlockedStore(volatile int32_t* target, int32_t value);

// Gives the processor to another thread that is ready (a zero-length sleep).
void yieldProcessor();

// A steady clock in microseconds from some start, from the operating system
// (never the host's simulated time): for bounding a wait on another process.
int64_t steadyMicroseconds();

}  // namespace platform
