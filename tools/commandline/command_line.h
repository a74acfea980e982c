// The one command-line convention of the programs (gaugehost, insstate,
// insblock), on CLI11: --help on every command prints its usage and exits 0,
// --version prints the version, and a wrong use prints one line saying what
// was wrong with a hint where the usage is, and exits 2.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace commandline {

inline constexpr int kUsageStatus = 2;

// The programs' version, as --version prints it.
const char* version();

// Sets up the conventions on a program's top-level command.
void configure(CLI::App& app);

// Parses the command line. Empty when the program goes on; else the exit
// status: 0 after --help or --version (printed on standard output), 2 after
// a wrong use (one line on standard error).
std::optional<int> parse(CLI::App& app, int argc, char** argv);

// A wrong use found after parsing: "PROGRAM: MESSAGE (usage: PROGRAM
// COMMAND --help)" on standard error; returns 2.
int usageError(const CLI::App& app, const std::string& message);

// --- files handed over on the command line

// Why the file at `path` cannot be read as a small data file, or empty when
// it is a regular file that can be opened. Directories, FIFOs, devices and
// sockets are refused by their type before anything opens them, so that
// nothing waits on a FIFO or reads a device without end.
std::optional<std::string> unreadableFile(const std::filesystem::path& path);

// Reads at most `limit` bytes from the start of a regular file, and its
// whole size. False with `*problem` set (without the path) when it cannot.
bool readFileStart(const std::filesystem::path& path, std::size_t limit, std::vector<uint8_t>* bytes,
                   std::uintmax_t* size, std::string* problem);

// Why a file that is to be written at `path` may not be: something other
// than a regular file is there (a directory, a FIFO, a device). Empty when
// nothing or a regular file is there.
std::optional<std::string> unwritableFile(const std::filesystem::path& path);

}  // namespace commandline
