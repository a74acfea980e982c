#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/host_error.h"
#include "host/system/system.h"
#include "platform/shared_memory.h"

extern char** environ;

namespace host::system {

namespace fs = std::filesystem;

std::string libraryFileName(const std::string& name) { return name + ".so"; }

std::string moduleFileName(const std::string& name) { return name + ".so"; }

void* openLibrary(const fs::path& file, std::string* error) {
    // RTLD_LOCAL: two modules may export the same names (every module has an
    // ImportTable and a Linkage); each is looked up in its own library.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* e = dlerror();
        *error = e ? e : "unknown error";
    }
    return library;
}

void* librarySymbol(void* library, const char* name) { return dlsym(library, name); }

void closeLibrary(void* library) { dlclose(library); }

// Shared objects carry no resources; their bitmaps come in an exported table.
bool libraryBitmap(void*, int, std::vector<unsigned char>*) { return false; }

void copyFileReplacing(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) throw HostError("cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
}

fs::path programFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw HostError("cannot find the folder of this program: " + ec.message());
    return self.parent_path();
}

fs::path programFile(const fs::path& folder, const std::string& name) { return folder / name; }

namespace {

// Starts `program` with its standard output and error written to `output`.
pid_t startProgram(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& output) {
    if (access(program.c_str(), X_OK) != 0) throw HostError("no program " + program.string());
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw HostError("cannot start " + program.string() + ": " + std::strerror(failed));
    return child;
}

}  // namespace

RunningProgram::RunningProgram(const fs::path& program, const std::vector<std::string>& arguments,
                               const fs::path& output)
    : process_(startProgram(program, arguments, output)) {}

RunningProgram::~RunningProgram() {
    const auto child = static_cast<pid_t>(process_);
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}

int runProgram(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& output,
               int timeoutSeconds) {
    const pid_t child = startProgram(program, arguments, output);

    int status = 0;
    const int64_t deadline = platform::steadyMicroseconds() + int64_t{timeoutSeconds} * 1000000;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (platform::steadyMicroseconds() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            throw HostError(program.filename().string() + " did not end within " + std::to_string(timeoutSeconds) +
                            " s");
        }
        usleep(2000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool setEnvironment(const std::string& name, const std::string& value) {
    return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

void unsetEnvironment(const std::string& name) { ::unsetenv(name.c_str()); }

std::tm utcTime(std::time_t seconds) {
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    return tm;
}

}  // namespace host::system
