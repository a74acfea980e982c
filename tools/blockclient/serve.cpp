#include "tools/blockclient/serve.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "tools/blockclient/block_client.h"
#include "tools/blockclient/serve_page.h"

#if defined(_WIN32)
#include <windows.h>
#include <bcrypt.h>
#else
#include <signal.h>
#include <sys/random.h>
#endif

namespace blockserve {
namespace {

using json = nlohmann::ordered_json;

constexpr size_t kWorkers = 16;            // threads answering connections
constexpr int kMaxConnections = 32;        // connections given to the workers at once
constexpr int kMaxStreams = 8;             // pages receiving updates at once (each keeps a worker)
constexpr size_t kMaxBody = 1024;          // a command's body is a few dozen bytes
constexpr int kCommandWaitMs = 1500;       // how long a command waits for its unit to take it
constexpr time_t kSocketTimeoutSeconds = 5;

std::string dumpJson(const json& value) {
    // The block's name came from the command line: not necessarily UTF-8.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The block as the pages see it. It is opened again by name whenever the
// one held has no module any more: a module that starts anew makes a new
// block of the same name.
class Source {
public:
    explicit Source(std::string name) : name_(std::move(name)) {}

    // The block a module has open; else the one left by the last run
    // (stale); null when there is no block of that name.
    std::shared_ptr<blockclient::Block> current() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (block_ == nullptr || !block_->moduleOpen()) {
            auto fresh = std::make_shared<blockclient::Block>();
            block_ = fresh->open(name_.c_str()) ? fresh : nullptr;
        }
        return block_;
    }

    // One snapshot in the shape of `insblock show --json`; without a block,
    // its name, moduleOpen false and nothing for the units.
    json snapshot() {
        const std::shared_ptr<blockclient::Block> block = current();
        if (block == nullptr)
            return {{"block", name_}, {"moduleOpen", false}, {"units", nullptr}, {"batteryParallelOn", nullptr}};
        return blockclient::snapshotJson(block->snapshot());
    }

    const std::string& name() const { return name_; }

private:
    const std::string name_;
    std::mutex mutex_;
    std::shared_ptr<blockclient::Block> block_;
};

// The snapshots pushed to the open pages: one poller reads the block while
// at least one page listens, and each page's stream waits for the next one.
class Feed {
public:
    Feed(Source& source, int updatesPerSecond)
        : source_(source), period_(std::chrono::milliseconds(1000 / std::max(1, updatesPerSecond))),
          poller_([this] { run(); }) {}
    ~Feed() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        poller_.join();
    }

    // A new listener, which waits for a snapshot taken after it came (the
    // last one may be from long ago); false when there are already as many
    // as are served.
    bool join(uint64_t* seen) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (streams_ >= kMaxStreams) return false;
        ++streams_;
        *seen = sequence_;
        changed_.notify_all();
        return true;
    }
    void leave() {
        std::lock_guard<std::mutex> lock(mutex_);
        --streams_;
    }

    // Waits for a snapshot newer than `seen`; false when none came in time.
    bool next(uint64_t* seen, std::string* text, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!changed_.wait_for(lock, timeout, [&] { return stopping_ || sequence_ != *seen; }) || stopping_)
            return false;
        *seen = sequence_;
        *text = latest_;
        return true;
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_) {
            changed_.wait(lock, [&] { return stopping_ || streams_ > 0; });
            if (stopping_) break;
            lock.unlock();
            std::string text = dumpJson(source_.snapshot());
            lock.lock();
            latest_ = std::move(text);
            ++sequence_;
            changed_.notify_all();
            changed_.wait_for(lock, period_, [&] { return stopping_; });
        }
    }

    Source& source_;
    const std::chrono::milliseconds period_;
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t sequence_ = 0;
    std::string latest_;
    int streams_ = 0;
    bool stopping_ = false;
    std::thread poller_;
};

// Set while a connection is answered on the accepting thread because every
// worker's share is taken: it gets 503 and is closed.
thread_local bool overloaded = false;

// The workers take at most kMaxConnections connections; past that, each new
// one is answered (503) on the accepting thread itself, which accepts
// nothing more meanwhile, so waiting connections stay in the system's small
// backlog instead of piling up here.
class BoundedPool : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override {
        if (busy_.load() >= kMaxConnections) {
            overloaded = true;
            fn();
            overloaded = false;
            return;
        }
        ++busy_;
        pool_.enqueue([this, fn = std::move(fn)] {
            fn();
            --busy_;
        });
    }
    void shutdown() override { pool_.shutdown(); }

private:
    httplib::ThreadPool pool_{kWorkers};
    std::atomic<int> busy_{0};
};

void reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(dumpJson(body) + "\n", "application/json");
}

void error(httplib::Response& res, int status, const std::string& message) {
    reply(res, status, {{"error", message}});
}

struct Route {
    const char* path;
    const char* allow;  // the methods it takes, as an Allow header says them
};
constexpr Route kRoutes[] = {
    {"/", "GET, HEAD"},           {"/insblock.css", "GET, HEAD"}, {"/insblock.js", "GET, HEAD"},
    {"/api/units", "GET, HEAD"}, {"/api/events", "GET"},          {"/api/command", "POST"},
};

const Route* findRoute(const std::string& path) {
    for (const Route& route : kRoutes)
        if (path == route.path) return &route;
    return nullptr;
}

bool allows(const Route& route, const std::string& method) {
    const std::string allow = route.allow;
    size_t start = 0;
    while (start < allow.size()) {
        size_t end = allow.find(", ", start);
        if (end == std::string::npos) end = allow.size();
        if (allow.compare(start, end - start, method) == 0) return true;
        start = end + 2;
    }
    return false;
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The host part of a Host header ("127.0.0.1:8120", "[::1]:8120").
std::string hostOf(const std::string& header) {
    if (!header.empty() && header[0] == '[') {
        const size_t close = header.find(']');
        return close == std::string::npos ? header : header.substr(0, close + 1);
    }
    const size_t colon = header.find(':');
    return lower(colon == std::string::npos ? header : header.substr(0, colon));
}

// Served on loopback, the page answers only to this machine's own names: a
// page of another site whose name was pointed at 127.0.0.1 is refused.
bool hostAllowed(const std::string& header) {
    if (header.empty()) return true;  // HTTP/1.0 without Host: no browser
    const std::string host = hostOf(header);
    return host == "localhost" || host == "[::1]" || loopbackAddress(host);
}

// A command comes from the page itself: a browser that sends one from
// another site's page names that site as its Origin.
bool originAllowed(const httplib::Request& req) {
    if (!req.has_header("Origin")) return true;
    return lower(req.get_header_value("Origin")) == "http://" + lower(req.get_header_value("Host"));
}

struct Command {
    blockclient::Request request;
    int32_t unit;
    const char* name;
    const char* field;  // the snapshot field that shows the unit's answer (none for battery-parallel)
};

// The body {"command": "steering"|"coupling", "unit": 1..3} or
// {"command": "battery-parallel"}; an empty string when it is one, else what
// is wrong with it.
std::string parseCommand(const std::string& body, Command* out) {
    const json value = json::parse(body, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return "the body is not a JSON object";
    for (const auto& item : value.items())
        if (item.key() != "command" && item.key() != "unit") return "unknown key \"" + item.key() + "\"";
    if (!value.contains("command") || !value["command"].is_string()) return "needs \"command\" as a string";
    const std::string command = value["command"];
    if (command == "battery-parallel") {
        if (value.contains("unit")) return "battery-parallel takes no unit";
        *out = {blockclient::Request::BatteryParallelToggle, 3, "battery-parallel", nullptr};
        return "";
    }
    if (command == "steering")
        *out = {blockclient::Request::SteeringToggle, 0, "steering", "steeringOutputEnabled"};
    else if (command == "coupling")
        *out = {blockclient::Request::CouplingToggle, 0, "coupling", "couplingReported"};
    else
        return "unknown command (steering, coupling or battery-parallel)";
    if (!value.contains("unit") || !value["unit"].is_number_integer()) return "needs \"unit\" as a whole number";
    const auto unit = value["unit"].get<int64_t>();
    if (unit < 1 || unit > 3) return "unit must be 1, 2 or 3";
    out->unit = static_cast<int32_t>(unit);
    return "";
}

void answerCommand(Source& source, const Command& command, httplib::Response& res) {
    const std::shared_ptr<blockclient::Block> block = source.current();
    if (block == nullptr || !block->moduleOpen()) {
        error(res, 503, "no module has the block open: the request was not sent");
        return;
    }
    const bool battery = command.request == blockclient::Request::BatteryParallelToggle;
    block->send(command.request, command.unit);
    json body = {{"command", command.name}};
    if (!battery) body["unit"] = command.unit;
    // Waits for the unit to take the request (it clears the byte), without
    // holding anything the module waits for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCommandWaitMs);
    while (block->pending(command.request, command.unit) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (block->pending(command.request, command.unit)) {
        body["taken"] = false;
        body["message"] = battery ? "requested: the first unit that computes takes it"
                                  : "requested: unit " + std::to_string(command.unit) +
                                        " takes it when it computes again (it is off, in ATTITUDE or has not "
                                        "computed since)";
        reply(res, 202, body);
        return;
    }
    body["taken"] = true;
    if (battery) {
        // The unit toggles the link itself; batteryParallelOn keeps telling
        // where the panel's switch was last set.
        body["message"] = "units 1 and 3: battery-parallel toggle taken";
    } else {
        const json snapshot = blockclient::snapshotJson(block->snapshot());
        const bool now = snapshot["units"][command.unit - 1][command.field].get<bool>();
        body[command.field] = now;
        body["message"] = "unit " + std::to_string(command.unit) + ": " +
                          (command.request == blockclient::Request::SteeringToggle ? "heading output " : "coupling ") +
                          (now ? "on" : "off");
    }
    reply(res, 200, body);
}

}  // namespace

bool loopbackAddress(const std::string& address) {
    if (address == "localhost" || address == "::1" || address == "[::1]") return true;
    // 127.0.0.0/8, written as four decimal numbers.
    unsigned parts[4];
    char rest = 0;
    return std::sscanf(address.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &rest) == 4 &&
           parts[0] == 127 && parts[1] < 256 && parts[2] < 256 && parts[3] < 256;
}

std::string newToken() {
    unsigned char bytes[16];
#if defined(_WIN32)
    if (BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return "";
#else
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return "";
#endif
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += digits[b >> 4];
        token += digits[b & 15];
    }
    return token;
}

bool sameToken(const std::string& given, const std::string& expected) {
    if (expected.empty()) return false;
    // Every byte of the expected token is looked at whatever was given.
    unsigned char differ = given.size() == expected.size() ? 0 : 1;
    for (size_t i = 0; i < expected.size(); ++i)
        differ |= static_cast<unsigned char>(expected[i] ^ (i < given.size() ? given[i] : 0));
    return differ == 0;
}

bool serve(const Options& options) {
    const bool loopback = loopbackAddress(options.address);
    const std::string token = loopback ? "" : newToken();
    if (!loopback && token.empty()) {
        std::fprintf(stderr, "insblock: the system's random source gave no token: not serving beyond this machine\n");
        return false;
    }
#if !defined(_WIN32)
    // A page closed while its answer is written ends that connection, not
    // the server.
    signal(SIGPIPE, SIG_IGN);
#endif
    Source source(options.blockName);
    Feed feed(source, options.updatesPerSecond);

    httplib::Server server;
    server.new_task_queue = [] { return new BoundedPool; };
    server.set_payload_max_length(kMaxBody);
    server.set_read_timeout(kSocketTimeoutSeconds);
    server.set_write_timeout(kSocketTimeoutSeconds);
    server.set_keep_alive_timeout(kSocketTimeoutSeconds);
    server.set_default_headers({{"Cache-Control", "no-store"},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'"}});

    server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
        if (overloaded) {
            res.set_header("Connection", "close");
            res.set_header("Retry-After", "5");
            error(res, 503, "too many connections");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (loopback && !hostAllowed(req.get_header_value("Host"))) {
            error(res, 403, "this server answers only to this machine's own names");
            return httplib::Server::HandlerResponse::Handled;
        }
        const Route* route = findRoute(req.path);
        if (route == nullptr) {
            error(res, 404, "no such page: " + req.path);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!allows(*route, req.method)) {
            res.set_header("Allow", route->allow);
            error(res, 405, req.method + " is not taken here (" + route->allow + ")");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) error(res, res.status, res.status == 413 ? "the body is too large" : "bad request");
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        error(res, 500, "the request could not be answered");
    });

    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kPageHtml, "text/html; charset=utf-8");
    });
    server.Get("/insblock.css", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kPageCss, "text/css; charset=utf-8");
    });
    server.Get("/insblock.js", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(kPageJs, "text/javascript; charset=utf-8");
    });
    server.Get("/api/units", [&](const httplib::Request&, httplib::Response& res) {
        const json snapshot = source.snapshot();
        reply(res, snapshot["units"].is_null() ? 503 : 200, snapshot);
    });
    server.Get("/api/events", [&](const httplib::Request&, httplib::Response& res) {
        auto seen = std::make_shared<uint64_t>(0);
        if (!feed.join(seen.get())) {
            res.set_header("Retry-After", "5");
            error(res, 503, "as many pages are open as are served");
            return;
        }
        res.set_chunked_content_provider(
            "text/event-stream",
            [&feed, seen](size_t, httplib::DataSink& sink) {
                std::string text;
                if (!feed.next(seen.get(), &text, std::chrono::seconds(2))) return false;
                const std::string event = "data: " + text + "\n\n";
                return sink.write(event.data(), event.size());
            },
            [&feed](bool) { feed.leave(); });
    });
    server.Post("/api/command", [&](const httplib::Request& req, httplib::Response& res) {
        if (!token.empty()) {
            const std::string authorization = req.get_header_value("Authorization");
            const std::string bearer = "Bearer ";
            if (authorization.compare(0, bearer.size(), bearer) != 0 ||
                !sameToken(authorization.substr(bearer.size()), token)) {
                res.set_header("WWW-Authenticate", "Bearer");
                error(res, 401, "commands need the token printed when the server started");
                return;
            }
        }
        if (!originAllowed(req)) {
            error(res, 403, "commands come only from this server's own page");
            return;
        }
        if (lower(req.get_header_value("Content-Type")).rfind("application/json", 0) != 0) {
            error(res, 415, "the body must be JSON (Content-Type: application/json)");
            return;
        }
        Command command{};
        const std::string wrong = parseCommand(req.body, &command);
        if (!wrong.empty()) {
            error(res, 400, wrong);
            return;
        }
        answerCommand(source, command, res);
    });

    const int port = options.port == 0 ? server.bind_to_any_port(options.address)
                                       : (server.bind_to_port(options.address, options.port) ? options.port : -1);
    if (port <= 0) {
        std::fprintf(stderr, "insblock: cannot listen on %s port %d (the address is not this machine's, or the port "
                             "is taken)\n",
                     options.address.c_str(), options.port);
        return false;
    }
    const std::string host = options.address.find(':') != std::string::npos && options.address[0] != '['
                                 ? "[" + options.address + "]"
                                 : options.address;
    const std::string url = "http://" + host + ":" + std::to_string(port) + "/";
    std::printf("insblock: serving block \"%s\" on %s\n", options.blockName.c_str(), url.c_str());
    if (loopback)
        std::printf("insblock: commands from this machine only; --listen serves other machines\n");
    else
        std::printf("insblock: commands need the token %s: open %s#token=%s (with this machine's address for "
                    "%s); without it the page only shows\n",
                    token.c_str(), url.c_str(), token.c_str(), host.c_str());
    std::fflush(stdout);
    return server.listen_after_bind();
}

}  // namespace blockserve
