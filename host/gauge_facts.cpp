/*
 * Prints a plain-text summary of each gauge in a module, read from the gauge headers and bitmaps.
 * describeGauges walks the module's gauges and prints a line for each: its name, the size of the
 * root element's bitmap, and the element count from countElements. Under that line, describeMouse
 * prints the gauge's mouse-rectangle list as an indented tree.
 */
#include "host/gauge_facts.h"

#include <string>

#include "host/module.h"
#include "host/printable.h"
#include "panel/panel.h"

namespace host {
namespace {

// Counts this element plus, recursively, every element in its null-terminated child array. A null
// root counts 0 and a root without children counts 1.
int countElements(const ElementHeader* element) {
    if (element == nullptr) return 0;
    int count = 1;
    if (element->next_element != nullptr)
        for (ElementHeader* const* child = element->next_element; *child != nullptr; ++child) count += countElements(*child);
    return count;
}

// Joins the names of the set bits in kNames order with "|", so a mask with the left and drag bits
// gives "left|drag". A mask with none of these bits gives "none".
std::string eventNames(uint32_t mask) {
    struct Name {
        uint32_t bit;
        const char* text;
    };
    static const Name kNames[] = {{MOUSE_LEFTSINGLE, "left"},
                                  {MOUSE_RIGHTSINGLE, "right"},
                                  {MOUSE_LEFTDRAG, "drag"},
                                  {MOUSE_LEFTRELEASE, "release"}};
    std::string names;
    for (const Name& n : kNames)
        if ((mask & n.bit) != 0) names += (names.empty() ? "" : "|") + std::string(n.text);
    return names.empty() ? "none" : names;
}

const char* cursorName(int32_t cursor) {
    switch (cursor) {
        case CURSOR_NONE: return "none";
        case CURSOR_UPARROW: return "up arrow";
        case CURSOR_DOWNARROW: return "down arrow";
        case CURSOR_HAND: return "hand";
        default: return "other";
    }
}

// The flat list read as the tree it stands for: a parent indents what it
// holds. 0, 0, 0, 0 is the whole gauge.
void describeMouse(const MouseRect* rect, std::ostream& out) {
    // Depth starts at 1, so top-level rectangles get two spaces. A parent end never takes the
    // depth below 1, so extra end markers keep later lines at top level.
    int depth = 1;
    for (; rect != nullptr && rect->kind != MOUSE_LIST_END; ++rect) {
        if (rect->kind == MOUSE_PARENT_END) {
            if (depth > 1) --depth;
            continue;
        }
        out << std::string(2 * depth, ' ') << (rect->kind == MOUSE_PARENT ? "group " : "area ");
        if (rect->x == 0 && rect->y == 0 && rect->width == 0 && rect->height == 0)
            out << "whole gauge";
        else
            out << rect->x << "," << rect->y << " " << rect->width << "x" << rect->height;
        if (rect->kind == MOUSE_CHILD) out << "  " << eventNames(rect->event_mask) << "  cursor " << cursorName(rect->cursor);
        if (rect->tooltip != nullptr) out << "  \"" << printable(rect->tooltip) << "\"";
        out << "\n";
        // Depth rises only after the group line is printed, so the group sits at its parent's
        // level and its children sit one level deeper.
        if (rect->kind == MOUSE_PARENT) ++depth;
    }
}

}  // namespace

void describeGauges(Module& module, std::ostream& out) {
    for (GaugeHeader* gauge : module.gauges()) {
        const ElementHeader* root = gauge->elements_list;
        out << printable(gauge->gauge_name != nullptr ? gauge->gauge_name : "");
        // The gauge's size comes from the root element's bitmap. Without a root, or without that
        // bitmap, the size is left out of the line.
        const Bitmap* background = root != nullptr ? module.bitmap(root->resource_id) : nullptr;
        if (background != nullptr) out << "  " << background->width << "x" << background->height << " px";
        out << "  " << countElements(root) << " elements\n";
        describeMouse(gauge->mouse_rect, out);
    }
}

}  // namespace host
