// Maps drawn with GMT, run as a program: one figure is a GMT modern-mode
// session (gmt begin, the plotting modules, gmt end), each module a child
// process given its words as arguments, never through a shell. Whatever
// comes from a plan or a navaid list (identifiers, titles) reaches GMT in a
// data file, never on its command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace crew {

// Why maps cannot be drawn on this machine (GMT or its coastlines missing),
// or nothing when they can. Runs GMT once; the answer is kept.
std::optional<std::string> gmtMissing();

class GmtFigure {
public:
    // Starts a figure that `finish` writes to dir/NAME.png. Throws
    // host::HostError when GMT cannot be run.
    GmtFigure(const std::filesystem::path& dir, const std::string& name, int dpi);
    ~GmtFigure();
    GmtFigure(const GmtFigure&) = delete;
    GmtFigure& operator=(const GmtFigure&) = delete;

    // One module: "coast", "plot", "text", "legend", ... with its options.
    // Throws host::HostError with GMT's own message when it fails.
    void run(const std::string& module, const std::vector<std::string>& options);
    void finish();

private:
    std::filesystem::path dir_;
    std::filesystem::path userDir_;  // the session's own, removed afterwards
    std::string session_;
};

}  // namespace crew
