/*
 * Shows a running host live on the desktop: a status window plus one desktop window per open panel
 * window. VideoSystem holds SDL's video for the whole run. View registers with the host as its
 * FrameWatcher, and after each frame frameDone handles events, keeps the desktop windows matched
 * to the panel's, draws when something changed or the pacer allows, and waits until the next frame
 * is due. Closing the view throws ViewClosed out of the frame. runView chooses a scenario, a crew
 * flight or the bare panel; each attaches every new host to the View and hands the panel to the
 * user.
 */
#include "host/window/view.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <SDL.h>
#include <cairo.h>

#include "host/host.h"
#include "host/keyboard.h"
#include "host/render.h"
#include "host/scenario.h"
#include "host/window/canvas.h"
#include "host/window/layout.h"
#include "host/window/keymap.h"
#include "host/window/pacer.h"
#include "host/window/pointer.h"
#include "host/window/status.h"

namespace host::window {
namespace {

namespace fs = std::filesystem;
using Clock = FramePacer::Clock;

// The user has closed the view: thrown out of the frame that noticed, so
// whatever was running the frames (a scenario, a crew) stops there.
struct ViewClosed : std::runtime_error {
    ViewClosed() : std::runtime_error("the window was closed") {}
};

// The status window's height also pushes the panel windows down in open.
constexpr int kStatusWidth = 900, kStatusHeight = 84;
constexpr int kWindowGap = 8;
// Indexed by key − F1, so F3 gives 16.
constexpr double kAccelerations[] = {1.0, 4.0, 16.0, 64.0};  // F1 to F4

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system CPU time of the process, in seconds; the two microsecond parts are added
    // before dividing.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// SDL's video, for as long as the view is open.
struct VideoSystem {
    VideoSystem() {
        // The window's pixels go to the display as they are (shared memory on
        // X11), not through an OpenGL texture: no GPU is needed, and a
        // software OpenGL would cost more than the drawing itself.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Ctrl+C in the terminal arrives as a quit event: the panel is then
        // unloaded as when the window is closed.
        if (SDL_Init(SDL_INIT_VIDEO) != 0) throw HostError(std::string("cannot open a window: ") + SDL_GetError());
        // Without a desktop SDL falls back to drivers that show nothing (or
        // take over the console): the view would then run unseen for ever.
        // Such a driver is used only when asked for by name (SDL_VIDEODRIVER).
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string name = driver != nullptr ? driver : "";
        if (name != "x11" && name != "wayland" && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
            // SDL is shut down here because the destructor does not run when the constructor
            // throws.
            SDL_Quit();
            throw HostError("cannot open a window: no desktop to show it on (is DISPLAY set?); SDL offered only its '" +
                            name + "' video driver");
        }
    }
    // runView creates the View after this object, so every window is destroyed before SDL quits.
    ~VideoSystem() { SDL_Quit(); }
    VideoSystem(const VideoSystem&) = delete;
    VideoSystem& operator=(const VideoSystem&) = delete;
};

// A 16 x 16 black arrow with a white edge, pointing up or down, for the
// rectangles that step a knob or a lever one way.
SDL_Cursor* arrowCursor(bool up) {
    // Rows 1 to 7 form the head, one pixel wider on each side per row (row 1 is x 7 only, row 7 is
    // x 1 to 13); rows 8 to 14 form the stem, x 5 to 9. For the down arrow the rows count from the
    // bottom.
    auto inside = [up](int x, int y) {
        const int row = up ? y : 15 - y;
        if (row < 1 || row > 14) return false;
        if (row <= 7) return std::abs(x - 7) <= row - 1 && x <= 14;
        return x >= 5 && x <= 9;
    };
    Uint8 data[32] = {}, mask[32] = {};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // A pixel is in the mask if any pixel within one step of it is in the shape. Set mask
            // with clear data is white in SDL cursors, so this draws the one-pixel white rim.
            bool edge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) edge = edge || inside(x + dx, y + dy);
            // Bits run from the most significant bit first, two bytes to a row.
            const int bit = 7 - x % 8, byte = y * 2 + x / 8;
            if (inside(x, y)) data[byte] |= Uint8(1 << bit);
            if (edge) mask[byte] |= Uint8(1 << bit);
        }
    // The hot spot is the arrow's tip: (7, 1) pointing up, (7, 14) pointing down.
    return SDL_CreateCursor(data, mask, 16, 16, 7, up ? 1 : 14);
}

struct PanelWindow {
    // The panel window's ident, used to look it up with host.window on every use.
    int ident = 0;
    std::unique_ptr<Canvas> canvas;
    Rect place;  // where it was opened on the desktop
};

class View final : public FrameWatcher {
public:
    View(const ViewOptions& options, std::ostream& out) : options_(options), out_(out) {
        status_ = std::make_unique<Canvas>("gaugehost: aircraft", 0, 0, kStatusWidth, kStatusHeight);
        cursors_[0] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        cursors_[1] = arrowCursor(true);
        cursors_[2] = arrowCursor(false);
        // The order must match the indices that hover picks: 0 arrow, 1 up, 2 down, 3 hand.
        cursors_[3] = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    }

    ~View() {
        // The panel windows are destroyed first, before the cursors are freed.
        windows_.clear();
        for (SDL_Cursor* c : cursors_)
            if (c != nullptr) SDL_FreeCursor(c);
    }

    bool closed() const { return quit_; }

    // A host to show: its windows replace whatever an earlier host had, and
    // its frames are paced from now.
    void attach(Host& host) {
        // Emptied so that nothing made for an earlier host's windows is used again.
        windows_.clear();
        surfaces_.clear();
        host.watchFrames(this);
        // The acceleration and pause chosen with keys under an earlier host carry over to the new
        // one.
        pacer_ = FramePacer(host.options().framesPerSecond, Clock::now());
        pacer_.setAcceleration(acceleration_, Clock::now());
        pacer_.setPaused(paused_, Clock::now());
        // Only the first attach starts the figures, so they cover every host of the run.
        if (!started_) {
            started_ = true;
            startWall_ = Clock::now();
            startCpu_ = cpuSeconds();
        }
    }

    // The user's own flying: frames until the view is closed.
    void runInteractive(Host& host) {
        // A view closed earlier, for instance during the scenario's steps, runs no more frames.
        if (quit_) return;
        try {
            // The only way out is ViewClosed, thrown from frameDone.
            for (;;) host.frame();
        } catch (const ViewClosed&) {
        }
    }

    void frameDone(Host& host) override {
        ++framesRun_;
        pacer_.frameRun(Clock::now());
        // frameDone does not return until the next frame is due. Events and drawing are served
        // here meanwhile, and while paused it never returns, so the simulation stands still but
        // the windows still respond.
        for (;;) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) handle(host, e);
            // Thrown only after every pending event has been handled.
            if (quit_) throw ViewClosed();
            syncWindows(host);
            const auto now = Clock::now();
            // A change (a click, an exposure, a key) draws at once; otherwise the pacer's throttle
            // decides.
            if (dirty_ || pacer_.drawDue(now)) {
                drawAll(host);
                pacer_.drawn(now);
                dirty_ = false;
            }
            if (!pacer_.paused() && Clock::now() >= pacer_.nextDue()) return;
            // Rounded up so the wait does not end before the frame is due: 55.6 ms left gives a 56
            // ms wait.
            const auto wait = pacer_.paused() ? std::chrono::milliseconds(100)
                                              : std::chrono::ceil<std::chrono::milliseconds>(pacer_.nextDue() - Clock::now());
            // The 1 to 100 ms clamp keeps events served at least every 100 ms and rules out a
            // zero-length busy loop. An event arriving during the wait is handled at once, and the
            // loop then redraws if needed.
            if (SDL_WaitEventTimeout(&e, static_cast<int>(std::clamp<int64_t>(wait.count(), 1, 100)))) handle(host, e);
        }
    }

    void printFigures() const {
        const double wall = std::chrono::duration<double>(Clock::now() - startWall_).count();
        const double cpu = cpuSeconds() - startCpu_;
        // At least 1, so a run that drew nothing does not divide by zero.
        const double drawn = std::max<double>(framesDrawn_, 1);
        char line[320];
        std::snprintf(line, sizeof line,
                      "view: %lld frames run and %lld drawn in %.1f s; CPU time %.2f ms per frame drawn; "
                      "per frame drawn, drawing the panel took %.2f ms and showing it %.2f ms\n",
                      static_cast<long long>(framesRun_), static_cast<long long>(framesDrawn_), wall, cpu * 1e3 / drawn,
                      drawSeconds_ * 1e3 / drawn, presentSeconds_ * 1e3 / drawn);
        out_ << line;
    }

private:
    // Null for the status window or any id without a panel window.
    PanelWindow* byId(uint32_t id) {
        for (PanelWindow& w : windows_)
            if (w.canvas->id() == id) return &w;
        return nullptr;
    }

    // Desktop windows follow the panel's: one for each open panel window, in
    // panel order, each in the first free place below the status window
    // (placeWindow): side by side, in rows, never on top of one another.
    void syncWindows(Host& host) {
        // A desktop window is dropped when its panel window is gone, closed or has a new picture
        // size; a resized one is opened again at its new size by the loop below.
        for (auto w = windows_.begin(); w != windows_.end();) {
            Window* panel = host.window(w->ident);
            const bool keep = panel != nullptr && panel->open &&
                              windowPictureSize(*panel).width == w->canvas->width() &&
                              windowPictureSize(*panel).height == w->canvas->height();
            if (keep) {
                ++w;
            } else {
                w = windows_.erase(w);
                dirty_ = true;
            }
        }
        // Walks the host's windows until windowAt returns null, opening new desktop windows in
        // panel order.
        for (std::size_t i = 0; Window* panel = host.windowAt(i); ++i)
            if (panel->open && !showing(panel->config.ident)) open(*panel);
    }

    bool showing(int ident) const {
        for (const PanelWindow& w : windows_)
            if (w.ident == ident) return true;
        return false;
    }

    void open(Window& panel) {
        const PictureSize size = windowPictureSize(panel);
        // Too large a window is an error rather than a window cut short.
        if (size.width > kMaxPictureSide || size.height > kMaxPictureSide)
            throw HostError("window " + std::to_string(panel.config.ident) + " of " + std::to_string(size.width) +
                            " x " + std::to_string(size.height) + " pixels is too large to show");
        SDL_Rect bounds{0, 0, 1 << 14, 1 << 14};
        SDL_GetDisplayUsableBounds(0, &bounds);
        std::vector<Rect> placed;
        for (const PanelWindow& w : windows_) placed.push_back(w.place);
        // The places are taken from the windows as they were opened, not where the user may have
        // moved them. Panels start 84 + 4 × 8 = 116 pixels below the top of the usable area, clear
        // of the status window.
        const Rect place = placeWindow(placed, size.width, size.height, {bounds.x, bounds.y, bounds.w, bounds.h},
                                       bounds.y + kStatusHeight + kWindowGap * 4, kWindowGap);
        // An untitled window is named by its number, as in "Window 3".
        const std::string title = panel.config.title.empty() ? "Window " + std::to_string(panel.config.number)
                                                             : panel.config.title;
        windows_.push_back(
            {panel.config.ident, std::make_unique<Canvas>(title, place.x, place.y, size.width, size.height), place});
        dirty_ = true;
    }

    void drawAll(Host& host) {
        for (PanelWindow& w : windows_) {
            Window* panel = host.window(w.ident);
            cairo_t* cr = w.canvas->begin();
            // A window whose context is null is neither drawn nor presented this time.
            if (panel == nullptr || cr == nullptr) continue;
            const auto started = Clock::now();
            drawWindow(cr, *panel, surfaces_);
            const auto drawn = Clock::now();
            w.canvas->present();
            // Drawing and presenting are timed apart for printFigures.
            drawSeconds_ += std::chrono::duration<double>(drawn - started).count();
            presentSeconds_ += std::chrono::duration<double>(Clock::now() - drawn).count();
        }
        drawStatus(host);
        // One count per pass over all windows, not per window.
        ++framesDrawn_;
    }

    void drawStatus(Host& host) {
        cairo_t* cr = status_->begin();
        if (cr == nullptr) return;
        // The host's facts are read on each draw; the pointer gauge, tooltip and note are kept
        // from the events.
        facts_.simSeconds = host.simSeconds();
        facts_.aircraft = host.aircraft().state();
        facts_.trueAirspeed = host.flight().trueAirspeed(facts_.aircraft);
        facts_.headingHold = host.flight().headingHold();
        facts_.acceleration = pacer_.acceleration();
        facts_.paused = pacer_.paused();
        formatStatus(facts_, text_);
        cairo_set_source_rgb(cr, 0.08, 0.08, 0.1);
        cairo_paint(cr);
        cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 13);
        for (int i = 0; i < kStatusLines; ++i) {
            // The key legend is dimmer, and the pointer line is tinted yellow by its lower blue.
            const double shade = i == kStatusLines - 1 ? 0.6 : 0.9;
            cairo_set_source_rgb(cr, shade, shade, i == 2 ? 0.5 : shade);
            // Baselines at 18, 37, 56 and 75 fit all four lines in the 84-pixel window.
            cairo_move_to(cr, 8, 18 + 19 * i);
            cairo_show_text(cr, text_.lines[i]);
        }
        status_->present();
    }

    void handle(Host& host, const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_WINDOWEVENT: windowEvent(host, e.window); break;
            case SDL_MOUSEBUTTONDOWN:
                // Other buttons are ignored.
                if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT)
                    mouse(host, e.button.windowID, e.button.x, e.button.y,
                          pressFlags(e.button.button == SDL_BUTTON_LEFT, e.button.clicks));
                break;
            case SDL_MOUSEBUTTONUP:
                // Only the left button's release is reported.
                if (e.button.button == SDL_BUTTON_LEFT) mouse(host, e.button.windowID, e.button.x, e.button.y, MOUSE_LEFTRELEASE);
                break;
            case SDL_MOUSEMOTION:
                // A move with the left button held is a drag, and it also updates the hover state.
                if (e.motion.state & SDL_BUTTON_LMASK) mouse(host, e.motion.windowID, e.motion.x, e.motion.y, MOUSE_LEFTDRAG);
                hover(host, e.motion.windowID, e.motion.x, e.motion.y);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: key(host, e.key); break;
            default: break;
        }
    }

    // Closing a panel's desktop window closes the panel window (its gauges
    // are disconnected); closing the last one, or the status window, quits.
    void windowEvent(Host& host, const SDL_WindowEvent& e) {
        if (e.event == SDL_WINDOWEVENT_EXPOSED) dirty_ = true;
        // Leaving a window clears the pointer line, so it does not name a gauge the pointer has
        // left.
        if (e.event == SDL_WINDOWEVENT_LEAVE) {
            facts_.pointerGauge.clear();
            facts_.tooltip.clear();
            dirty_ = true;
        }
        if (e.event != SDL_WINDOWEVENT_CLOSE) return;
        if (e.windowID == status_->id()) {
            quit_ = true;
            return;
        }
        if (PanelWindow* w = byId(e.windowID)) {
            host.closeWindow(w->ident);
            // Synced at once so the closed desktop window is dropped before the count is checked.
            syncWindows(host);
            if (windows_.empty()) quit_ = true;
        }
    }

    void mouse(Host& host, uint32_t windowId, int x, int y, uint32_t flags) {
        PanelWindow* w = byId(windowId);
        Window* panel = w != nullptr ? host.window(w->ident) : nullptr;
        // Events on the status window or on a panel window that is closed go nowhere.
        if (panel == nullptr || !panel->open) return;
        pointerEvent(host, *panel, x, y, flags);
        // The result is not needed; the gauge's reaction shows in the next picture.
        dirty_ = true;
    }

    void hover(Host& host, uint32_t windowId, int x, int y) {
        PanelWindow* w = byId(windowId);
        Window* panel = w != nullptr ? host.window(w->ident) : nullptr;
        if (panel == nullptr || !panel->open) return;
        const PointerResult under = pointerEvent(host, *panel, x, y, 0);
        // Any other cursor value falls back to the arrow.
        const int cursor = under.cursor == CURSOR_UPARROW ? 1 : under.cursor == CURSOR_DOWNARROW ? 2
                           : under.cursor == CURSOR_HAND  ? 3 : 0;
        // SDL_SetCursor is called only when the cursor changes.
        if (cursors_[cursor] != nullptr && SDL_GetCursor() != cursors_[cursor]) SDL_SetCursor(cursors_[cursor]);
        const std::string gauge = under.gaugeName != nullptr ? under.gaugeName : "";
        // Only a change of gauge or tooltip redraws, so plain motion does not force a draw each
        // time.
        if (gauge != facts_.pointerGauge || under.tooltip != facts_.tooltip) {
            facts_.pointerGauge = gauge;
            facts_.tooltip = under.tooltip;
            dirty_ = true;
        }
    }

    // Every key reaches the modules' keyboard device, which buffers it while
    // a unit has it acquired (PC keyboard mode); the function keys also work
    // the view.
    void key(Host& host, const SDL_KeyboardEvent& e) {
        // Auto-repeat is ignored: the device gets one press and one release per key.
        if (e.repeat) return;
        const uint32_t code = pcScanCode(e.keysym.scancode);
        // Keys without a PC code skip the device but still reach viewKey on a press.
        if (code != 0) {
            if (e.type == SDL_KEYDOWN)
                keyboard().press(code, host.tickCountMs());
            else
                keyboard().releaseKey(code, host.tickCountMs());
        }
        if (e.type == SDL_KEYDOWN) viewKey(host, e.keysym.scancode);
    }

    void viewKey(Host& host, SDL_Scancode key) {
        const auto now = Clock::now();
        if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F4) {
            acceleration_ = kAccelerations[key - SDL_SCANCODE_F1];
            pacer_.setAcceleration(acceleration_, now);
            facts_.note = "time runs " + std::to_string(static_cast<int>(acceleration_)) + " times as fast";
        } else if (key == SDL_SCANCODE_F5 || key == SDL_SCANCODE_PAUSE) {
            paused_ = !paused_;
            pacer_.setPaused(paused_, now);
            facts_.note = paused_ ? "paused" : "running";
        } else if (key == SDL_SCANCODE_F6) {
            // Off and standby both turn the hold on; only on turns it off.
            const bool on = host.flight().headingHold() != HeadingHold::on;
            host.flight().setHeadingHold(on);
            facts_.note = on ? "heading hold on" : "heading hold off";
        } else if (key == SDL_SCANCODE_F7) {
            takeOffAndClimb(host);
        } else if (key == SDL_SCANCODE_F12) {
            writePictures(host);
        } else {
            // Other keys leave the picture as it is.
            return;
        }
        dirty_ = true;
    }

    // The scripted flight: engines running, the takeoff roll, and a climb to
    // 35000 ft at Mach 0.84; the heading is whatever steers it.
    void takeOffAndClimb(Host& host) {
        // In the air nothing is set; only the note changes.
        if (!host.aircraft().state().onGround) {
            facts_.note = "the scripted flight starts on the ground";
            return;
        }
        // The engine count is clamped to 1 to 4, setting engine1 up to engineN.
        const int engines = std::clamp(host.aircraft().state().engineCount, 1, 4);
        for (int n = 1; n <= engines; ++n) host.setQuantity("engine" + std::to_string(n), 1);
        host.setQuantity("parkingbrake", 0);
        host.flight().takeoff();
        host.flight().changeAltitude(35000, 2500);
        host.flight().changeSpeedMach(0.84, 1.5);
        facts_.note = "take off and climb to 35000 ft at Mach 0.84";
    }

    // The host's own pictures of the frame on the screen, drawn on the screen
    // first so that both show the same frame.
    void writePictures(Host& host) {
        // Synced and drawn first so that the files match the frame on the screen.
        syncWindows(host);
        drawAll(host);
        fs::create_directories(options_.outputDir);
        for (PanelWindow& w : windows_) {
            Window* panel = host.window(w.ident);
            if (panel == nullptr) continue;
            char name[32];
            // Named by window number, so window 3 becomes window03.png.
            std::snprintf(name, sizeof name, "window%02d.png", panel->config.number);
            const fs::path file = options_.outputDir / name;
            renderWindowPng(host, *panel, file);
            out_ << file.string() << std::endl;
        }
        facts_.note = "pictures written to " + options_.outputDir.string();
    }

    const ViewOptions& options_;
    std::ostream& out_;
    std::unique_ptr<Canvas> status_;
    std::vector<PanelWindow> windows_;
    BitmapSurfaces surfaces_;
    SDL_Cursor* cursors_[4] = {};
    // Replaced in attach with the host's frame rate.
    FramePacer pacer_{18.0, Clock::now()};
    // Kept here rather than only in the pacer so that they survive a new host.
    double acceleration_ = 1.0;
    bool paused_ = false;
    bool quit_ = false;
    // True at the start, so the first pass draws.
    bool dirty_ = true;
    StatusFacts facts_;
    StatusText text_;
    bool started_ = false;
    Clock::time_point startWall_{};
    double startCpu_ = 0.0;
    int64_t framesRun_ = 0, framesDrawn_ = 0;
    double drawSeconds_ = 0.0, presentSeconds_ = 0.0;  // on the clock on the wall
};

int showPanel(const ViewOptions& o, View& view) {
    HostOptions ho;
    ho.gaugesDir = o.gaugesDir;
    ho.randomSeed = o.seed;
    ho.framesPerSecond = o.framesPerSecond;
    ho.blockName = o.blockName;
    Host host(ho);
    // Attached before the panel is loaded, so the view watches every frame from then on.
    view.attach(host);
    host.loadPanel(o.panel);
    view.runInteractive(host);
    // Reached after runInteractive has caught ViewClosed.
    host.unloadPanel();
    return 0;
}

int runScenarioLive(const ViewOptions& o, View& view, std::ostream& out) {
    ScenarioOptions so;
    so.gaugesDir = o.gaugesDir;
    so.outputDir = o.outputDir;
    so.randomSeed = o.seed;
    so.blockName = o.blockName;
    so.progress = &out;
    so.startPanel = o.panel;
    // Called for every host the scenario starts, so the view follows each one.
    so.hostStarted = [&view](Host& h) { view.attach(h); };
    so.stepsDone = [&view, &out](Host& h) {
        // A view already closed skips the interactive part.
        if (view.closed()) return;
        out << "view: the scenario is done; the panel is yours until you close the window\n";
        view.runInteractive(h);
    };
    const int code = runScenario(*o.scenario, so, out);
    // Closing the view ends the run with 0, whatever the scenario's code.
    return view.closed() ? 0 : code;
}

int flyLive(const ViewOptions& o, View& view, std::ostream& out, std::ostream& err) {
    crew::FlightRunOptions fo = *o.flight;
    fo.panel = o.panel;
    fo.hostStarted = [&view](Host& h) { view.attach(h); };
    fo.flown = [&view, &out](Host& h) {
        out << "view: the crew has flown the plan; the panel is yours until you close the window\n";
        view.runInteractive(h);
    };
    try {
        return crew::runFlight(fo, out, err);
    } catch (const ViewClosed&) {
        out << "\nview: closed before the crew had flown the plan; the panel was unloaded\n";
        return 0;
    }
}

}  // namespace

int runView(const ViewOptions& options, std::ostream& out, std::ostream& err) {
    // Held for the whole run and declared before the view, so SDL outlives every window.
    VideoSystem video;
    View view(options, out);
    int code = 0;
    // A scenario is chosen ahead of a crew flight.
    if (options.scenario)
        code = runScenarioLive(options, view, out);
    else if (options.flight)
        code = flyLive(options, view, out, err);
    else
        code = showPanel(options, view);
    // Printed in every mode, however the run ended.
    view.printFigures();
    return code;
}

}  // namespace host::window
