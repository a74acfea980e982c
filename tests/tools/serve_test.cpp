// insblock serve over HTTP, as a page and a script would use it: every
// route with its methods, commands with good and bad bodies against a block
// held as a module holds it, a block that comes and goes, and the token
// that commands need when the server listens beyond this machine.
#include <gtest/gtest.h>
#include <httplib.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <arpa/inet.h>

#include <nlohmann/json.hpp>

#include "tests/tools/block_names.h"
#include "tests/tools/serve_support.h"

namespace {

using nlohmann::json;

// Fixture: name() turns a short word into a block name through names_, which is built with the
// prefix "serve_test", and scratch_.dir is where each server writes serve.txt and where `show
// --json` runs.
class ServeTest : public ::testing::Test {
protected:
    std::string name(const char* what) { return names_(what); }
    tooltest::Scratch scratch_;
    tooltest::BlockNames names_{"serve_test"};
};

// The status line answered to bytes sent as they are.
std::string rawStatusLine(int port, const std::string& request) {
    // Opens a loopback IPv4 connection to the port. If the connect fails or the whole request is
    // not sent in one call, answer stays empty and the empty string is returned.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        send(s, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
        char buffer[512];
        // Reads in 512-byte pieces and stops at end of stream, on an error, or as soon as a CRLF
        // has arrived, so the server does not have to close the connection first.
        for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;) {
            answer.append(buffer, static_cast<size_t>(n));
            if (answer.find("\r\n") != std::string::npos) break;
        }
    }
    ::close(s);
    // Keeps only the text before the first CRLF; if none arrived, find gives npos and the whole
    // answer is returned.
    return answer.substr(0, answer.find("\r\n"));
}

// Every body goes to /api/command marked application/json; headers defaults to none and is used
// for the Origin, Host and Authorization cases.
httplib::Result postJson(httplib::Client& client, const std::string& body, httplib::Headers headers = {}) {
    return client.Post("/api/command", headers, body, "application/json");
}

TEST_F(ServeTest, EveryRouteAnswersItsMethodsAndNothingElse) {
    const std::string block = name("routes");
    servetest::HeldBlock held(block);
    ASSERT_TRUE(held.ok());
    // Unit 2 gets mode 3, which /api/units must report as "NAV" at index 1 of its units array.
    held.putInt(2, ins::kAreaUnitMode, 3);
    servetest::Server server(INSBLOCK_PROGRAM, block, scratch_.dir);
    // A port of 0 means the server printed no address within ten seconds; its stdout and stderr go
    // into the failure message.
    ASSERT_GT(server.port(), 0) << server.output();
    // Without --listen the printed address is the loopback one.
    EXPECT_EQ(server.host(), "127.0.0.1");
    httplib::Client client("127.0.0.1", server.port());

    struct Case {
        const char* method;
        const char* path;
        int status;
        const char* contentType;  // begins with
    };
    const Case cases[] = {
        {"GET", "/", 200, "text/html"},
        {"HEAD", "/", 200, "text/html"},
        {"GET", "/insblock.js", 200, "text/javascript"},
        {"GET", "/insblock.css", 200, "text/css"},
        {"GET", "/api/units", 200, "application/json"},
        {"GET", "/index.html", 404, "application/json"},
        {"GET", "/api", 404, "application/json"},
        {"GET", "/../etc/passwd", 404, "application/json"},
        {"POST", "/", 405, "application/json"},
        {"DELETE", "/api/units", 405, "application/json"},
        {"PUT", "/api/command", 405, "application/json"},
        {"GET", "/api/command", 405, "application/json"},
        {"POST", "/api/events", 405, "application/json"},
        {"PATCH", "/insblock.js", 405, "application/json"},
    };
    // client.send sends the method string as written, so DELETE, PUT and PATCH reach the server
    // unchanged.
    for (const Case& c : cases) {
        httplib::Request request;
        request.method = c.method;
        request.path = c.path;
        const httplib::Result result = client.send(request);
        ASSERT_TRUE(result) << c.method << " " << c.path;
        EXPECT_EQ(result->status, c.status) << c.method << " " << c.path << ": " << result->body;
        // rfind(prefix, 0) == 0 is a starts-with test, so a type such as "text/html;
        // charset=utf-8" still matches "text/html".
        EXPECT_EQ(result->get_header_value("Content-Type").rfind(c.contentType, 0), 0u)
            << c.method << " " << c.path << ": " << result->get_header_value("Content-Type");
        if (c.status == 405) {
            EXPECT_FALSE(result->get_header_value("Allow").empty()) << c.path;
        }
        // Every error answer must be JSON with an "error" member; HEAD is left out because its
        // answer has no body.
        if (c.status >= 400 && c.method != std::string("HEAD")) {
            EXPECT_TRUE(json::parse(result->body).contains("error")) << result->body;
        }
    }

    // The page loads nothing from elsewhere.
    const httplib::Result page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("/insblock.js"), std::string::npos);
    // Any "http" at all in the page fails, so the page must use relative paths such as
    // /insblock.js.
    EXPECT_EQ(page->body.find("http"), std::string::npos) << "the page names another site";
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'self'"), std::string::npos);

    // /api/units is what `insblock show --json` prints.
    const httplib::Result units = client.Get("/api/units");
    ASSERT_TRUE(units);
    // Both answers are parsed before comparing, so the test checks equal JSON values rather than
    // equal text.
    const tooltest::Outcome shown = tooltest::runProgram(INSBLOCK_PROGRAM, {"--name", block, "show", "--json"}, scratch_.dir);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(json::parse(units->body), json::parse(shown.out));
    EXPECT_EQ(json::parse(units->body)["units"][1]["unitMode"], "NAV");

    // Requests that are not HTTP, over a raw connection.
    for (const char* raw : {"NOT HTTP AT ALL\r\n\r\n", "GET /\r\n\r\n", "BREW / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"})
        EXPECT_EQ(rawStatusLine(server.port(), raw).rfind("HTTP/1.1 400", 0), 0u) << raw;
    // After three malformed raw requests, each of which must get a 400 status line, waitpid with
    // WNOHANG must still find the server process alive.
    EXPECT_TRUE(server.running());
}

TEST_F(ServeTest, CommandsSetTheRequestByteAndReturnTheUnitsAnswer) {
    const std::string block = name("commands");
    servetest::HeldBlock held(block);
    ASSERT_TRUE(held.ok());
    servetest::Server server(INSBLOCK_PROGRAM, block, scratch_.dir);
    ASSERT_GT(server.port(), 0) << server.output();
    httplib::Client client("127.0.0.1", server.port());

    // Bad bodies first: none of them may touch the block.
    struct Bad {
        const char* body;
        const char* contentType;
        int status;
    };
    // 4000 spaces, placed in an extra string field so the body is well-formed JSON that only its
    // size makes the server refuse.
    const std::string large(4000, ' ');
    // Each body is wrong in one way: empty, not JSON, an array, no unit, a unit outside 1 to 3, a
    // string or fractional unit, an unknown command, battery-parallel with a unit, an extra member
    // or truncated JSON (400); a correct body with another content type gets 415.
    const Bad bad[] = {
        {"", "application/json", 400},
        {"steering 1", "application/json", 400},
        {"[\"steering\", 1]", "application/json", 400},
        {"{\"command\": \"steering\"}", "application/json", 400},
        {"{\"command\": \"steering\", \"unit\": 0}", "application/json", 400},
        {"{\"command\": \"steering\", \"unit\": 4}", "application/json", 400},
        {"{\"command\": \"coupling\", \"unit\": \"1\"}", "application/json", 400},
        {"{\"command\": \"coupling\", \"unit\": 1.5}", "application/json", 400},
        {"{\"command\": \"eject\", \"unit\": 1}", "application/json", 400},
        {"{\"command\": \"battery-parallel\", \"unit\": 1}", "application/json", 400},
        {"{\"command\": \"steering\", \"unit\": 1, \"also\": 2}", "application/json", 400},
        {"{\"command\": \"steering\", \"unit\": 1", "application/json", 400},
        {"{\"command\": \"steering\", \"unit\": 1}", "text/plain", 415},
        {"{\"command\": \"steering\", \"unit\": 1}", "application/x-www-form-urlencoded", 415},
    };
    for (const Bad& b : bad) {
        const httplib::Result result = client.Post("/api/command", b.body, b.contentType);
        ASSERT_TRUE(result) << b.body;
        EXPECT_EQ(result->status, b.status) << b.body << ": " << result->body;
    }
    const httplib::Result tooLarge =
        postJson(client, "{\"command\": \"steering\", \"unit\": 1, \"x\": \"" + large + "\"}");
    ASSERT_TRUE(tooLarge);
    EXPECT_EQ(tooLarge->status, 413);
    // Another site's page, or another name pointed at this machine.
    const httplib::Result foreignOrigin =
        postJson(client, "{\"command\": \"steering\", \"unit\": 1}", {{"Origin", "http://example.org"}});
    ASSERT_TRUE(foreignOrigin);
    EXPECT_EQ(foreignOrigin->status, 403);
    const httplib::Result foreignHost =
        postJson(client, "{\"command\": \"steering\", \"unit\": 1}", {{"Host", "attacker.example:80"}});
    ASSERT_TRUE(foreignHost);
    EXPECT_EQ(foreignHost->status, 403);
    // No taker runs yet, so any request byte set by a refused post would still be 1 here.
    for (int unit = 1; unit <= 3; ++unit) {
        EXPECT_EQ(held.area(unit)[ins::kAreaRequestSteeringToggle], 0) << unit;
        EXPECT_EQ(held.area(unit)[ins::kAreaRequestCouplingToggle], 0) << unit;
    }

    // Nobody takes the request: it stays set, and the answer says so.
    httplib::Result result = postJson(client, "{\"command\": \"steering\", \"unit\": 2}");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 202) << result->body;
    EXPECT_EQ(json::parse(result->body)["taken"], false);
    EXPECT_EQ(held.area(2)[ins::kAreaRequestSteeringToggle], 1);
    EXPECT_EQ(held.area(1)[ins::kAreaRequestSteeringToggle], 0);

    // The units take it: the answer is the state after it, for each command.
    held.take();
    // The taker polls every 2 ms, so 50 ms leaves it ample time to take the waiting request before
    // the loop below.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the waiting request is taken first
    EXPECT_EQ(held.area(2)[ins::kAreaSteeringOutputEnabled], 1);
    struct Good {
        const char* body;
        const char* field;
        bool value;
        const char* message;
    };
    // Traced values: unit 2's steering goes 1 to 0, unit 3's 0 to 1, unit 1's coupling 0 to 1;
    // battery-parallel carries no unit and the taker only counts it, so no field is checked for
    // it.
    const Good good[] = {
        {"{\"command\": \"steering\", \"unit\": 2}", "steeringOutputEnabled", false, "unit 2: heading output off"},
        {"{\"command\": \"steering\", \"unit\": 3}", "steeringOutputEnabled", true, "unit 3: heading output on"},
        {"{\"command\": \"coupling\", \"unit\": 1}", "couplingReported", true, "unit 1: coupling on"},
        {"{\"command\": \"battery-parallel\"}", nullptr, false, "units 1 and 3: battery-parallel toggle taken"},
    };
    for (const Good& g : good) {
        result = postJson(client, g.body);
        ASSERT_TRUE(result) << g.body;
        EXPECT_EQ(result->status, 200) << g.body << ": " << result->body;
        const json answer = json::parse(result->body);
        EXPECT_EQ(answer["taken"], true) << g.body;
        if (g.field != nullptr) {
            EXPECT_EQ(answer[g.field], g.value) << g.body;
        }
        EXPECT_EQ(answer["message"], g.message) << g.body;
    }
    EXPECT_EQ(held.area(1)[ins::kAreaCouplingReported], 1);
    EXPECT_EQ(held.area(3)[ins::kAreaSteeringOutputEnabled], 1);
    // Exactly one battery-parallel request was counted, from the last good command.
    EXPECT_EQ(held.batteryToggles, 1);
}

TEST_F(ServeTest, ABlockWithoutAModuleIsStaleAndTakesNoCommands) {
    const std::string block = name("stale");
    // No HeldBlock exists yet, so the server starts against a block name nobody has opened.
    servetest::Server server(INSBLOCK_PROGRAM, block, scratch_.dir);
    ASSERT_GT(server.port(), 0) << server.output();
    httplib::Client client("127.0.0.1", server.port());

    // No block yet.
    httplib::Result units = client.Get("/api/units");
    ASSERT_TRUE(units);
    // With no block, /api/units answers 503 with moduleOpen false and a null units member, and
    // commands also get 503.
    EXPECT_EQ(units->status, 503);
    EXPECT_EQ(json::parse(units->body)["moduleOpen"], false);
    EXPECT_TRUE(json::parse(units->body)["units"].is_null());
    httplib::Result command = postJson(client, "{\"command\": \"coupling\", \"unit\": 1}");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->status, 503);

    // A module opens it after the server started.
    auto held = std::make_unique<servetest::HeldBlock>(block);
    ASSERT_TRUE(held->ok());
    // Unit 1's status 6 must appear at units[0].unitStatus, showing the server finds a block
    // created after it started.
    held->putInt(1, ins::kAreaUnitStatus, 6);
    units = client.Get("/api/units");
    ASSERT_TRUE(units);
    EXPECT_EQ(units->status, 200);
    EXPECT_EQ(json::parse(units->body)["moduleOpen"], true);
    EXPECT_EQ(json::parse(units->body)["units"][0]["unitStatus"], 6);

    // A watcher keeps the block after its module closed it: its values are
    // shown, marked as no longer live, and commands are refused.
    platform::SharedMemory watcher;
    // OpenExisting attaches to the block the module created, so its memory stays mapped here after
    // held->close() retires it.
    ASSERT_TRUE(platform::openSharedMemory(block.c_str(), ins::kSharedBlockSize, platform::SharedMemoryOpen::OpenExisting,
                                           &watcher));
    held->close();
    units = client.Get("/api/units");
    ASSERT_TRUE(units);
    EXPECT_EQ(json::parse(units->body)["moduleOpen"], false) << units->body;
    command = postJson(client, "{\"command\": \"coupling\", \"unit\": 1}");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->status, 503);
    // Unit 1's area starts at offset 0 of the view, so this reads unit 1's coupling request byte,
    // which the refused command must have left at 0.
    EXPECT_EQ(static_cast<uint8_t*>(watcher.view)[ins::kAreaRequestCouplingToggle], 0);
    // The watcher only closes its view; retiring was left to the module.
    platform::closeSharedMemory(&watcher);
}

// The event stream pushes a snapshot at least five times a second.
TEST_F(ServeTest, TheEventStreamUpdatesAtLeastFiveTimesASecond) {
    const std::string block = name("events");
    servetest::HeldBlock held(block);
    ASSERT_TRUE(held.ok());
    servetest::Server server(INSBLOCK_PROGRAM, block, scratch_.dir);
    ASSERT_GT(server.port(), 0) << server.output();
    httplib::Client client("127.0.0.1", server.port());
    // A five-second read timeout makes the test fail rather than hang if the stream stops sending.
    client.set_read_timeout(5);

    int events = 0, status = 0;
    std::string seenMode;
    const auto start = std::chrono::steady_clock::now();
    std::string buffer;
    client.Get("/api/events", [&](const httplib::Response& response) {
        status = response.status;
        return true;
    }, [&](const char* data, size_t length) {
        buffer.append(data, length);
        // Each event ends with a blank line; complete events are taken off the front of buffer,
        // and a partial one stays until more data arrives.
        for (size_t end; (end = buffer.find("\n\n")) != std::string::npos; buffer.erase(0, end + 2)) {
            EXPECT_EQ(buffer.rfind("data: ", 0), 0u) << buffer;
            // Skips the six-character "data: " prefix and parses the rest of the event as one
            // snapshot.
            const json snapshot = json::parse(buffer.substr(6, end - 6));
            seenMode = snapshot["units"][2]["unitMode"];
            // After the third event unit 3's mode becomes 2; the last snapshot seen must name it
            // "ALIGN", so later events show the change.
            if (++events == 3) held.putInt(3, ins::kAreaUnitMode, 2);
        }
        // Returning false after one second ends the stream, so at least five events must arrive
        // within that second.
        return std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1000);
    });
    EXPECT_EQ(status, 200);
    EXPECT_GE(events, 5);
    EXPECT_EQ(seenMode, "ALIGN");
}

// Beyond loopback, in a network of the test's own (a namespace with an
// address of its own on its loopback device): the page shows, commands
// need the printed token.
bool ownNetwork(const char* address) {
    // Moves this process into a new network namespace; processes forked from it afterwards inherit
    // the namespace.
    if (unshare(CLONE_NEWNET) != 0) return false;
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return false;
    ifreq up{};
    std::strncpy(up.ifr_name, "lo", IFNAMSIZ - 1);
    // The loopback device of a new namespace starts down: its flags are read and written back with
    // IFF_UP set.
    bool ok = ioctl(s, SIOCGIFFLAGS, &up) == 0;
    up.ifr_flags |= IFF_UP;
    ok = ok && ioctl(s, SIOCSIFFLAGS, &up) == 0;
    ifreq alias{};
    // The alias lo:1 carries the given address, so the server can listen on an address that is not
    // loopback.
    std::strncpy(alias.ifr_name, "lo:1", IFNAMSIZ - 1);
    auto* in = reinterpret_cast<sockaddr_in*>(&alias.ifr_addr);
    in->sin_family = AF_INET;
    ok = ok && inet_pton(AF_INET, address, &in->sin_addr) == 1 && ioctl(s, SIOCSIFADDR, &alias) == 0;
    ::close(s);
    // False if any step failed; the test then skips instead of failing.
    return ok;
}

TEST_F(ServeTest, BeyondLoopbackCommandsNeedTheToken) {
    const char* address = "10.77.0.1";
    if (!ownNetwork(address)) GTEST_SKIP() << "no network namespace of our own here (needs CAP_SYS_ADMIN)";
    const std::string block = name("token");
    servetest::HeldBlock held(block);
    ASSERT_TRUE(held.ok());
    // The taker runs before any command, so the accepted command below is taken and answered with
    // 200.
    held.take();
    servetest::Server server(INSBLOCK_PROGRAM, block, scratch_.dir, {"--listen", address});
    ASSERT_GT(server.port(), 0) << server.output();
    // Server reads the 32 characters after "the token " in the server's output.
    ASSERT_EQ(server.token().size(), 32u) << server.output();
    // The printed address must carry the token after "#token=".
    EXPECT_NE(server.output().find("#token=" + server.token()), std::string::npos) << server.output();
    httplib::Client client(address, server.port());

    // Read-only without it.
    httplib::Result result = client.Get("/api/units");
    ASSERT_TRUE(result);
    // Reading needs no token even beyond loopback.
    EXPECT_EQ(result->status, 200);
    const std::string body = "{\"command\": \"steering\", \"unit\": 1}";
    std::string wrong = server.token();
    // Flips the last character between '0' and '1', so wrong differs from the token in that one
    // place.
    wrong[31] = wrong[31] == '0' ? '1' : '0';
    // Missing header, "Bearer" with no token, a wrong, short or long token, a bare token and the
    // Basic scheme must each be refused with 401.
    const httplib::Headers refused[] = {
        {},
        {{"Authorization", "Bearer"}},
        {{"Authorization", "Bearer " + wrong}},
        {{"Authorization", "Bearer " + server.token().substr(0, 31)}},
        {{"Authorization", "Bearer " + server.token() + "0"}},
        {{"Authorization", server.token()}},
        {{"Authorization", "Basic " + server.token()}},
    };
    for (const httplib::Headers& headers : refused) {
        result = postJson(client, body, headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 401) << (headers.empty() ? "" : headers.begin()->second);
    }
    // Unit 1's steering output is still 0, so none of the refused commands reached the block even
    // though the taker is running.
    EXPECT_EQ(held.area(1)[ins::kAreaSteeringOutputEnabled], 0);
    result = postJson(client, body, {{"Authorization", "Bearer " + server.token()}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200) << result->body;
    EXPECT_EQ(held.area(1)[ins::kAreaSteeringOutputEnabled], 1);
}

TEST_F(ServeTest, AnAddressItCannotListenOnEndsWithAMessage) {
    const tooltest::Outcome o =
        tooltest::runProgram(INSBLOCK_PROGRAM, {"--name", name("nolisten"), "serve", "--listen", "192.0.2.1"},
                             scratch_.dir);
    // An address that cannot be listened on ends with status 3 and a message naming that address.
    EXPECT_EQ(o.status, 3) << o.err;
    EXPECT_NE(o.err.find("cannot listen on 192.0.2.1"), std::string::npos) << o.err;
    const tooltest::Outcome wrong =
        tooltest::runProgram(INSBLOCK_PROGRAM, {"serve", "--port", "70000"}, scratch_.dir);
    // A port above 65535 is refused as a wrong argument with status 2.
    EXPECT_EQ(wrong.status, 2) << wrong.err;
}

}  // namespace
