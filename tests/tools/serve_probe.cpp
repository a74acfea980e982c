// serve_probe BLOCK OUTDIR: what a browser does with `insblock serve`, as one
// program that a scenario runs beside a module (`exec`), on Linux and under
// Wine alike. It starts the insblock found beside it serving BLOCK on a
// free port, asks each route what a page asks, prints one line per answer
// ("GET /api/units: 200") and what the block showed of each unit, sends
// unit 1 a heading-output request, stops the server and exits 0, or 1 with
// what differed on standard error.
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/host_error.h"
#include "host/system/system.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using json = nlohmann::json;
namespace fs = std::filesystem;

int failures = 0;

void fail(const std::string& what) {
    std::fprintf(stderr, "serve_probe: %s\n", what.c_str());
    ++failures;
}

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The port the server prints once it listens; 0 when it printed none in time.
int waitForPort(const fs::path& output) {
    const std::string marker = "http://127.0.0.1:";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string text = slurp(output);
        const size_t at = text.find(marker);
        if (at != std::string::npos && text.find("/", at + marker.size()) != std::string::npos)
            return std::atoi(text.c_str() + at + marker.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

struct Answer {
    int status = 0;  // 0: no answer
    std::string allow;
    std::string body;
};

// One request on a connection of its own, as a page's script sends it.
Answer ask(int port, http::verb method, const std::string& path, const std::string& body = "",
           const std::string& type = "") {
    Answer answer;
    try {
        asio::io_context context;
        tcp::socket socket(context);
        socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
        http::request<http::string_body> request{method, path, 11};
        request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
        if (!type.empty()) request.set(http::field::content_type, type);
        request.body() = body;
        request.keep_alive(false);
        request.prepare_payload();
        http::write(socket, request);
        beast::flat_buffer buffer;
        http::response<http::string_body> response;
        http::read(socket, buffer, response);
        answer.status = static_cast<int>(response.result_int());
        answer.allow = std::string(response[http::field::allow]);
        answer.body = response.body();
    } catch (const std::exception& e) {
        answer.body = e.what();
    }
    return answer;
}

// The first event of the page's stream.
std::string firstEvent(int port) {
    try {
        asio::io_context context;
        tcp::socket socket(context);
        socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
        http::request<http::empty_body> request{http::verb::get, "/api/events", 11};
        request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
        http::write(socket, request);
        beast::flat_buffer buffer;
        http::response_parser<http::string_body> parser;
        std::string text;
        // Chunks arrive as the server takes snapshots: read until one event
        // ("data: ...\n\n") is in.
        auto onChunk = [&](std::uint64_t, beast::string_view chunk, beast::error_code&) {
            text.append(chunk.data(), chunk.size());
            return chunk.size();
        };
        parser.on_chunk_body(onChunk);
        http::read_header(socket, buffer, parser);
        while (text.find("\n\n") == std::string::npos && !parser.is_done()) http::read_some(socket, buffer, parser);
        return text.substr(0, text.find("\n\n"));
    } catch (const std::exception& e) {
        return std::string("(") + e.what() + ")";
    }
}

void expectStatus(const char* method, const std::string& path, const Answer& answer, int status) {
    std::printf("%s %s: %d\n", method, path.c_str(), answer.status);
    if (answer.status != status)
        fail(std::string(method) + " " + path + ": expected " + std::to_string(status) + ", got " +
             std::to_string(answer.status) + " " + answer.body);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: serve_probe BLOCK OUTDIR\n");
        return 2;
    }
    const std::string block = argv[1];
    const fs::path output = fs::path(argv[2]) / "serve-probe-server.txt";
    const fs::path insblock = host::system::programFile(host::system::programFolder(), "insblock");
    std::optional<host::system::RunningProgram> server;
    try {
        server.emplace(insblock, std::vector<std::string>{"--name", block, "serve", "--port", "0"}, output);
    } catch (const host::HostError& e) {
        std::fprintf(stderr, "serve_probe: %s\n", e.what());
        return 1;
    }
    const int port = waitForPort(output);
    if (port <= 0) {
        std::fprintf(stderr, "serve_probe: the server printed no address: %s\n", slurp(output).c_str());
        return 1;
    }

    const Answer page = ask(port, http::verb::get, "/");
    expectStatus("GET", "/", page, 200);
    if (page.body.find("/insblock.js") == std::string::npos) fail("the page does not load its script");
    expectStatus("GET", "/insblock.js", ask(port, http::verb::get, "/insblock.js"), 200);
    expectStatus("GET", "/nowhere", ask(port, http::verb::get, "/nowhere"), 404);
    const Answer wrongMethod = ask(port, http::verb::delete_, "/api/units");
    expectStatus("DELETE", "/api/units", wrongMethod, 405);
    if (wrongMethod.allow != "GET, HEAD") fail("405 without its Allow: '" + wrongMethod.allow + "'");
    expectStatus("POST", "/api/command (not JSON)",
                 ask(port, http::verb::post, "/api/command", "steering 1", "application/json"), 400);
    expectStatus("POST", "/api/command (text/plain)",
                 ask(port, http::verb::post, "/api/command", "{\"command\":\"steering\",\"unit\":1}", "text/plain"),
                 415);

    const Answer units = ask(port, http::verb::get, "/api/units");
    expectStatus("GET", "/api/units", units, 200);
    const json snapshot = json::parse(units.body, nullptr, false);
    if (snapshot.is_discarded() || !snapshot.value("moduleOpen", false) || !snapshot["units"].is_array()) {
        fail("/api/units shows no module: " + units.body);
    } else {
        for (const json& unit : snapshot["units"])
            std::printf("unit %d: %s, heading output %s\n", unit.value("unit", 0),
                        unit.value("unitMode", std::string("?")).c_str(),
                        unit.value("steeringOutputEnabled", false) ? "on" : "off");
    }

    const std::string event = firstEvent(port);
    std::printf("first event: %s\n", event.substr(0, 40).c_str());
    const json streamed = event.rfind("data: ", 0) == 0 ? json::parse(event.substr(6), nullptr, false) : json();
    if (!streamed.is_object() || streamed["units"] != snapshot["units"])
        fail("the event stream's first snapshot is not what /api/units showed: " + event);

    // No frame runs while this program does: the request waits for the
    // unit's next step (202).
    const Answer command =
        ask(port, http::verb::post, "/api/command", "{\"command\":\"steering\",\"unit\":1}", "application/json");
    expectStatus("POST", "/api/command", command, 202);
    std::printf("answer: %s", command.body.c_str());
    return failures == 0 ? 0 : 1;
}
