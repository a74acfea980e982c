// gnuplot as the charts run it: its warnings stay off the user's terminal
// (a flight without a navaid list once printed one for its empty station
// file), and a script it cannot run is reported with gnuplot's own words.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/crew/report.h"
#include "host/host_error.h"

namespace {

namespace fs = std::filesystem;

// Runs `body` with this process's standard error going to a file; returns
// what was written there.
template <typename Body>
std::string stderrOf(const fs::path& file, Body body) {
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    try {
        body();
    } catch (...) {
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        throw;
    }
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Charts, GnuplotWarningsStayOffTheTerminalAndFailuresSayWhy) {
    const fs::path dir = fs::temp_directory_path() / ("crew-charts-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "empty.dat") << "# nothing\n";
    std::ofstream(dir / "warns.gp") << "set terminal pngcairo size 200,100\nset output " << crew::gnuplotQuoted((dir / "w.png").string())
                                    << "\nplot " << crew::gnuplotQuoted((dir / "empty.dat").string()) << " using 1:2, x\n";
    const std::string printed = stderrOf(dir / "stderr.txt", [&] { crew::runGnuplot(dir / "warns.gp"); });
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(fs::exists(dir / "w.png"));
    EXPECT_FALSE(fs::exists(dir / "warns.messages.txt")) << "gnuplot's messages kept after a good run";

    std::ofstream(dir / "fails.gp") << "plot nosuchfunction(x)\n";
    try {
        stderrOf(dir / "stderr.txt", [&] { crew::runGnuplot(dir / "fails.gp"); });
        ADD_FAILURE() << "a failing script reported as drawn";
    } catch (const host::HostError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("fails.gp"), std::string::npos) << what;
        EXPECT_NE(what.find("undefined function"), std::string::npos) << what;
    }
    fs::remove_all(dir);
}

}  // namespace
