#include "host/crew/gmt.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "host/module.h"
#include "host/system/system.h"

namespace crew {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInstall = "install gmt, gmt-gshhg-low and ghostscript (./run installs them)";

// How long one GMT module may take (a map's coastlines take a second or two).
constexpr int kGmtSeconds = 120;

// Runs gmt with `words` in `folder`, with `environment` added to this
// process's and its messages into `messages`; its exit status, or nothing
// when there is no gmt to run.
std::optional<int> runGmt(const std::vector<std::string>& words, const fs::path& folder,
                          const std::vector<std::string>& environment, const fs::path& messages) {
    const fs::path gmt = host::system::findProgram("gmt");
    if (gmt.empty()) return std::nullopt;
    return host::system::runProgram(gmt, words, messages, kGmtSeconds, {folder, environment});
}

// GMT's message, its last lines, for ours.
std::string lastLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) lines.push_back(l);
    std::string out;
    for (std::size_t i = lines.size() > 4 ? lines.size() - 4 : 0; i < lines.size(); ++i) out += (out.empty() ? "" : " / ") + lines[i];
    return out.empty() ? "no message" : out;
}

std::atomic<int> figures{0};

// GMT keeps its session, its settings and its history in folders of the
// figure's own, never in the user's home.
std::vector<std::string> privateDirs(const fs::path& dir, const std::string& session = "") {
    std::vector<std::string> env{"GMT_SESSIONDIR=" + dir.string(), "GMT_TMPDIR=" + dir.string(), "GMT_USERDIR=" + dir.string()};
    if (!session.empty()) env.push_back("GMT_SESSION_NAME=" + session);
    return env;
}

}  // namespace

std::optional<std::string> gmtMissing() {
    static std::once_flag once;
    static std::optional<std::string> answer;
    std::call_once(once, [] {
        std::error_code ec;
        const fs::path dir = fs::temp_directory_path(ec) / ("gaugehost-gmt-check-" + std::to_string(getpid()));
        fs::create_directories(dir, ec);
        const fs::path messages = dir / "messages.txt";
        // A coastline on a tiny map, into nowhere: GMT and its coastlines both there.
        // (The PostScript it writes goes into the messages, which go.)
        std::optional<int> status;
        try {
            status = runGmt({"pscoast", "-R0/10/50/60", "-JM2c", "-Dc", "-W"}, dir, privateDirs(dir), messages);
        } catch (const host::HostError& e) {
            answer = std::string("gmt cannot be run (") + e.what() + "): " + kInstall;
            fs::remove_all(dir, ec);
            return;
        }
        if (!status)
            answer = std::string("gmt cannot be run: ") + kInstall;
        else if (*status != 0)
            answer = "gmt cannot draw coastlines (" + lastLines(messages) + "): " + kInstall;
        fs::remove_all(dir, ec);
    });
    return answer;
}

GmtFigure::GmtFigure(const fs::path& dir, const std::string& name, int dpi)
    : dir_(fs::absolute(dir)), session_("gaugehost-" + std::to_string(getpid()) + "-" + std::to_string(figures++)) {
    if (auto why = gmtMissing()) throw host::HostError(*why);
    userDir_ = dir_ / (".gmt-" + session_);
    fs::create_directories(userDir_);
    run("begin", {name, "png", "E" + std::to_string(dpi)});
}

// An unfinished figure leaves no picture: its session lives in the
// figure's own folder, which goes.
GmtFigure::~GmtFigure() {
    std::error_code ec;
    fs::remove_all(userDir_, ec);
}

// Every module of a figure is given the same settings (each is a process
// of its own; a `gmt set` would cost one more): a sphere as the rest of the
// host reckons, no scale factor on the polar stereographic projection (the
// map's frame is computed with the same projections), the common font.
const std::vector<std::string> kSettings = {
    "--PROJ_ELLIPSOID=Sphere", "--PROJ_SCALE_FACTOR=1", "--FONT_ANNOT_PRIMARY=8p,Helvetica,black",
    "--FONT_LABEL=9p,Helvetica,black", "--MAP_FRAME_TYPE=plain", "--MAP_GRID_PEN_PRIMARY=0.25p,140/140/140"};

void GmtFigure::run(const std::string& module, const std::vector<std::string>& options) {
    std::vector<std::string> words{module};
    words.insert(words.end(), options.begin(), options.end());
    if (module != "begin" && module != "end") words.insert(words.end(), kSettings.begin(), kSettings.end());
    const fs::path messages = userDir_ / "messages.txt";
    const std::optional<int> status = runGmt(words, dir_, privateDirs(userDir_, session_), messages);
    if (!status) throw host::HostError(std::string("gmt cannot be run: ") + kInstall);
    if (*status != 0)
        throw host::HostError("gmt " + module + " failed: " + lastLines(messages) +
                              (module == "end" ? " (GMT writes the PNG with Ghostscript: install ghostscript)" : ""));
}

void GmtFigure::finish() { run("end", {}); }

}  // namespace crew
