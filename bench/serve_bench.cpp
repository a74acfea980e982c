// What insblock serve costs while a page is open: the server's CPU time per
// second of wall time with one and with four event streams (the pages),
// ten seconds each (the system counts CPU time in 10 ms ticks), and what its snapshots do to a module's step: how long the step waits
// for the leg group's lock, with the server reading the block and without.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "tests/tools/serve_support.h"

namespace {

std::string blockName(const char* what) { return std::string("_Orva120.serve_bench.") + what + "." + std::to_string(getpid()); }

// The process's user and system time so far, in milliseconds.
double cpuMilliseconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) {
            stime = std::stod(field);
            break;
        }
    }
    return (utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Pages open on the server for `seconds`; the number of snapshots they got.
int openPages(int port, int pages, int seconds) {
    std::atomic<int> events{0};
    std::vector<std::thread> readers;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (int i = 0; i < pages; ++i)
        readers.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.Get("/api/events", [&](const char* data, size_t length) {
                events += static_cast<int>(std::count(data, data + length, '\n')) / 2;
                return std::chrono::steady_clock::now() < end;
            });
        });
    for (std::thread& t : readers) t.join();
    return events;
}

void BM_ServerCpuWhilePagesAreOpen(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const std::string name = blockName("cpu");
    servetest::HeldBlock held(name);
    tooltest::Scratch scratch;
    servetest::Server server(INSBLOCK_PROGRAM, name, scratch.dir);
    if (!held.ok() || server.port() <= 0) {
        state.SkipWithError("no block or no server");
        return;
    }
    const pid_t pid = server.pid();
    double cpu = 0, wall = 0;
    int events = 0;
    for (auto _ : state) {
        const double before = cpuMilliseconds(pid);
        const auto start = std::chrono::steady_clock::now();
        events += openPages(server.port(), pages, 10);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += cpuMilliseconds(pid) - before;
    }
    state.counters["server_cpu_ms_per_s"] = cpu / wall;
    state.counters["updates_per_s_per_page"] = events / wall / pages;
    platform::unlinkSharedMemory(name.c_str());
}
BENCHMARK(BM_ServerCpuWhilePagesAreOpen)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A module's step takes the leg group's lock 18 times a second per unit; the
// longest it waited over ten seconds of such steps, with a server reading
// the block for a page (range 1) and without one (range 0).
void BM_ModuleLockWait(benchmark::State& state) {
    const bool withServer = state.range(0) != 0;
    const std::string name = blockName(withServer ? "lock" : "alone");
    servetest::HeldBlock held(name);
    tooltest::Scratch scratch;
    std::unique_ptr<servetest::Server> server;
    std::thread page;
    std::atomic<bool> open{true};
    if (withServer) {
        server = std::make_unique<servetest::Server>(INSBLOCK_PROGRAM, name, scratch.dir);
        page = std::thread([&] {
            httplib::Client client("127.0.0.1", server->port());
            client.Get("/api/events", [&](const char*, size_t) { return open.load(); });
        });
    }
    auto* lock = reinterpret_cast<volatile int32_t*>(held.area(1) + ins::kAreaLock);
    int64_t longest = 0, total = 0, takes = 0;
    for (auto _ : state) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            // Many steps a frame, as fast as they come: the step's pattern.
            for (int i = 0; i < 100; ++i) {
                const int64_t start = platform::steadyMicroseconds();
                while (platform::interlockedCompareExchange(lock, ins::kLockTaken, ins::kLockFree) != ins::kLockFree)
                    platform::yieldProcessor();
                const int64_t waited = platform::steadyMicroseconds() - start;
                platform::interlockedStore(lock, ins::kLockFree);
                longest = std::max(longest, waited);
                total += waited;
                ++takes;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    open = false;
    if (page.joinable()) page.join();
    state.counters["longest_wait_us"] = static_cast<double>(longest);
    state.counters["mean_wait_us"] = static_cast<double>(total) / static_cast<double>(std::max<int64_t>(takes, 1));
    state.counters["lock_takes"] = static_cast<double>(takes);
    platform::unlinkSharedMemory(name.c_str());
}
BENCHMARK(BM_ModuleLockWait)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
