// The host: takes the flight simulator's place for gauge modules.
//
// It loads modules from a gauges folder, reads a panel configuration, opens
// and closes panel windows, drives every gauge through its services, serves
// variables from an aircraft state, records key events, dispatches mouse
// events and owns time. Rendering (render.h) and scenarios (scenario.h) are
// built on this interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/aircraft.h"
#include "host/bitmap.h"
#include "host/flight_model.h"
#include "host/module.h"
#include "host/panel_config.h"
#include "panel/panel.h"

namespace host {

// What an element showed at the last evaluation, kept per gauge instance.
//
// A frame reads and writes the first cache line of every element's record
// (the element, its kind, and what an icon or a text showed) and, for the
// few sliders and moving images, the second; the panel's frame comes with
// its caches cold, so the records are line-aligned and everything a frame
// of icons and texts touches sits in that first line. What is set once when
// the tree is read (order, depth, position) and the axis values follow it.
struct alignas(64) ElementState {
    ElementHeader* element = nullptr;
    int kind = ELEMENT_STATIC_IMAGE;
    // Icons: the frame drawn, negative for none.
    int frame = -1;
    double lastResult = 0.0;  // the value the (last) callback returned
    bool hasCallback = false;  // a value/text callback was called
    // Text: what the element shows, and in which colour (0x00BBGGRR).
    uint32_t textColour = 0;
    std::string text;
    int order = 0;  // 1-based position in drawing order
    int depth = 0;  // nesting level in the element tree (root 0)
    PanelPoint position{};
    // Sliders and moving images: axis values and the resulting pixel offset
    // of the image from its rest position.
    double valueX = 0.0, valueY = 0.0;
    double offsetX = 0.0, offsetY = 0.0;
};
static_assert(offsetof(ElementState, text) + sizeof(std::string) <= 64,
              "what a frame of icons and texts touches fits the record's first cache line");

// One node of a gauge's mouse-rectangle tree.
struct MouseArea {
    const MouseRect* rect = nullptr;
    int x = 0, y = 0, width = 0, height = 0;  // resolved: whole gauge for 0,0,0,0
    std::vector<MouseArea> children;
};

class Window;

class GaugeInstance {
public:
    // What a frame reads of every gauge stands together: the placement's
    // parameter (the placement's last field but one), the header, the module
    // and the elements; the frame finds them in as few cache lines as it can.
    GaugePlacement placement;
    GaugeHeader* header = nullptr;
    Module* module = nullptr;
    std::vector<ElementState> elements;  // drawing order
    Window* window = nullptr;
    std::string instanceName;  // gauge name; "NAME#2" for its second placement in the panel
    int nativeWidth = 0, nativeHeight = 0;  // the root element's bitmap size
    MouseArea mouse;  // root of the mouse tree
    bool installed = false;

    // Element by its position in the gauge (first match in drawing order).
    ElementState* elementAt(int x, int y);
    ElementState* elementByOrder(int order);
};

class Window {
public:
    WindowConfig config;
    bool open = false;
    std::vector<std::unique_ptr<GaugeInstance>> gauges;
};

struct KeyEventRecord {
    int32_t event = 0;
    int32_t value = 0;
    double time = 0.0;  // simulator seconds when sent
};

// Result of a mouse dispatch.
struct MouseHit {
    const MouseRect* rect = nullptr;  // the rectangle whose callback ran; null if none
    int cursor = CURSOR_NONE;  // cursor kind of the innermost rectangle under the pixel
    std::string tooltip;  // innermost tooltip under the pixel
};

class Host;

// Told after every frame the host has run. The live window paces, draws and
// takes its input there, so whatever runs the frames (the window itself, a
// scenario, a crew) is watched without knowing it.
class FrameWatcher {
public:
    virtual void frameDone(Host& host) = 0;

protected:
    ~FrameWatcher() = default;
};

struct HostOptions {
    std::filesystem::path gaugesDir;  // where modules are found by name
    double framesPerSecond = 18.0;
    std::optional<uint32_t> randomSeed;  // handed to the modules when set
    int64_t wallClockStart = 1767268800;  // 2026-01-01 12:00:00 UTC
    // The modules' shared-memory block for this run; empty for their own
    // name ("_Orva120"). A run's own name is removed again when the host
    // ends, so that runs side by side leave nothing behind.
    std::string blockName;
};

class Host {
public:
    explicit Host(HostOptions options);
    ~Host();  // unloads the panel (see unloadPanel) and the modules
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The host whose services the modules are calling (one at a time).
    static Host* current();

    // Panel lifecycle. loadPanel reads the file, loads every module it names
    // and opens the windows marked visible. Errors throw HostError.
    void loadPanel(const std::filesystem::path& panelCfg);
    void openWindow(int ident);  // 2 pre-install, 3, 4, 14 to each gauge
    void closeWindow(int ident);  // 15 to each gauge
    void toggleWindow(int ident);
    // Closes every open window (15 each), then 12 pre-kill to every gauge.
    void unloadPanel();
    bool panelLoaded() const;

    // One frame: time moves on by 1/fps, the flight model moves the aircraft
    // by 1/fps, every gauge of every open window gets 6 pre-update in panel
    // order, then every element of every open gauge is evaluated.
    void frame();
    void runFor(double seconds);  // whole frames covering the time
    // Who is told after each frame; null for nobody (the default).
    void watchFrames(FrameWatcher* watcher);
    int64_t framesFor(double seconds) const;  // how many frames runFor runs; HostError if negative

    // Mouse event at gauge pixel coordinates of an instance.
    MouseHit mouse(GaugeInstance& gauge, int x, int y, uint32_t flags);

    // Lookups for scenarios and the renderer.
    std::vector<Window*> windows();
    Window* window(int ident);
    Window* windowAt(std::size_t index);  // in panel order; null past the last
    GaugeInstance* gauge(const std::string& instanceName);  // null when absent
    Module* module(const std::string& name);

    // State served to the modules, and the flight model that moves it.
    Aircraft& aircraft();
    FlightModel& flight();
    // Sets a named quantity (Aircraft::names) the way the flight model keeps
    // it: the altitude and the temperature keep the true airspeed; "tas",
    // "mach" and, in the air, "groundspeed" set the airspeed; the wind and
    // the variation end a wind profile or variation table; "dme1"/"dme2"
    // make the receiver show that reading. The values the model works out
    // are refreshed at once. HostError for an unknown or read-only name or a
    // value the model cannot take.
    void setQuantity(const std::string& name, double value);
    // Brings what the flight model works out (temperature, Mach, wind,
    // variation, DME, track) up to date after a change, without time passing.
    void refreshAircraft();
    const std::vector<KeyEventRecord>& keyEvents() const;
    void clearKeyEvents();

    // Time, all advancing together.
    double simSeconds() const;  // token 604
    int64_t wallClockSeconds() const;
    uint32_t tickCountMs() const;
    const HostOptions& options() const;
    // The name the modules' shared-memory block goes by in this run.
    std::string blockName() const;

    // A real fault inside the variable-lookup service, for showing how a
    // module's callback guard copes with one: the next lookup of `token`
    // through the service writes through a null pointer, and the host is
    // disarmed before it does, so the fault happens once. Only a module
    // whose callback guard catches faults on its own thread survives it;
    // anywhere else the program ends on the signal, as intended.
    void armLookupFault(int32_t token);
    void disarmLookupFault();
    std::optional<int32_t> armedLookupFault() const;

    // A file fault the modules' file store meets at every replacement of a
    // file until it is set back to FILE_FAULT_NONE: FILE_FAULT_CREATE (the
    // temporary file cannot be created, as in a read-only folder) or
    // FILE_FAULT_WRITE (writing it fails).
    void setFileFault(int32_t fault);
    int32_t fileFault() const;

    // Service implementations (called through the panel service table).
    void serviceLookupVariable(VariableRecord* record);
    void serviceSendKeyEvent(int32_t event, int32_t value);
    void serviceToggleWindow(int32_t ident);

    // Sleeps the modules asked for through the host's clock table. Time runs
    // by frames only, so a sleep is counted and returns at once.
    void serviceSleep(uint32_t milliseconds);
    uint64_t sleepCount() const;
    uint64_t sleptMilliseconds() const;

private:
    bool setThroughFlightModel(const std::string& name, double value);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
