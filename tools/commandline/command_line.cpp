/*
 * Puts one shared set of command-line rules on a CLI11 app and checks the files named on a command
 * line. configure sets the help and version flags on the top command before any subcommands are
 * added. parse turns CLI11's help, version and parse exceptions into an exit status. usageError
 * writes the one-line complaint, naming the chain of subcommands that was parsed. unreadableFile
 * and unwritableFile refuse files that are not regular files by their type alone, and
 * readFileStart runs unreadableFile before it sizes or reads, so no open ever touches a FIFO or a
 * device.
 */
#include "tools/commandline/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace commandline {
namespace {

namespace fs = std::filesystem;

// The words of the command that was being parsed: "insblock watch".
std::string commandPath(const CLI::App& app) {
    std::string path = app.get_name();
    const CLI::App* at = &app;
    // Walks down from `app`, following at each level the subcommand CLI11 marks as parsed. For
    // "insstate set FILE ..." the walk gives "insstate set" and stops, because set has no parsed
    // child.
    for (;;) {
        const std::vector<const CLI::App*> chosen = at->get_subcommands([](const CLI::App*) { return true; });
        const CLI::App* next = nullptr;
        for (const CLI::App* sub : chosen)
            if (sub->parsed()) next = sub;
        if (next == nullptr) return path;
        path += " " + next->get_name();
        at = next;
    }
}

// Folds a CLI11 message that may span several lines onto one line, then trims the trailing spaces
// that a final newline leaves behind.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

const char* typeName(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory: return "a directory";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::character: return "a character device";
    case fs::file_type::block: return "a block device";
    case fs::file_type::socket: return "a socket";
    default: return "not a regular file";
    }
}

// A positional's name says what it is ("FILE", "UNIT"); CLI11's "TEXT" after
// it says nothing more.
void plainPositionals(CLI::App& app) {
    for (CLI::Option* option : app.get_options([](const CLI::Option* o) { return o->get_positional(); }))
        if (option->get_type_name() == "TEXT") option->type_name("");
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) plainPositionals(*sub);
}

}  // namespace

const char* version() { return GAUGE_VERSION; }

void configure(CLI::App& app) {
    app.set_version_flag("--version", std::string(app.get_name()) + " " + version());
    // Subcommands added after this get the same flag and the same rule.
    app.set_help_flag("-h,--help", "prints this usage and exits");
    // Only --long and -s are options, on Windows too, where CLI11 would
    // also take /name: a path like /work/x.scn is a file.
    app.allow_windows_style_options(false);
}

std::optional<int> parse(CLI::App& app, int argc, char** argv) {
    // Runs before parsing, so the help text of every subcommand, nested ones too, already shows
    // the bare positional names.
    plainPositionals(app);
    try {
        app.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Every other parse failure becomes the one-line message and status 2, in place of CLI11's
        // own report.
        return usageError(app, e.what());
    }
}

int usageError(const CLI::App& app, const std::string& message) {
    const std::string line =
        app.get_name() + ": " + oneLine(message) + " (usage: " + commandPath(app) + " --help)\n";
    std::fputs(line.c_str(), stderr);
    return kUsageStatus;
}

std::optional<std::string> unreadableFile(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Tested before `error`, so a missing path reads "no such file" whatever code the lookup left
    // in `error`.
    if (status.type() == fs::file_type::not_found) return "no such file";
    if (error) return error.message();
    if (status.type() != fs::file_type::regular) return std::string("is ") + typeName(status.type());
    std::ifstream in(path, std::ios::binary);
    // errno comes from the failed open; when it is 0, a fixed text is used instead.
    if (!in) return errno != 0 ? std::strerror(errno) : "cannot be opened";
    return std::nullopt;
}

bool readFileStart(const fs::path& path, std::size_t limit, std::vector<uint8_t>* bytes, std::uintmax_t* size,
                   std::string* problem) {
    if (auto why = unreadableFile(path)) {
        *problem = *why;
        return false;
    }
    std::error_code error;
    *size = fs::file_size(path, error);
    if (error) {
        *problem = error.message();
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    // Example: a 2000-byte file with limit 1528 gives 1528 bytes and *size 2000. An empty file
    // gives no bytes, and reading nothing is not a failure.
    bytes->assign(static_cast<std::size_t>(std::min<std::uintmax_t>(*size, limit)), 0);
    in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    // A short read fails here, as when the file shrinks after file_size. A read of zero bytes into
    // an empty vector passes.
    if (!in && !bytes->empty()) {
        *problem = "reading failed";
        return false;
    }
    return true;
}

std::optional<std::string> unwritableFile(const fs::path& path) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link is judged below by what it points to.
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular) return std::nullopt;
    if (status.type() == fs::file_type::symlink) {
        const fs::file_status target = fs::status(path, error);
        // A link to nothing, or to a regular file, may be written through.
        if (target.type() == fs::file_type::not_found || target.type() == fs::file_type::regular) return std::nullopt;
        return std::string("is a link to ") + typeName(target.type());
    }
    // Reached only for other file types, or when the lookup failed without reporting not_found.
    if (error) return error.message();
    return std::string("is ") + typeName(status.type());
}

}  // namespace commandline
