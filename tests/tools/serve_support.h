// What the tests of `insblock serve` share: a block held as a module holds
// it (with a stand-in for the units that takes their requests), and the
// server started on a free port in a process of its own.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ins/shared/block_layout.h"
#include "platform/shared_memory.h"
#include "tests/tools/run_program.h"

namespace servetest {

// A block of the test's own name, open as a module has it. take() starts a
// stand-in for the units that takes each request within a few
// milliseconds, as a computing unit would: it clears the request byte and
// toggles what the block reports (the battery-parallel link only counts:
// the block tells the panel switch's position, not the link's).
class HeldBlock {
public:
    explicit HeldBlock(std::string name) : name_(std::move(name)) {
        ok_ = platform::openSharedMemory(name_.c_str(), ins::kSharedBlockSize, platform::SharedMemoryOpen::CreateOrOpen,
                                         &memory_);
    }
    ~HeldBlock() { close(); }
    bool ok() const { return ok_; }
    uint8_t* area(int unit) { return static_cast<uint8_t*>(memory_.view) + ins::kUnitAreaSize * (unit - 1); }
    void putInt(int unit, uint32_t offset, int32_t value) { std::memcpy(area(unit) + offset, &value, sizeof value); }
    void take() {
        taking_ = true;
        taker_ = std::thread([this] {
            while (taking_) {
                for (int unit = 1; unit <= 3; ++unit) {
                    auto toggle = [&](uint32_t request, int flagUnit, uint32_t flag) {
                        volatile uint8_t* byte = area(unit) + request;
                        if (*byte == 0) return;
                        area(flagUnit)[flag] ^= 1;
                        *byte = 0;
                    };
                    toggle(ins::kAreaRequestSteeringToggle, unit, ins::kAreaSteeringOutputEnabled);
                    toggle(ins::kAreaRequestCouplingToggle, unit, ins::kAreaCouplingReported);
                    if (unit == 3 && area(3)[ins::kAreaRequestBatteryParallelToggle] != 0) {
                        ++batteryToggles;
                        area(3)[ins::kAreaRequestBatteryParallelToggle] = 0;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    std::atomic<int> batteryToggles{0};
    void close() {
        taking_ = false;
        if (taker_.joinable()) taker_.join();
        if (ok_) platform::retireSharedMemory(&memory_);
        ok_ = false;
    }

private:
    std::string name_;
    platform::SharedMemory memory_;
    bool ok_ = false;
    std::atomic<bool> taking_{false};
    std::thread taker_;
};

// `insblock serve` in a process of its own, on a port the system picks;
// stopped with the test.
class Server {
public:
    Server(const std::string& program, const std::string& block, const std::filesystem::path& dir,
           const std::vector<std::string>& more = {}) {
        output_ = (dir / "serve.txt").string();
        std::vector<std::string> words = {"--name", block, "serve", "--port", "0"};
        words.insert(words.end(), more.begin(), more.end());
        pid_ = tooltest::start(program, words, output_);
        // It prints its address once it listens.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string out = tooltest::slurp(output_);
            const size_t at = out.find("http://");
            const size_t end = out.find("/\n", at == std::string::npos ? 0 : at);
            if (at != std::string::npos && end != std::string::npos) {
                const std::string url = out.substr(at + 7, end - at - 7);
                const size_t colon = url.rfind(':');
                host_ = url.substr(0, colon);
                port_ = std::stoi(url.substr(colon + 1));
                const size_t token = out.find("the token ");
                if (token != std::string::npos) token_ = out.substr(token + 10, 32);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~Server() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::string& host() const { return host_; }
    const std::string& token() const { return token_; }
    std::string output() const { return tooltest::slurp(output_) + tooltest::slurp(output_ + ".err"); }
    // Still running (it never ends by itself).
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string host_, token_, output_;
};

}  // namespace servetest
