#include "host/crew/gmt.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "host/module.h"

extern char** environ;

namespace crew {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInstall = "install gmt, gmt-gshhg-low and ghostscript (./run installs them)";

struct Spawned {
    bool started = false;
    int status = -1;  // exit status, -1 when it did not exit normally
};

// Runs gmt with `words` in `cwd`, its environment this process's with
// `extraEnv` added, standard output discarded and standard error into
// `messages`.
Spawned runGmt(const std::vector<std::string>& words, const fs::path& cwd, const std::vector<std::string>& extraEnv,
               const fs::path& messages) {
    std::vector<std::string> argvText{"gmt"};
    argvText.insert(argvText.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& w : argvText) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText = extraEnv;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& x : extraEnv)
            replaced = replaced || std::strncmp(*e, x.c_str(), x.find('=') + 1) == 0;
        if (!replaced) envText.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "gmt", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Spawned s;
    if (rc != 0) return s;
    s.started = true;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return s;
    s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return s;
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
        const Spawned s = runGmt({"pscoast", "-R0/10/50/60", "-JM2c", "-Dc", "-W"}, dir, privateDirs(dir), messages);
        if (!s.started)
            answer = std::string("gmt cannot be run: ") + kInstall;
        else if (s.status != 0)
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
    const Spawned s = runGmt(words, dir_, privateDirs(userDir_, session_), messages);
    if (!s.started) throw host::HostError(std::string("gmt cannot be run: ") + kInstall);
    if (s.status != 0)
        throw host::HostError("gmt " + module + " failed: " + lastLines(messages) +
                              (module == "end" ? " (GMT writes the PNG with Ghostscript: install ghostscript)" : ""));
}

void GmtFigure::finish() { run("end", {}); }

}  // namespace crew
