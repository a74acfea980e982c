// The page of insblock serve in a real browser (headless Chromium, driven
// over its DevTools pipe) while the host runs a scenario: a mode change of
// a unit shows within a second; a click on a unit's heading-output button
// sets the request byte, the module takes it, and the page shows its
// answer. The screenshot stays in the build tree (serve-page.png).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "tests/tools/serve_support.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

const char* const kChromium = "/usr/bin/chromium";

// Chromium with its DevTools protocol on the pipe of descriptors 3 (what it
// reads) and 4 (what it writes), messages ended by a NUL byte.
class Browser {
public:
    bool start(const std::filesystem::path& profile) {
        int toBrowser[2], fromBrowser[2];
        if (pipe(toBrowser) != 0 || pipe(fromBrowser) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toBrowser[0], 3);
            dup2(fromBrowser[1], 4);
            for (int fd = 5; fd < 1024; ++fd) ::close(fd);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            const std::string dataDir = "--user-data-dir=" + profile.string();
            execl(kChromium, kChromium, "--headless=new", "--remote-debugging-pipe", "--no-sandbox", "--disable-gpu",
                  "--no-first-run", "--no-default-browser-check", "--disable-extensions", "--window-size=1100,780",
                  dataDir.c_str(), "about:blank", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(toBrowser[0]);
        ::close(fromBrowser[1]);
        out_ = toBrowser[1];
        in_ = fromBrowser[0];
        return pid_ > 0;
    }
    ~Browser() {
        if (out_ >= 0) ::close(out_);
        if (in_ >= 0) ::close(in_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // One command's result; nullopt on an error or no answer in time.
    std::optional<json> call(const std::string& method, const json& params = json::object(),
                             const std::string& session = "", int seconds = 20) {
        const int id = next_++;
        json message = {{"id", id}, {"method", method}, {"params", params}};
        if (!session.empty()) message["sessionId"] = session;
        const std::string text = message.dump() + std::string(1, '\0');
        if (write(out_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return std::nullopt;
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            for (size_t end; (end = buffer_.find('\0')) != std::string::npos;) {
                const json reply = json::parse(buffer_.substr(0, end), nullptr, false);
                buffer_.erase(0, end + 1);
                if (reply.is_object() && reply.value("id", -1) == id) {
                    if (reply.contains("error")) {
                        lastError_ = reply["error"].dump();
                        return std::nullopt;
                    }
                    return reply["result"];
                }
            }
            pollfd p{in_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char chunk[65536];
            const ssize_t n = read(in_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
        lastError_ = method + ": no answer";
        return std::nullopt;
    }

    // A script's value in the page, as a string ("" when it failed).
    std::string evaluate(const std::string& session, const std::string& expression) {
        const auto result = call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}}, session);
        if (!result || !(*result)["result"].contains("value")) return "";
        const json& value = (*result)["result"]["value"];
        return value.is_string() ? value.get<std::string>() : value.dump();
    }

    const std::string& lastError() const { return lastError_; }

private:
    pid_t pid_ = -1;
    int out_ = -1, in_ = -1, next_ = 1;
    std::string buffer_, lastError_;
};

std::string decodeBase64(const std::string& text) {
    std::string out;
    int bits = 0, value = 0;
    for (char c : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(digits, c);
        if (c == '=' || at == nullptr || c == '\0') continue;
        value = (value << 6) | static_cast<int>(at - digits);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xff);
        }
    }
    return out;
}

// The scenario: unit 2 aligns (and so takes requests at every step), unit
// 1 goes between OFF and STANDBY every two seconds or so, for about half a
// minute. Frames run a tenth of a second at a time with a pause of about as
// long between them (insblock watching: the scenario waits for it), so the
// units step while the page is watched.
std::string scenario() {
    std::string text = "include " SCENARIO_PANELS "/ins.points\npanel " SCENARIO_PANELS "/config.cfg\n"
                       "set engines 2\nset engine1 1\nset engine2 1\nframes 1\n"
                       "click MSU2 KNOB_RIGHT\nrun 2\nclick MSU2 KNOB_PULL\nclick MSU2 KNOB_RIGHT\nrun 600\n";
    const std::string step = "run 0.1\nexec insblock --name ${BLOCK} watch --count 8 --interval 10\n";
    for (int i = 0; i < 300; ++i) {
        if (i % 20 == 10) text += i % 40 == 10 ? "click MSU1 KNOB_RIGHT\n" : "click MSU1 KNOB_LEFT\n";
        text += step;
    }
    return text;
}

TEST(ServeBrowserTest, ThePageFollowsTheUnitsAndSendsTheirRequests) {
    if (access(kChromium, X_OK) != 0) GTEST_SKIP() << "no " << kChromium << " (Debian package chromium; ./run installs it)";
    tooltest::Scratch scratch;
    const std::string dir = scratch.dir.string();
    const std::string block = "_Orva120.serve_browser_test." + std::to_string(getpid());
    std::ofstream(dir + "/page.scn") << scenario();
    const pid_t host = tooltest::start(GAUGEHOST_PROGRAM, {"run", dir + "/page.scn", "--out", dir + "/out", "--block-name", block},
                             dir + "/host.txt");
    ASSERT_GT(host, 0);
    struct Stop {
        pid_t pid;
        ~Stop() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } stopHost{host};

    // The block as the module writes it, read here directly.
    platform::SharedMemory memory;
    for (int tries = 0; tries < 1000; ++tries) {
        if (platform::openSharedMemory(block.c_str(), ins::kSharedBlockSize, platform::SharedMemoryOpen::OpenExisting,
                                       &memory))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(memory.view, nullptr) << tooltest::slurp(dir + "/host.txt") << tooltest::slurp(dir + "/host.txt.err");
    auto area = [&](int unit) { return static_cast<volatile uint8_t*>(memory.view) + ins::kUnitAreaSize * (unit - 1); };
    auto mode = [&](int unit) { return *reinterpret_cast<volatile int32_t*>(area(unit) + ins::kAreaUnitMode); };

    servetest::Server server(INSBLOCK_PROGRAM, block, scratch.dir);
    ASSERT_GT(server.port(), 0) << server.output();
    Browser browser;
    ASSERT_TRUE(browser.start(scratch.dir / "profile"));
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    const auto target = browser.call("Target.createTarget", {{"url", url}});
    ASSERT_TRUE(target) << browser.lastError();
    const auto attached =
        browser.call("Target.attachToTarget", {{"targetId", (*target)["targetId"]}, {"flatten", true}});
    ASSERT_TRUE(attached) << browser.lastError();
    const std::string session = (*attached)["sessionId"];

    auto pageMode = [&](int unit) {
        return browser.evaluate(session, "(document.getElementById('mode-" + std::to_string(unit) +
                                             "') || {}).textContent || ''");
    };
    // The page is live once it shows unit 2 aligning.
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline && pageMode(2) != "ALIGN")
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(pageMode(2), "ALIGN");
    EXPECT_EQ(browser.evaluate(session, "document.getElementById('state').textContent"), "live");

    // Unit 1's next mode change in the block, and when the page shows it.
    const int32_t before = mode(1);
    deadline = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < deadline && mode(1) == before) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int32_t after = mode(1);
    ASSERT_NE(after, before) << "unit 1 did not change its mode";
    const auto changed = Clock::now();
    const std::string expected = after == 0 ? "OFF" : after == 1 ? "STANDBY" : std::to_string(after);
    while (Clock::now() - changed < std::chrono::seconds(2) && pageMode(1) != expected)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto shown = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - changed);
    EXPECT_EQ(pageMode(1), expected);
    EXPECT_LT(shown.count(), 1000) << "the page showed unit 1's mode after " << shown.count() << " ms";

    // A click, as a pointer gives it, on unit 2's heading-output button.
    const bool steeringBefore = area(2)[ins::kAreaSteeringOutputEnabled] != 0;
    const json box = json::parse(browser.evaluate(
        session, "(() => { const b = document.getElementById('steering-button-2'); b.scrollIntoView({block: 'center'}); "
                 "return JSON.stringify(b.getBoundingClientRect()); })()"));
    const double x = box["x"].get<double>() + box["width"].get<double>() / 2;
    const double y = box["y"].get<double>() + box["height"].get<double>() / 2;
    // The request byte, watched from here while the click goes.
    std::atomic<bool> watching{true}, requestSeen{false};
    std::thread watcher([&] {
        while (watching)
            if (area(2)[ins::kAreaRequestSteeringToggle] != 0) requestSeen = true;
    });
    for (const char* type : {"mousePressed", "mouseReleased"})
        ASSERT_TRUE(browser.call("Input.dispatchMouseEvent", {{"type", type}, {"x", x}, {"y", y}, {"button", "left"},
                                                              {"clickCount", 1}},
                                 session))
            << browser.lastError();
    const std::string answer = std::string("unit 2: heading output ") + (steeringBefore ? "off" : "on");
    deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline && browser.evaluate(session, "document.getElementById('answer-2').textContent") != answer)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    watching = false;
    watcher.join();
    EXPECT_TRUE(requestSeen);
    EXPECT_EQ(browser.evaluate(session, "document.getElementById('answer-2').textContent"), answer);
    EXPECT_EQ(area(2)[ins::kAreaSteeringOutputEnabled] != 0, !steeringBefore);
    EXPECT_EQ(area(2)[ins::kAreaRequestSteeringToggle], 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(browser.evaluate(session, "document.getElementById('steering-2').textContent"), steeringBefore ? "off" : "on");

    const auto picture = browser.call("Page.captureScreenshot", {{"format", "png"}}, session);
    ASSERT_TRUE(picture) << browser.lastError();
    std::ofstream(SERVE_SCREENSHOT, std::ios::binary) << decodeBase64((*picture)["data"].get<std::string>());
    EXPECT_GT(std::filesystem::file_size(SERVE_SCREENSHOT), 10000u);
    platform::closeSharedMemory(&memory);
}

}  // namespace
