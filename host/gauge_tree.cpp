// A gauge's records as the host holds them: the element tree walked into a
// list in drawing order, the mouse-rectangle list built into a tree, and the
// rectangles under a pixel.
#include "host/gauge_tree.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/host_error.h"

namespace host {
namespace {

// Limits on module data we walk. A module's records are static data that may
// be broken (a cycle in the element tree, a mouse list without its end
// marker); these bounds turn such data into an error instead of a hang.
constexpr int kMaxElementDepth = 64;
constexpr std::size_t kMaxElements = 4096;
constexpr int kMaxMouseRects = 4096;

std::string gaugeLabel(const GaugeInstance& g) {
    return "module " + g.module->name() + " gauge " + g.placement.gauge;
}

void walkElements(GaugeInstance& g, ElementHeader* element, int depth) {
    if (depth > kMaxElementDepth || g.elements.size() >= kMaxElements)
        throw HostError(gaugeLabel(g) + ": element tree is too deep or loops back on itself");
    if (element->kind < ELEMENT_STATIC_IMAGE || element->kind > ELEMENT_SLIDER)
        throw HostError(gaugeLabel(g) + ": element " + std::to_string(g.elements.size() + 1) + " has unknown kind " +
                        std::to_string(element->kind));
    element->gauge = g.header;
    ElementState st;
    st.element = element;
    st.kind = element->kind;
    st.order = static_cast<int>(g.elements.size()) + 1;
    st.depth = depth;
    st.position = element->position;
    g.elements.push_back(st);
    if (element->next_element == nullptr) return;
    for (ElementHeader** next = element->next_element; *next != nullptr; ++next) walkElements(g, *next, depth + 1);
}

// A rectangle of 0, 0, 0, 0 stands for the whole gauge.
MouseArea mouseArea(const GaugeInstance& g, const MouseRect* r) {
    MouseArea a;
    a.rect = r;
    if (r == nullptr || (r->x == 0 && r->y == 0 && r->width == 0 && r->height == 0)) {
        a.width = g.nativeWidth > 0 ? g.nativeWidth : g.placement.width.value_or(0);
        a.height = g.nativeHeight > 0 ? g.nativeHeight : g.placement.height.value_or(0);
    } else {
        a.x = r->x;
        a.y = r->y;
        a.width = r->width;
        a.height = r->height;
    }
    return a;
}

bool contains(const MouseArea& a, int x, int y) {
    return x >= a.x && y >= a.y && x - a.x < a.width && y - a.y < a.height;
}

struct MouseCandidate {
    const MouseArea* area;
    int depth;
};

// Every rectangle under the pixel, looking into a parent only where the pixel
// is inside it; listed in tree order.
void collectUnder(const MouseArea& parent, int depth, int x, int y, std::vector<MouseCandidate>& out) {
    for (const MouseArea& child : parent.children) {
        if (!contains(child, x, y)) continue;
        out.push_back({&child, depth});
        collectUnder(child, depth + 1, x, y, out);
    }
}

}  // namespace

void readElementTree(GaugeInstance& g) { walkElements(g, g.header->elements_list, 0); }

// The flat list becomes a tree: a parent opens a level, its end closes it.
// Only the innermost open level grows, so the pointers to the open levels
// stay valid while their children are appended.
void buildMouseTree(GaugeInstance& g) {
    g.mouse = mouseArea(g, nullptr);
    const MouseRect* r = g.header->mouse_rect;
    if (r == nullptr) return;
    std::vector<MouseArea*> open{&g.mouse};
    for (int i = 0;; ++i, ++r) {
        if (i == kMaxMouseRects) throw HostError(gaugeLabel(g) + ": mouse rectangle list has no end marker");
        switch (r->kind) {
            case MOUSE_LIST_END: return;
            case MOUSE_PARENT:
                open.back()->children.push_back(mouseArea(g, r));
                open.push_back(&open.back()->children.back());
                break;
            case MOUSE_CHILD: open.back()->children.push_back(mouseArea(g, r)); break;
            case MOUSE_PARENT_END:
                if (open.size() == 1)
                    throw HostError(gaugeLabel(g) + ": mouse rectangle " + std::to_string(i + 1) + " ends a level it never opened");
                open.pop_back();
                break;
            default:
                throw HostError(gaugeLabel(g) + ": mouse rectangle " + std::to_string(i + 1) + " has unknown kind " +
                                std::to_string(r->kind));
        }
    }
}

MouseHit mouseHitAt(const GaugeInstance& gauge, int x, int y, uint32_t flags) {
    std::vector<MouseCandidate> under;
    collectUnder(gauge.mouse, 0, x, y, under);
    // Innermost first: deeper before shallower, list order within a level.
    std::stable_sort(under.begin(), under.end(), [](const MouseCandidate& a, const MouseCandidate& b) { return a.depth > b.depth; });
    MouseHit hit;
    bool haveCursor = false, haveTooltip = false;
    for (const MouseCandidate& c : under) {
        const MouseRect* r = c.area->rect;
        if (!haveCursor && r->cursor != CURSOR_NONE) {
            hit.cursor = r->cursor;
            haveCursor = true;
        }
        if (!haveTooltip && r->tooltip != nullptr && r->tooltip[0] != '\0') {
            hit.tooltip = r->tooltip;
            haveTooltip = true;
        }
        if (hit.rect == nullptr && r->kind == MOUSE_CHILD && (r->event_mask & flags) != 0 && r->callback != nullptr) hit.rect = r;
    }
    return hit;
}

// --- GaugeInstance ---------------------------------------------------------

ElementState* GaugeInstance::elementAt(int x, int y) {
    for (ElementState& e : elements)
        if (e.position.x == x && e.position.y == y) return &e;
    return nullptr;
}

ElementState* GaugeInstance::elementByOrder(int order) {
    if (order < 1 || order > static_cast<int>(elements.size())) return nullptr;
    return &elements[order - 1];
}

}  // namespace host
