// The host: panel lifecycle, the gauge driver, the services the modules call,
// mouse dispatch and time.
#include "host/host.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <sstream>

#include "host/gauge_tree.h"
#include "panel/host_services.h"
#include "platform/shared_memory.h"

// The executable-level clock table (host_services.cpp). Referenced here so
// that an executable linking the host library always carries it.
extern "C" struct HostServices HostServices;

namespace host {
namespace {

Host* g_current = nullptr;

// The millisecond tick count starts as if the machine had been up for ten
// minutes, so that modules never see a tick count of 0.
constexpr uint32_t kTickCountStart = 600000;

// A value for a message, as a person would write it.
std::string messageNumber(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// --- Service table ---------------------------------------------------------
// The modules call these through the table we put into their ImportTable.
// Nothing may throw back into module code, so every trampoline catches.

// The element-list services: the host walks every gauge's elements itself,
// so a module forwarding its element routines to us has nothing more to do.
void serviceElementList(ElementHeader*) {}
void serviceElementListArg(ElementHeader*, uintptr_t) {}

void serviceToggleWindow(int32_t ident) {
    try {
        if (Host* h = Host::current()) h->serviceToggleWindow(ident);
    } catch (...) {
    }
}

void serviceSendKeyEvent(int32_t event, int32_t value) {
    try {
        if (Host* h = Host::current()) h->serviceSendKeyEvent(event, value);
    } catch (...) {
    }
}

void serviceLookupVariable(VariableRecord* record) {
    if (record == nullptr) return;
    try {
        if (Host* h = Host::current()) {
            h->serviceLookupVariable(record);
            return;
        }
    } catch (...) {
    }
    record->value = 0.0;
}

PanelServices makeServices() {
    PanelServices s{};
    auto put = [&](int32_t slot, auto fn) { s.entry[panelSlotIndex(slot)] = reinterpret_cast<void*>(fn); };
    put(SLOT_ELEMENT_LIST_QUERY, &serviceElementList);
    put(SLOT_ELEMENT_LIST_INSTALL, &serviceElementListArg);
    put(SLOT_ELEMENT_LIST_INITIALIZE, &serviceElementList);
    put(SLOT_ELEMENT_LIST_UPDATE, &serviceElementList);
    put(SLOT_ELEMENT_LIST_GENERATE, &serviceElementListArg);
    put(SLOT_ELEMENT_LIST_DRAW, &serviceElementList);
    put(SLOT_ELEMENT_LIST_KILL, &serviceElementList);
    put(SLOT_TOGGLE_WINDOW, &serviceToggleWindow);
    put(SLOT_SEND_KEY_EVENT, &serviceSendKeyEvent);
    put(SLOT_LOOKUP_VARIABLE, &serviceLookupVariable);
    return s;
}

PanelServices g_services = makeServices();

// Icon frames are whole numbers; anything negative (or not a number) draws
// nothing.
int frameOf(double value) {
    if (!(value >= 0.0)) return -1;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(value);
}

// Offsets reach the renderer as pixels: no NaN or infinity, and no -0 (a
// lever at rest times a negative scale) to show up in printed values.
double finiteOrZero(double v) { return std::isfinite(v) ? v + 0.0 : 0.0; }

}  // namespace

// --- Host ------------------------------------------------------------------

struct Host::Impl {
    HostOptions options;
    Aircraft aircraft;
    FlightModel flight;
    std::optional<PanelConfig> panel;
    std::vector<std::unique_ptr<Module>> modules;  // in load order, kept for the host's life
    std::vector<std::unique_ptr<Window>> windows;
    std::vector<KeyEventRecord> keyEvents;
    int64_t frames = 0;  // sim time is frames / fps, so it never drifts by summing
    uint64_t sleepCount = 0;
    uint64_t sleptMs = 0;
    std::optional<int32_t> faultToken;  // armed by armLookupFault
    int32_t fileFault = FILE_FAULT_NONE;
    FrameWatcher* watcher = nullptr;

    double lookup(int token) const { return aircraft.tokenValue(token, static_cast<double>(frames) / options.framesPerSecond); }

    Module& moduleNamed(const std::string& name, const std::string& where) {
        for (auto& m : modules)
            if (m->name() == name) return *m;
        try {
            modules.push_back(Module::load(options.gaugesDir, name, &g_services));
        } catch (const HostError& e) {
            throw HostError(where + e.what());
        }
        return *modules.back();
    }

    // Every call into a gauge goes through here: the header is the module's
    // static data, shared by all placements of the gauge, so the placement's
    // own parameter is put in before each call.
    void callGauge(GaugeInstance& g, int32_t service) {
        g.header->parameters = g.placement.parameter ? g.placement.parameter->c_str() : nullptr;
        g.header->host_data = &g;
        if (g.header->gauge_callback != nullptr) g.header->gauge_callback(g.header, service, 0);
    }

    void fillVariable(VariableRecord& v, int token) {
        v.token = token;
        v.value = lookup(token);
    }

    void evaluateIcon(ElementState& st) {
        auto* icon = reinterpret_cast<IconElement*>(st.element);
        double value;
        if (icon->callback != nullptr) {
            value = icon->callback(st.element);
        } else {
            fillVariable(icon->variable, icon->token);
            value = icon->variable.value;
        }
        st.hasCallback = icon->callback != nullptr;
        st.lastResult = value;
        st.frame = frameOf(value);
    }

    void evaluateText(ElementState& st) {
        auto* text = reinterpret_cast<TextElement*>(st.element);
        if (text->callback != nullptr) {
            st.hasCallback = true;
            st.lastResult = text->callback(st.element);
        }
        // Hundreds of texts a frame, most of them one or two characters and
        // as they were last frame: one pass measures the text, compares it
        // with what is kept and copies it to what was drawn last; the kept
        // string changes only when it differs.
        const std::size_t maxChars = static_cast<std::size_t>(std::max(0, text->max_chars));
        const char* value = text->string != nullptr ? text->string : "";
        char* drawn = text->last_string;
        const char* kept = st.text.data();
        const std::size_t keptLength = st.text.size();
        std::size_t length = 0;
        bool same = true;
        for (; length < maxChars && value[length] != '\0'; ++length) {
            same = same && length < keptLength && kept[length] == value[length];
            if (drawn != nullptr) drawn[length] = value[length];
        }
        if (drawn != nullptr) drawn[length] = '\0';
        if (!same || length != keptLength) st.text.assign(value, length);
        st.textColour = text->text_colour;
    }

    // Fills the axis variable from its token, then asks the callback; without
    // a callback the variable's value is the axis value.
    template <typename Axis>
    double axisValue(ElementState& st, Axis& axis) {
        if (axis.token != 0) fillVariable(axis.variable, axis.token);
        if (axis.callback == nullptr) return axis.variable.value;
        st.hasCallback = true;
        st.lastResult = axis.callback(st.element);
        return st.lastResult;
    }

    void evaluateSlider(ElementState& st) {
        auto* slider = reinterpret_cast<SliderElement*>(st.element);
        st.valueX = axisValue(st, slider->x);
        st.valueY = axisValue(st, slider->y);
        st.offsetX = finiteOrZero(st.valueX * slider->x.scale);
        st.offsetY = finiteOrZero(st.valueY * slider->y.scale);
    }

    // The moving image slides behind its mask. We map the axis range onto the
    // image's travel: a value at the lower bound shows the image's start in
    // the mask (offset 0), a value at the upper bound its far end (offset =
    // image length - mask length). The offset is how far into the image the
    // mask's top-left corner looks, in image pixels; values beyond the bounds
    // are not clamped, so the renderer can show the image running out.
    static double movingOffset(const MovingAxis& axis, double value, int imageLength, int maskLength) {
        bool driven = axis.token != 0 || axis.callback != nullptr;
        if (!driven || axis.upper_bound == axis.lower_bound) return 0.0;
        return finiteOrZero((value - axis.lower_bound) / (axis.upper_bound - axis.lower_bound) * (imageLength - maskLength));
    }

    void evaluateMovingImage(GaugeInstance& g, ElementState& st) {
        auto* moving = reinterpret_cast<MovingImageElement*>(st.element);
        st.valueX = axisValue(st, moving->x);
        st.valueY = axisValue(st, moving->y);
        const Bitmap* image = g.module->bitmap(moving->header.resource_id);
        const Bitmap* mask = g.module->bitmap(moving->mask_resource_id);
        int imageW = image ? image->width : 0, imageH = image ? image->height : 0;
        int maskW = mask ? mask->width : 0, maskH = mask ? mask->height : 0;
        st.offsetX = movingOffset(moving->x, st.valueX, imageW, maskW);
        st.offsetY = movingOffset(moving->y, st.valueY, imageH, maskH);
    }

    void evaluate(GaugeInstance& g) {
        g.header->host_data = &g;
        for (ElementState& st : g.elements) {
            switch (st.kind) {
                case ELEMENT_ICON: evaluateIcon(st); break;
                case ELEMENT_TEXT: evaluateText(st); break;
                case ELEMENT_SLIDER: evaluateSlider(st); break;
                case ELEMENT_MOVING_IMAGE: evaluateMovingImage(g, st); break;
                default: break;
            }
        }
    }

    std::unique_ptr<GaugeInstance> makeInstance(Window& w, const GaugePlacement& p, std::map<std::string, int>& placed) {
        std::string where = panel->file.string() + ":" + std::to_string(p.line) + ": ";
        Module& m = moduleNamed(p.module, where);
        GaugeHeader* header = m.findGauge(p.gauge);
        if (header == nullptr) throw HostError(where + "module " + p.module + " has no gauge " + p.gauge);
        auto g = std::make_unique<GaugeInstance>();
        g->window = &w;
        g->module = &m;
        g->header = header;
        g->placement = p;
        int n = ++placed[p.gauge];
        g->instanceName = n == 1 ? p.gauge : p.gauge + "#" + std::to_string(n);
        try {
            if (header->elements_list != nullptr) {
                if (const Bitmap* root = m.bitmap(header->elements_list->resource_id)) {
                    g->nativeWidth = root->width;
                    g->nativeHeight = root->height;
                }
                readElementTree(*g);
            }
            buildMouseTree(*g);
        } catch (const HostError& e) {
            throw HostError(where + e.what());
        }
        return g;
    }
};

Host::Host(HostOptions options) : impl_(std::make_unique<Impl>()) {
    if (g_current != nullptr) throw HostError("a host is already running; only one may exist at a time");
    if (!std::isfinite(options.framesPerSecond) || options.framesPerSecond <= 0.0)
        throw HostError("frames per second must be above 0, got " + std::to_string(options.framesPerSecond));
    impl_->options = std::move(options);
    // Keeps the clock table in every executable that links the host.
    if (HostServices.version != HOST_SERVICES_VERSION) throw HostError("host clock table has the wrong version");
    g_current = this;
}

Host::~Host() {
    try {
        unloadPanel();
    } catch (...) {
    }
    // Unload the modules newest first, while their services still answer.
    while (!impl_->modules.empty()) impl_->modules.pop_back();
    if (!impl_->options.blockName.empty()) platform::unlinkSharedMemory(impl_->options.blockName.c_str());
    g_current = nullptr;
}

Host* Host::current() { return g_current; }

std::string Host::blockName() const {
    return impl_->options.blockName.empty() ? "_Orva120" : impl_->options.blockName;
}

void Host::loadPanel(const std::filesystem::path& panelCfg) {
    unloadPanel();
    PanelConfig config = readPanelConfig(panelCfg);
    impl_->panel = config;
    std::vector<std::unique_ptr<Window>> windows;
    std::map<std::string, int> placed;
    try {
        for (const WindowConfig& wc : impl_->panel->windows) {
            auto w = std::make_unique<Window>();
            w->config = wc;
            for (const GaugePlacement& p : wc.gauges) w->gauges.push_back(impl_->makeInstance(*w, p, placed));
            windows.push_back(std::move(w));
        }
    } catch (...) {
        impl_->panel.reset();
        throw;
    }
    impl_->windows = std::move(windows);
    for (auto& w : impl_->windows)
        if (w->config.visible) openWindow(w->config.ident);
}

void Host::openWindow(int ident) {
    Window* w = window(ident);
    if (w == nullptr) throw HostError("the panel has no window with ident " + std::to_string(ident));
    if (w->open) return;
    w->open = true;
    for (auto& g : w->gauges) {
        for (int32_t service : {PANEL_SERVICE_PRE_INSTALL, PANEL_SERVICE_POST_INSTALL, PANEL_SERVICE_PRE_INITIALIZE,
                                PANEL_SERVICE_CONNECT_TO_WINDOW})
            impl_->callGauge(*g, service);
        g->installed = true;
        impl_->evaluate(*g);
    }
}

void Host::closeWindow(int ident) {
    Window* w = window(ident);
    if (w == nullptr) throw HostError("the panel has no window with ident " + std::to_string(ident));
    if (!w->open) return;
    w->open = false;
    for (auto& g : w->gauges) impl_->callGauge(*g, PANEL_SERVICE_DISCONNECT);
}

void Host::toggleWindow(int ident) {
    Window* w = window(ident);
    if (w == nullptr) throw HostError("the panel has no window with ident " + std::to_string(ident));
    if (w->open)
        closeWindow(ident);
    else
        openWindow(ident);
}

// Pre-kill goes to the gauges that were installed: a gauge whose window was
// never opened has nothing to take down.
void Host::unloadPanel() {
    if (!impl_->panel) return;
    for (auto& w : impl_->windows)
        if (w->open) closeWindow(w->config.ident);
    for (auto& w : impl_->windows)
        for (auto& g : w->gauges)
            if (g->installed) impl_->callGauge(*g, PANEL_SERVICE_PRE_KILL);
    impl_->windows.clear();
    impl_->panel.reset();
}

bool Host::panelLoaded() const { return impl_->panel.has_value(); }

void Host::frame() {
    ++impl_->frames;
    impl_->flight.step(impl_->aircraft.state(), 1.0 / impl_->options.framesPerSecond);
    for (auto& w : impl_->windows)
        if (w->open)
            for (auto& g : w->gauges) impl_->callGauge(*g, PANEL_SERVICE_PRE_UPDATE);
    for (auto& w : impl_->windows)
        if (w->open)
            for (auto& g : w->gauges) impl_->evaluate(*g);
    if (impl_->watcher != nullptr) impl_->watcher->frameDone(*this);
}

void Host::watchFrames(FrameWatcher* watcher) { impl_->watcher = watcher; }

void Host::runFor(double seconds) {
    const int64_t frames = framesFor(seconds);
    for (int64_t i = 0; i < frames; ++i) frame();
}

// The small allowance keeps a whole number of frames written in seconds
// (0.5 s at 18 per second) from rounding up to one frame more.
int64_t Host::framesFor(double seconds) const {
    if (!std::isfinite(seconds) || seconds < 0.0) throw HostError("cannot run for " + std::to_string(seconds) + " seconds");
    return static_cast<int64_t>(std::ceil(seconds * impl_->options.framesPerSecond - 1e-9));
}

MouseHit Host::mouse(GaugeInstance& gauge, int x, int y, uint32_t flags) {
    if (gauge.window == nullptr || !gauge.window->open)
        throw HostError("gauge " + gauge.instanceName + " is not in an open window");
    MouseHit hit = mouseHitAt(gauge, x, y, flags);
    if (hit.rect == nullptr) return hit;
    gauge.header->parameters = gauge.placement.parameter ? gauge.placement.parameter->c_str() : nullptr;
    gauge.header->host_data = &gauge;
    hit.rect->callback(gauge.header, flags);
    impl_->evaluate(gauge);
    return hit;
}

std::vector<Window*> Host::windows() {
    std::vector<Window*> out;
    for (auto& w : impl_->windows) out.push_back(w.get());
    return out;
}

Window* Host::window(int ident) {
    for (auto& w : impl_->windows)
        if (w->config.ident == ident) return w.get();
    return nullptr;
}

Window* Host::windowAt(std::size_t index) {
    return index < impl_->windows.size() ? impl_->windows[index].get() : nullptr;
}

GaugeInstance* Host::gauge(const std::string& instanceName) {
    for (auto& w : impl_->windows)
        for (auto& g : w->gauges)
            if (g->instanceName == instanceName) return g.get();
    return nullptr;
}

Module* Host::module(const std::string& name) {
    for (auto& m : impl_->modules)
        if (m->name() == name) return m.get();
    return nullptr;
}

Aircraft& Host::aircraft() { return impl_->aircraft; }
FlightModel& Host::flight() { return impl_->flight; }

void Host::setQuantity(const std::string& name, double value) {
    if (!std::isfinite(value)) throw HostError(name + " must be a number");
    if (Aircraft::readOnly(name)) throw HostError(name + " is worked out by the flight model and cannot be set");
    if (auto why = Aircraft::refusal(name, value)) throw HostError(*why);
    if (!setThroughFlightModel(name, value)) {
        // The wind, the variation and the DME readings first stop the model
        // from overwriting them with a profile, a table or a tuned station.
        if (name == "windfrom" || name == "windspeed") impl_->flight.setWindProfile({});
        if (name == "magvar") impl_->flight.setVariationTable({});
        if (name == "dme1" || name == "dme2") impl_->flight.setDmeReading(name == "dme1" ? 1 : 2, value);
        if (!impl_->aircraft.set(name, value)) throw HostError("unknown quantity '" + name + "'");
    }
    refreshAircraft();
}

// The model's own setters keep temperature, Mach and airspeed together and
// check the value before they change anything; a token override of the
// quantity goes, as when the aircraft sets it.
bool Host::setThroughFlightModel(const std::string& name, double value) {
    AircraftState& s = impl_->aircraft.state();
    FlightModel& model = impl_->flight;
    if (name == "altitude") {
        // On the ground the airspeed follows the ground speed: nothing to keep.
        const double tas = model.trueAirspeed(s);
        s.altitudeFeet = value;
        if (!s.onGround) model.setTrueAirspeed(s, tas);
    } else if (name == "mach") {
        // A Mach number in range may still be too fast for the model in
        // warm air: say so in the terms the value was given in.
        const double celsius = isaTemperatureC(s.altitudeFeet) + model.temperatureDeviation();
        const double knots = value * speedOfSoundKnots(celsius);
        if (knots > kMaxTrueAirspeedKnots)
            throw HostError("mach " + messageNumber(value) + " is " + messageNumber(std::round(knots)) +
                            " knots true airspeed in air of " + messageNumber(celsius) + " degrees C at " +
                            messageNumber(s.altitudeFeet) + " feet; the flight model flies at most " +
                            messageNumber(kMaxTrueAirspeedKnots) + " knots");
        model.setTrueAirspeed(s, knots);
    } else if (name == "tas") {
        model.setTrueAirspeed(s, value);
    } else if (name == "oat") {
        const double isa = isaTemperatureC(s.altitudeFeet);
        if (std::fabs(value - isa) > kMaxIsaDeviationC)
            throw HostError("oat " + messageNumber(value) + " is " + messageNumber(value - isa) +
                            " degrees C from ISA at " + messageNumber(s.altitudeFeet) +
                            " feet; the flight model takes at most " + messageNumber(kMaxIsaDeviationC) +
                            " either way");
        model.setOutsideAirTemp(s, value);
    } else if (name == "groundspeed") {
        model.setGroundSpeed(s, value);
    } else {
        return false;
    }
    impl_->aircraft.dropOverride(name);
    return true;
}

void Host::refreshAircraft() { impl_->flight.step(impl_->aircraft.state(), 0.0); }
const std::vector<KeyEventRecord>& Host::keyEvents() const { return impl_->keyEvents; }
void Host::clearKeyEvents() { impl_->keyEvents.clear(); }

double Host::simSeconds() const { return static_cast<double>(impl_->frames) / impl_->options.framesPerSecond; }

int64_t Host::wallClockSeconds() const {
    return impl_->options.wallClockStart + static_cast<int64_t>(std::floor(simSeconds()));
}

uint32_t Host::tickCountMs() const {
    // Wraps at 2^32 like the real tick count.
    return static_cast<uint32_t>(static_cast<uint64_t>(simSeconds() * 1000.0)) + kTickCountStart;
}

const HostOptions& Host::options() const { return impl_->options; }

namespace {
// Loaded at run time, so the compiler cannot see the null and the store
// below stays a real store that faults.
int* volatile g_faultTarget = nullptr;

// The fault is the point: keep the undefined-behaviour checker from
// stopping the program at the store before the module's guard sees it.
__attribute__((noinline, no_sanitize("undefined"))) void raiseAccessViolation() { *g_faultTarget = 0; }
}  // namespace

void Host::armLookupFault(int32_t token) { impl_->faultToken = token; }
void Host::disarmLookupFault() { impl_->faultToken.reset(); }
std::optional<int32_t> Host::armedLookupFault() const { return impl_->faultToken; }
void Host::setFileFault(int32_t fault) { impl_->fileFault = fault; }
int32_t Host::fileFault() const { return impl_->fileFault; }

void Host::serviceLookupVariable(VariableRecord* record) {
    if (record == nullptr) return;
    if (impl_->faultToken == record->token) {
        // Disarmed first: the guard jumps away from the store and never
        // comes back here.
        impl_->faultToken.reset();
        raiseAccessViolation();
    }
    record->value = impl_->lookup(record->token);
}

// The aircraft, the one writer of what an event sets, moves the levers and
// keeps the autopilot heading as sent; the flight model only hears that a
// heading came, and engages its heading hold on the first.
void Host::serviceSendKeyEvent(int32_t event, int32_t value) {
    impl_->keyEvents.push_back({event, value, simSeconds()});
    if (impl_->aircraft.keyEvent(event, value) && event == kSetAutopilotHeadingEvent) impl_->flight.headingReceived();
}

// A panel may ask for a window it does not have (an icon gauge with a stale
// parameter); the simulator ignores that, and so do we.
void Host::serviceToggleWindow(int32_t ident) {
    if (window(ident) != nullptr) toggleWindow(ident);
}

void Host::serviceSleep(uint32_t milliseconds) {
    ++impl_->sleepCount;
    impl_->sleptMs += milliseconds;
}

uint64_t Host::sleepCount() const { return impl_->sleepCount; }
uint64_t Host::sleptMilliseconds() const { return impl_->sleptMs; }

}  // namespace host
