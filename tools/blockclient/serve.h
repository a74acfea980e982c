// insblock serve: the three units on a page in a browser, with their three
// requests as buttons, from a small HTTP server beside the simulator
// (docs/tools.md). One poller reads the block for every open page; the
// block's lock is taken only for the copy of a snapshot.
#pragma once

#include <cstdint>
#include <string>

namespace blockserve {

struct Options {
    std::string blockName;
    std::string address = "127.0.0.1";
    int port = 8120;  // 0: the system picks a free one
    // Snapshots a second pushed to each open page.
    int updatesPerSecond = 10;
};

// True for an address that only this machine reaches (127.0.0.0/8, ::1,
// localhost): commands need no token there.
bool loopbackAddress(const std::string& address);

// The token for commands from beyond this machine: 128 bits from the
// system's random source, as 32 hex digits; empty when that source failed.
std::string newToken();

// Equal strings, in a time that does not depend on where they differ.
bool sameToken(const std::string& given, const std::string& expected);

// Serves until the process is stopped. Prints the address it serves (and
// the token, beyond loopback) on standard output once it listens; returns
// false with a message on standard error when it cannot listen.
bool serve(const Options& options);

}  // namespace blockserve
