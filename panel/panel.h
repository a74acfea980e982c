// The panel interface between the simulator (or our host) and a gauge module.
//
// Everything here is plain data with C layout so that one header serves the
// module, the host and both targets (32-bit Windows DLLs and 64-bit Linux
// shared objects). The host hands the module its service table through the
// module's exported ImportTable and finds the gauges through the exported
// Linkage. Element and mouse records are static data of the module that the
// host walks; their runtime fields (variable values, text buffers) are written
// in place.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define PANEL_EXPORT extern "C" __declspec(dllexport)
#else
#define PANEL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

extern "C" {

typedef double FLOAT64;

struct GaugeHeader;
struct ElementHeader;

// ---------------------------------------------------------------------------
// Gauge services (numbers passed to a gauge callback as its second argument)

enum PanelService : int32_t {
    PANEL_SERVICE_PRE_QUERY = 0,
    PANEL_SERVICE_POST_QUERY = 1,
    PANEL_SERVICE_PRE_INSTALL = 2,
    PANEL_SERVICE_POST_INSTALL = 3,
    PANEL_SERVICE_PRE_INITIALIZE = 4,
    PANEL_SERVICE_POST_INITIALIZE = 5,
    PANEL_SERVICE_PRE_UPDATE = 6,
    PANEL_SERVICE_POST_UPDATE = 7,
    PANEL_SERVICE_PRE_GENERATE = 8,
    PANEL_SERVICE_POST_GENERATE = 9,
    PANEL_SERVICE_PRE_DRAW = 10,
    PANEL_SERVICE_POST_DRAW = 11,
    PANEL_SERVICE_PRE_KILL = 12,
    PANEL_SERVICE_POST_KILL = 13,
    PANEL_SERVICE_CONNECT_TO_WINDOW = 14,
    PANEL_SERVICE_DISCONNECT = 15,
};

// ---------------------------------------------------------------------------
// Mouse flags and cursors

enum : uint32_t {
    MOUSE_LEFTRELEASE = 0x00020000u,
    MOUSE_BIT21 = 0x00200000u,  // passed through in masks; the host reports a left double click under it
    MOUSE_LEFTDRAG = 0x00800000u,
    MOUSE_LEFTSINGLE = 0x20000000u,
    MOUSE_RIGHTSINGLE = 0x80000000u,
};

enum PanelCursor : int32_t {
    CURSOR_NONE = 0,
    CURSOR_UPARROW = 1,
    CURSOR_DOWNARROW = 2,
    CURSOR_HAND = 5,
};

// ---------------------------------------------------------------------------
// Variable lookup record (service slot 0xa0): the caller sets the token, the
// host fills the value.

struct VariableRecord {
    int32_t token;
    int32_t reserved;
    FLOAT64 value;
};

// ---------------------------------------------------------------------------
// Element records

enum ElementKind : int32_t {
    ELEMENT_STATIC_IMAGE = 0,
    ELEMENT_ICON = 1,
    ELEMENT_TEXT = 2,
    ELEMENT_MOVING_IMAGE = 3,
    ELEMENT_SLIDER = 4,
};

// Image flag bits the host acts on. Other bits are carried but ignored.
enum : uint32_t {
    IMAGE_USE_TRANSPARENCY = 0x1u,  // pure black pixels of the bitmap are not drawn
};

typedef FLOAT64 (*ElementValueCallback)(ElementHeader* element);

struct PanelPoint {
    int32_t x;
    int32_t y;
};

struct PanelSize {
    int32_t width;
    int32_t height;
};

// Common head of every element record. `next_element` is a null-terminated
// list of the elements drawn after this one (its children); null for none.
struct ElementHeader {
    int32_t kind;  // ElementKind
    int32_t resource_id;  // first bitmap resource (0 for text)
    PanelPoint position;  // gauge pixels from the top left
    uint32_t image_flags;
    int32_t reserved;
    ElementHeader** next_element;
    const void* failure_records;  // always null in our modules
    GaugeHeader* gauge;  // the gauge this element belongs to
};

struct StaticImageElement {
    ElementHeader header;
};

// Icon: draws bitmap resource_id + frame; a frame of -1 (or any negative)
// draws nothing. The frame comes from the callback, or from the variable
// `token` when there is no callback.
struct IconElement {
    ElementHeader header;
    int32_t frame_count;
    int32_t token;
    VariableRecord variable;
    ElementValueCallback callback;
};

// Text: the callback writes `string` (at most max_chars characters) and may
// set `text_colour`; `last_string` is the host's copy of what it drew last,
// which a callback may overwrite to force a redraw.
struct TextElement {
    ElementHeader header;
    PanelSize size;
    int32_t max_chars;
    int32_t font_weight;
    int32_t charset;
    uint32_t format_flags;
    uint32_t text_colour;  // 0x00BBGGRR
    uint32_t background_colour;  // 0x00BBGGRR, the transparent colour
    const char* font_name;
    char* string;  // max_chars + 1 bytes
    char* last_string;  // max_chars + 1 bytes
    ElementValueCallback callback;
};

// Text format flags the host honours.
enum : uint32_t {
    TEXT_CENTER = 0x001u,
    TEXT_RIGHT = 0x002u,
    TEXT_VCENTER = 0x004u,
    TEXT_SINGLELINE = 0x020u,
    TEXT_EXTERNALLEADING = 0x200u,
};

// One axis of a slider: the element moves scale pixels per unit of the value.
struct SliderAxis {
    int32_t token;  // 0: no variable
    int32_t reserved;
    FLOAT64 scale;
    VariableRecord variable;  // filled by the host before the callback
    ElementValueCallback callback;
};

struct SliderElement {
    ElementHeader header;
    SliderAxis x;
    SliderAxis y;
};

// One axis of a moving image: the image (resource_id) slides behind the mask
// (mask_resource_id); a value at lower_bound shows the image's start in the
// mask, a value at upper_bound its end.
struct MovingAxis {
    int32_t token;  // 0: no variable
    int32_t reserved;
    FLOAT64 lower_bound;
    FLOAT64 upper_bound;
    VariableRecord variable;
    ElementValueCallback callback;
};

struct MovingImageElement {
    ElementHeader header;
    int32_t mask_resource_id;
    int32_t reserved;
    MovingAxis x;
    MovingAxis y;
};

// ---------------------------------------------------------------------------
// Mouse rectangles: a flat list read as a tree. MOUSE_PARENT opens a nesting
// level that MOUSE_PARENT_END closes; MOUSE_CHILD is a leaf with a callback;
// MOUSE_LIST_END ends the list. A rectangle of 0, 0, 0, 0 is the whole gauge.

enum MouseRectKind : int32_t {
    MOUSE_LIST_END = 0,
    MOUSE_PARENT = 1,
    MOUSE_CHILD = 2,
    MOUSE_PARENT_END = 3,
};

typedef int32_t (*MouseCallback)(GaugeHeader* gauge, uint32_t mouse_flags);

struct MouseRect {
    int32_t kind;  // MouseRectKind
    int32_t cursor;  // PanelCursor
    int32_t x, y, width, height;
    uint32_t event_mask;
    int32_t reserved;
    const char* tooltip;  // null: none
    MouseCallback callback;
};

// ---------------------------------------------------------------------------
// Gauges

typedef void (*GaugeCallback)(GaugeHeader* gauge, int32_t service_id, uintptr_t extra);
typedef void (*ElementListRoutine)(ElementHeader* root);
typedef void (*ElementListArgRoutine)(ElementHeader* root, uintptr_t arg);

struct GaugeHeader {
    int32_t header_version;  // 0x320
    int32_t default_width_mm;  // 100
    const char* gauge_name;
    ElementHeader* elements_list;  // root element
    ElementListRoutine query_routine;
    ElementListArgRoutine install_routine;
    ElementListRoutine initialize_routine;
    ElementListRoutine update_routine;
    ElementListArgRoutine generate_routine;
    ElementListRoutine draw_routine;
    ElementListRoutine kill_routine;
    MouseRect* mouse_rect;
    GaugeCallback gauge_callback;
    uintptr_t user_data;  // set by the module, e.g. the unit a gauge shows
    const char* parameters;  // set by the host before pre-install; null for none
    void* host_data;  // the host's own; modules leave it alone
};

enum : int32_t { GAUGE_HEADER_VERSION = 0x320, GAUGE_DEFAULT_WIDTH_MM = 100 };

// ---------------------------------------------------------------------------
// Module exports

enum : int32_t { PANEL_SERVICES_ID = 0x0000000F, MODULE_LINKAGE_ID = 0x13, MODULE_VERSION = 0x800 };

struct ImportEntry {
    int32_t identifier;
    int32_t reserved;
    void* pointer;
};

struct ImportTableRecord {
    ImportEntry services;  // {PANEL_SERVICES_ID, host's PanelServices}
    ImportEntry terminator;  // {0, null}
};

typedef void (*ModuleRoutine)();

// The module descriptor: this head followed directly by a null-terminated
// array of gauge header pointers. GaugeTable<N> gives the array its size; the
// host reads it through the head.
struct LinkageHead {
    int32_t module_id;  // 0x13
    int32_t reserved;
    ModuleRoutine module_init;
    ModuleRoutine module_deinit;
    void* reserved1;
    void* reserved2;
    int32_t module_version;  // 0x800
    int32_t reserved3;
};

}  // extern "C"

template <std::size_t N>
struct LinkageRecord {
    LinkageHead head;
    GaugeHeader* gauges[N + 1];  // last entry null
};

// Where the gauge table starts, for any N.
inline GaugeHeader* const* linkageGauges(const LinkageHead* head) {
    return reinterpret_cast<const LinkageRecord<0>*>(head)->gauges;
}

// ---------------------------------------------------------------------------
// The host's service table: slots are byte positions in a table of 32-bit
// pointers, so slot s is entry s / 4 on every target.

extern "C" {

typedef void (*ToggleWindowService)(int32_t window_id);
typedef void (*KeyEventService)(int32_t event_id, int32_t value);
typedef void (*VariableLookupService)(VariableRecord* record);

enum : int32_t {
    SLOT_ELEMENT_LIST_QUERY = 0x60,
    SLOT_ELEMENT_LIST_INSTALL = 0x64,
    SLOT_ELEMENT_LIST_INITIALIZE = 0x68,
    SLOT_ELEMENT_LIST_UPDATE = 0x6c,
    SLOT_ELEMENT_LIST_GENERATE = 0x70,
    SLOT_ELEMENT_LIST_DRAW = 0x74,
    SLOT_ELEMENT_LIST_KILL = 0x7c,
    SLOT_TOGGLE_WINDOW = 0x8c,
    SLOT_SEND_KEY_EVENT = 0x90,
    SLOT_LOOKUP_VARIABLE = 0xa0,
    PANEL_SERVICE_SLOTS = 0x100 / 4,
};

struct PanelServices {
    void* entry[PANEL_SERVICE_SLOTS];
};

}  // extern "C"

inline constexpr int panelSlotIndex(int32_t slot) { return slot / 4; }

template <typename Fn>
inline Fn panelService(const PanelServices* services, int32_t slot) {
    return reinterpret_cast<Fn>(services->entry[panelSlotIndex(slot)]);
}

// ---------------------------------------------------------------------------
// Bitmap resources. On Windows they are BITMAP resources of the DLL; on other
// targets the module exports this table of the same BMP files.

extern "C" {

struct PanelBitmapResource {
    int32_t id;
    uint32_t size;  // bytes of the BMP file
    const unsigned char* bmp;  // a complete BMP file
};

struct PanelResourceTable {
    int32_t count;
    int32_t reserved;
    const PanelBitmapResource* bitmaps;
};

}  // extern "C"

#define PANEL_RESOURCES_SYMBOL "PanelResources"
