#include "tools/blockclient/serve.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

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

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

constexpr int kMaxConnections = 32;        // connections answered at once, each on a thread of its own
constexpr int kMaxStreams = 8;             // pages receiving updates at once (each keeps its connection)
constexpr size_t kMaxBody = 1024;          // a command's body is a few dozen bytes
constexpr size_t kMaxHeader = 8 * 1024;    // a browser's request line and headers
constexpr int kCommandWaitMs = 1500;       // how long a command waits for its unit to take it
constexpr auto kSocketTimeout = std::chrono::seconds(5);  // to send a request, and to take an answer
constexpr auto kStreamPatience = std::chrono::seconds(2);  // an event stream ends after so long without a snapshot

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

// Every answer says the same of caching and types.
void setCommonHeaders(http::fields& fields) {
    fields.set(http::field::cache_control, "no-store");
    fields.set("X-Content-Type-Options", "nosniff");
    fields.set("Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'");
}

void setContent(Response& res, int status, std::string body, const char* type) {
    res.result(static_cast<unsigned>(status));
    res.set(http::field::content_type, type);
    res.body() = std::move(body);
}

void reply(Response& res, int status, const json& body) { setContent(res, status, dumpJson(body) + "\n", "application/json"); }

void error(Response& res, int status, const std::string& message) { reply(res, status, {{"error", message}}); }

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
bool originAllowed(const Request& req) {
    if (req.find(http::field::origin) == req.end()) return true;
    return lower(std::string(req[http::field::origin])) == "http://" + lower(std::string(req[http::field::host]));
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

void answerCommand(Source& source, const Command& command, Response& res) {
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

// What every connection shares.
struct Site {
    Source& source;
    Feed& feed;
    const bool loopback;
    const std::string token;  // what commands must show; empty on loopback, where they need none
};

// The path of a request's target, without its query (no route takes one).
std::string pathOf(beast::string_view target) {
    const std::string text(target);
    return text.substr(0, text.find('?'));
}

// The checks every request passes before its route: a method HTTP knows, one
// of this machine's own names on loopback, a path in the table and a method
// that path takes. False with the refusal in `res` when one fails.
bool admitted(const Site& site, const Request& req, Response& res) {
    if (req.method() == http::verb::unknown) {
        error(res, 400, "bad request");
        return false;
    }
    if (site.loopback && !hostAllowed(std::string(req[http::field::host]))) {
        error(res, 403, "this server answers only to this machine's own names");
        return false;
    }
    const std::string path = pathOf(req.target());
    const Route* route = findRoute(path);
    if (route == nullptr) {
        error(res, 404, "no such page: " + path);
        return false;
    }
    const std::string method(req.method_string());
    if (!allows(*route, method)) {
        res.set(http::field::allow, route->allow);
        error(res, 405, method + " is not taken here (" + route->allow + ")");
        return false;
    }
    return true;
}

void answerCommandRequest(const Site& site, const Request& req, Response& res) {
    if (!site.token.empty()) {
        const std::string authorization(req[http::field::authorization]);
        const std::string bearer = "Bearer ";
        if (authorization.compare(0, bearer.size(), bearer) != 0 ||
            !sameToken(authorization.substr(bearer.size()), site.token)) {
            res.set(http::field::www_authenticate, "Bearer");
            error(res, 401, "commands need the token printed when the server started");
            return;
        }
    }
    if (!originAllowed(req)) {
        error(res, 403, "commands come only from this server's own page");
        return;
    }
    if (lower(std::string(req[http::field::content_type])).rfind("application/json", 0) != 0) {
        error(res, 415, "the body must be JSON (Content-Type: application/json)");
        return;
    }
    Command command{};
    const std::string wrong = parseCommand(req.body(), &command);
    if (!wrong.empty()) {
        error(res, 400, wrong);
        return;
    }
    answerCommand(site.source, command, res);
}

// The answer to an admitted request of every route but the event stream.
void answerRoute(const Site& site, const Request& req, Response& res) {
    const std::string path = pathOf(req.target());
    if (path == "/")
        setContent(res, 200, kPageHtml, "text/html; charset=utf-8");
    else if (path == "/insblock.css")
        setContent(res, 200, kPageCss, "text/css; charset=utf-8");
    else if (path == "/insblock.js")
        setContent(res, 200, kPageJs, "text/javascript; charset=utf-8");
    else if (path == "/api/units") {
        const json snapshot = site.source.snapshot();
        reply(res, snapshot["units"].is_null() ? 503 : 200, snapshot);
    } else if (path == "/api/command")
        answerCommandRequest(site, req, res);
    else
        error(res, 404, "no such page: " + path);
}

// One connection, answered on a thread of its own. Its socket belongs to a
// context of its own, on which each read and write runs to its end or to the
// socket's deadline: a peer that sends or reads nothing holds the thread for
// five seconds at most.
class Connection {
public:
    Connection() : stream_(context_) {}
    tcp::socket& socket() { return stream_.socket(); }

    // Answers requests until the peer closes, goes silent, sends something
    // that is not HTTP or opens the event stream (which ends the connection).
    void serve(const Site& site) {
        for (;;) {
            Request req;
            Response res;
            const Received got = receive(&req, &res);
            if (got == Received::Closed) break;
            if (got == Received::Bad) {
                send(res, false, false);
                break;
            }
            if (admitted(site, req, res)) {
                if (pathOf(req.target()) == "/api/events") {
                    streamEvents(site.feed);
                    break;
                }
                try {
                    answerRoute(site, req, res);
                } catch (const std::exception&) {
                    res = Response{};
                    error(res, 500, "the request could not be answered");
                }
            }
            if (!send(res, req.keep_alive(), req.method() == http::verb::head) || !req.keep_alive()) break;
        }
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    // Every worker's share is taken: the request is read and answered 503.
    void refuse() {
        Request req;
        Response res;
        if (receive(&req, &res) == Received::Closed) return;
        res = Response{};
        res.set(http::field::retry_after, "5");
        error(res, 503, "too many connections");
        send(res, false, false);
    }

private:
    enum class Received { Request, Closed, Bad };

    // Runs one operation started by `start` (given its completion handler)
    // until it ends or the deadline passes; its error, or none.
    template <class Start>
    beast::error_code timed(Start start) {
        beast::error_code result;
        stream_.expires_after(kSocketTimeout);
        start([&result](beast::error_code ec, std::size_t) { result = ec; });
        context_.restart();
        context_.run();
        return result;
    }

    // The next request; Closed when the peer closed or went silent, Bad with
    // the answer in `res` when what came is not a request taken here.
    Received receive(Request* req, Response* res) {
        http::request_parser<http::string_body> parser;
        parser.header_limit(kMaxHeader);
        parser.body_limit(kMaxBody);
        const beast::error_code ec = timed([&](auto done) { http::async_read(stream_, buffer_, parser, done); });
        if (!ec) {
            *req = parser.release();
            return Received::Request;
        }
        const bool malformed = ec.category() == http::make_error_code(http::error::bad_method).category() &&
                               ec != http::error::end_of_stream && ec != http::error::partial_message;
        if (!malformed) return Received::Closed;
        if (ec == http::error::body_limit)
            error(*res, 413, "the body is too large");
        else
            error(*res, 400, "bad request");
        return Received::Bad;
    }

    // False when the answer could not be written.
    bool send(Response& res, bool keepAlive, bool head) {
        setCommonHeaders(res);
        res.version(11);
        res.keep_alive(keepAlive);
        res.prepare_payload();
        if (head) {
            // What GET would send, without the body.
            const std::size_t length = res.body().size();
            res.body().clear();
            res.content_length(length);
        }
        return !timed([&](auto done) { http::async_write(stream_, res, done); });
    }

    // Server-sent events: a snapshot as it is taken, until the page goes or
    // no snapshot comes for two seconds.
    void streamEvents(Feed& feed) {
        uint64_t seen = 0;
        if (!feed.join(&seen)) {
            Response res;
            res.set(http::field::retry_after, "5");
            error(res, 503, "as many pages are open as are served");
            send(res, false, false);
            return;
        }
        struct Leave {
            Feed& feed;
            ~Leave() { feed.leave(); }
        } leave{feed};
        http::response<http::empty_body> head{http::status::ok, 11};
        setCommonHeaders(head);
        head.set(http::field::content_type, "text/event-stream");
        head.keep_alive(false);
        head.chunked(true);
        http::response_serializer<http::empty_body> serializer{head};
        if (timed([&](auto done) { http::async_write_header(stream_, serializer, done); })) return;
        std::string text;
        while (feed.next(&seen, &text, kStreamPatience)) {
            const std::string event = "data: " + text + "\n\n";
            if (timed([&](auto done) { asio::async_write(stream_, http::make_chunk(asio::buffer(event)), done); }))
                return;
        }
        timed([&](auto done) { asio::async_write(stream_, http::make_chunk_last(), done); });
    }

    asio::io_context context_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
};

// Listens on the first address `address` names that takes the port; false
// when none does.
bool listenOn(tcp::acceptor& acceptor, const std::string& address, int port) {
    beast::error_code ec;
    tcp::resolver resolver(acceptor.get_executor());
    const auto endpoints =
        resolver.resolve(address, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec) return false;
    for (const auto& entry : endpoints) {
        acceptor.open(entry.endpoint().protocol(), ec);
        if (ec) continue;
#if !defined(_WIN32)
        // A port left in TIME_WAIT by the last run is free again at once (on
        // Windows the same option would let another program take the port).
        acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
#endif
        acceptor.bind(entry.endpoint(), ec);
        if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (!ec) return true;
        acceptor.close(ec);
    }
    return false;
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
    asio::io_context context;
    tcp::acceptor acceptor(context);
    if (!listenOn(acceptor, options.address, options.port)) {
        std::fprintf(stderr, "insblock: cannot listen on %s port %d (the address is not this machine's, or the port "
                             "is taken)\n",
                     options.address.c_str(), options.port);
        return false;
    }
    Source source(options.blockName);
    Feed feed(source, options.updatesPerSecond);
    const Site site{source, feed, loopback, token};

    const int port = acceptor.local_endpoint().port();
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

    // Past kMaxConnections, each new connection is answered (503) on this
    // thread itself, which accepts nothing more meanwhile, so waiting
    // connections stay in the system's small backlog instead of piling up
    // here.
    std::atomic<int> busy{0};
    for (;;) {
        auto connection = std::make_unique<Connection>();
        beast::error_code ec;
        acceptor.accept(connection->socket(), ec);
        if (ec) {
            // Out of descriptors, or a connection reset before it was taken.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        if (busy.load() >= kMaxConnections) {
            connection->refuse();
            continue;
        }
        ++busy;
        try {
            std::thread([&site, &busy, connection = std::move(connection)] {
                connection->serve(site);
                --busy;
            }).detach();
        } catch (const std::system_error&) {
            --busy;  // no thread to be had: the connection is closed
        }
    }
}

}  // namespace blockserve
