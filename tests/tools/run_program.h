// Runs one of the programs as a user would, with its words given as they
// are (no shell), and keeps what it printed on each stream and how it ended.
// A program that does not end within the time given is killed and counts as
// timed out, so a program that hangs fails its test instead of stopping it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace tooltest {

struct Outcome {
    int status = -1;  // the exit status; -1 when it was killed or timed out
    bool timedOut = false;
    std::string out, err;
};

inline std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits for a child to end: its exit status, or -1 when it ended by a signal
// or had to be killed after `seconds` (then `*timedOut` is set).
inline int finish(pid_t child, int seconds, bool* timedOut = nullptr) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            if (timedOut != nullptr) *timedOut = true;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline Outcome runProgram(const std::string& program, const std::vector<std::string>& words,
                          const std::filesystem::path& scratch, int seconds = 20) {
    const std::filesystem::path outFile = scratch / "stdout.txt", errFile = scratch / "stderr.txt";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    Outcome o;
    if (child < 0) return o;
    o.status = finish(child, seconds, &o.timedOut);
    o.out = slurp(outFile);
    o.err = slurp(errFile);
    return o;
}

// A program started in the background, its output to a file
// (stdout) and beside it (.err).
inline pid_t start(const std::string& program, const std::vector<std::string>& words, const std::string& output) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (!freopen(output.c_str(), "w", stdout) || !freopen((output + ".err").c_str(), "w", stderr)) _exit(127);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return child;
}

// A folder of the test's own, removed with it.
struct Scratch {
    std::filesystem::path dir;
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tooltestXXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) dir = pattern;
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

}  // namespace tooltest
