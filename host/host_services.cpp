// The clock table the host program exports to the modules.
//
// While a Host exists every clock follows its simulated time, so a run is the
// same every time and hours of flight pass in seconds. With no Host (a module
// loaded by some other program that links us) the operating system answers.
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

#include "host/host.h"
#include "host/keyboard.h"
#include "host/system/system.h"
#include "panel/host_services.h"

namespace {

using host::Host;

// The performance counter runs at 10 MHz.
constexpr int64_t kPerformanceFrequency = 10000000;

int64_t wallClockSeconds() {
    if (Host* h = Host::current()) return h->wallClockSeconds();
    return static_cast<int64_t>(std::time(nullptr));
}

uint32_t tickCountMs() {
    if (Host* h = Host::current()) return h->tickCountMs();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(ms.count());
}

int64_t performanceCounter() {
    if (Host* h = Host::current()) return static_cast<int64_t>(h->simSeconds() * static_cast<double>(kPerformanceFrequency));
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return ns.count() / 100;
}

int64_t performanceFrequency() { return kPerformanceFrequency; }

// The host's local time is UTC: runs must not depend on the machine's zone.
// The milliseconds come from the simulated time, so they move from frame to
// frame within a second.
void localTime(HostLocalTime* out) {
    if (out == nullptr) return;
    std::time_t seconds;
    int millisecond;
    if (Host* h = Host::current()) {
        seconds = static_cast<std::time_t>(h->wallClockSeconds());
        double sim = h->simSeconds();
        millisecond = static_cast<int>((sim - std::floor(sim)) * 1000.0);
    } else {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        seconds = static_cast<std::time_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
        millisecond = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
    }
    const std::tm tm = host::system::utcTime(seconds);
    *out = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millisecond};
}

// Time moves only by frames, so under a host a sleep returns at once and is
// only counted.
void sleepMs(uint32_t milliseconds) {
    if (Host* h = Host::current())
        h->serviceSleep(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int32_t randomSeed(uint32_t* seed) {
    Host* h = Host::current();
    if (h == nullptr || !h->options().randomSeed || seed == nullptr) return 0;
    *seed = *h->options().randomSeed;
    return 1;
}

// The PC keyboard is the host's one keyboard device, whether or not a Host
// is running: the module creates it when it is loaded.
int32_t keyboardCreate() { return host::keyboard().create(); }
int32_t keyboardSetBuffer(uint32_t events) { return host::keyboard().setBuffer(events); }
int32_t keyboardAcquire() { return host::keyboard().acquire(); }
int32_t keyboardUnacquire() { return host::keyboard().unacquire(); }
int32_t keyboardRead(HostKeyEvent* events, uint32_t* count) {
    if (events == nullptr || count == nullptr) return host::kKeyboardNoDevice;
    return host::keyboard().read(events, count);
}
void keyboardRelease() { host::keyboard().release(); }

int32_t fileFault(const char*) {
    if (Host* h = Host::current()) return h->fileFault();
    return FILE_FAULT_NONE;
}

// The run's own block name, when the host was given one.
const char* sharedBlockName() {
    Host* h = Host::current();
    return h != nullptr && !h->options().blockName.empty() ? h->options().blockName.c_str() : nullptr;
}

}  // namespace

// Exported from the executable, where the modules' platform layer looks.
#if defined(_WIN32)
#define HOST_SERVICES_EXPORT __declspec(dllexport)
#else
#define HOST_SERVICES_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
HOST_SERVICES_EXPORT struct HostServices HostServices = {
    HOST_SERVICES_VERSION, 0, &wallClockSeconds, &tickCountMs, &performanceCounter, &performanceFrequency,
    &localTime, &sleepMs, &randomSeed, &keyboardCreate, &keyboardSetBuffer, &keyboardAcquire, &keyboardUnacquire,
    &keyboardRead, &keyboardRelease, &fileFault, &sharedBlockName,
};
}
