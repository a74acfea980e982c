/*
 * Implements the host's system services for POSIX systems: shared objects through dlopen, the
 * program's own folder from /proc/self/exe, and other programs through posix_spawn. runProgram and
 * RunningProgram both start a child through startProgram, which builds the argument and
 * environment arrays with environmentWith and pointersTo and points the child's standard streams
 * at /dev/null and the output file. runProgram then polls the child until it ends or its deadline
 * passes, while RunningProgram stops it with SIGTERM when the object ends.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
        // dlerror can return null when no error is recorded, hence the fallback text.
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
    // /proc/self/exe is the kernel's link to the running executable, so this needs a /proc file
    // system; the folder is the link's target without its file name.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) throw HostError("cannot find the folder of this program: " + ec.message());
    return self.parent_path();
}

fs::path programFile(const fs::path& folder, const std::string& name) { return folder / name; }

namespace {

// This process's environment with `changes` (NAME=VALUE) put in.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    // The changes come first, and an inherited entry is dropped when some change begins with the
    // same 'NAME=', the '=' keeping PATHX from matching PATH; for example, changes {"LANG=C"} with
    // LANG=en and HOME=/h inherited give {"LANG=C", "HOME=/h"}.
    std::vector<std::string> result = changes;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(changes.begin(), changes.end(),
                                          [&](const std::string& c) { return c.compare(0, name.size(), name) == 0; });
        if (!replaced) result.push_back(entry);
    }
    return result;
}

// The pointers point into the strings of `words`, so `words` must stay alive and unchanged while
// the array is used; the trailing null ends the array as exec expects.
std::vector<char*> pointersTo(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& w : words) pointers.push_back(w.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts `program` with its standard output and error written to `output`
// and nothing on its standard input.
pid_t startProgram(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& output,
                   const ProgramSetting& setting = {}) {
    // Checked here so that a missing or non-executable program gets a plain message rather than a
    // spawn error.
    if (access(program.c_str(), X_OK) != 0) throw HostError("no program " + program.string());
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = pointersTo(words);
    std::vector<std::string> environment = environmentWith(setting.environment);
    std::vector<char*> envp = pointersTo(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!setting.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, setting.folder.c_str());
    // Standard output is opened first and standard error is then made a copy of it, so both
    // streams share one file and one offset; O_TRUNC empties what an earlier run left.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    // posix_spawn reports failure through its return value, an errno number, not through errno,
    // hence strerror(failed).
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw HostError("cannot start " + program.string() + ": " + std::strerror(failed));
    return child;
}

}  // namespace

fs::path findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    // An empty element of PATH, such as the middle one of '/bin::/usr/bin' or the last one of
    // '/bin:', stands for the current folder; the `<=` lets a trailing ':' yield that last empty
    // element before start passes the end.
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const fs::path candidate = fs::path(end > start ? folders.substr(start, end - start) : ".") / name;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

RunningProgram::RunningProgram(const fs::path& program, const std::vector<std::string>& arguments,
                               const fs::path& output)
    : process_(startProgram(program, arguments, output)) {}

RunningProgram::~RunningProgram() {
    const auto child = static_cast<pid_t>(process_);
    // SIGTERM asks the child to stop, and waitpid then blocks until it has ended and reaps it.
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}

int runProgram(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& output,
               int timeoutSeconds, const ProgramSetting& setting) {
    const pid_t child = startProgram(program, arguments, output, setting);

    int status = 0;
    // The deadline is on the steady clock, so changes to the wall clock neither shorten nor
    // stretch the wait; the child is polled every 2 ms with WNOHANG.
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
    // A child ended by a signal reports 128 plus the signal number, as shells do; for example,
    // SIGKILL (9) gives 137.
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
