// The few services of the operating system that the host uses beyond the
// standard library: loading gauge modules and their bitmaps, finding its own
// folder, running another program, the environment and the calendar. One
// implementation per system (posix.cpp, win32.cpp).
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace host::system {

// A gauge module's file name: NAME.so, or NAME.gau on Windows.
std::string moduleFileName(const std::string& name);

// A library's file name: NAME.so, or NAME.dll on Windows.
std::string libraryFileName(const std::string& name);

// Loads a library by its path; null with *error set when it cannot.
void* openLibrary(const std::filesystem::path& file, std::string* error);
void* librarySymbol(void* library, const char* name);
void closeLibrary(void* library);

// The library's BITMAP resource `id` as a complete BMP file (Windows keeps
// the bitmaps of a DLL as resources); false when it has none of that number
// or the system keeps no such resources.
bool libraryBitmap(void* library, int id, std::vector<unsigned char>* bmp);

// Copies a file over `to`, replacing what was there; throws HostError when
// it cannot.
void copyFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// The folder this program was started from.
std::filesystem::path programFolder();

// The file of the program NAME in `folder` (NAME.exe on Windows).
std::filesystem::path programFile(const std::filesystem::path& folder, const std::string& name);

// Where a program runs, beyond what it inherits from this process.
struct ProgramSetting {
    std::filesystem::path folder;           // its working folder; empty: this process's
    std::vector<std::string> environment;   // NAME=VALUE, added to this process's or replacing its value
};

// Runs `program` with `arguments` to its end, with its standard output and
// error written to `output` and nothing on its standard input; returns its
// exit status (128 + the signal when a signal ended it). Throws HostError
// when it cannot be started or does not end within `timeoutSeconds` (it is
// killed then).
int runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& output, int timeoutSeconds, const ProgramSetting& setting = {});

// The file of the program NAME found on the search path (PATH), as a shell
// would run it; empty when there is none.
std::filesystem::path findProgram(const std::string& name);

// A program started with its standard output and error written to `output`,
// running until this object ends, which stops it (and waits for it). Throws
// HostError when it cannot be started.
class RunningProgram {
public:
    RunningProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& output);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

private:
    std::intptr_t process_;  // the process id, or its handle on Windows
};

// Sets or removes a variable of this process's environment; false when the
// system refuses.
bool setEnvironment(const std::string& name, const std::string& value);
void unsetEnvironment(const std::string& name);

// The calendar date and time of `seconds` since 1970, in UTC.
std::tm utcTime(std::time_t seconds);

}  // namespace host::system
