// The gauge as the host sees it: exported tables, element records, mouse
// areas and what its callbacks do.
#include "tests/quadrax/quadrax_fixture.h"

#include <cstring>

namespace quadrax_test {
namespace {

using ThrottleGauge = QuadraxModule;

// Checks the exported tables before any service call. servicesBeforeHost shows the service slot
// was null until SetUp put the test's table in it. The zero identifier with a null pointer closes
// the import table.
TEST_F(ThrottleGauge, ExportsImportTableLinkageAndHeader) {
    EXPECT_EQ(importTable->services.identifier, 0x0000000F);
    EXPECT_EQ(servicesBeforeHost, nullptr);
    EXPECT_EQ(importTable->terminator.identifier, 0);
    EXPECT_EQ(importTable->terminator.pointer, nullptr);

    EXPECT_EQ(linkage->module_id, 0x13);
    EXPECT_EQ(linkage->module_version, 0x800);
    EXPECT_EQ(linkage->reserved1, nullptr);
    EXPECT_EQ(linkage->reserved2, nullptr);
    ASSERT_NE(linkage->module_init, nullptr);
    ASSERT_NE(linkage->module_deinit, nullptr);
    // Each is called once, only to show that both can be called with no service sent.
    linkage->module_init();
    linkage->module_deinit();
    // The gauge list must end with a null right after the first gauge.
    EXPECT_EQ(linkageGauges(linkage)[1], nullptr) << "one gauge only";

    EXPECT_EQ(gauge->header_version, 0x320);
    EXPECT_EQ(gauge->default_width_mm, 100);
    EXPECT_STREQ(gauge->gauge_name, "QUADRAX");
    const void* routines[] = {reinterpret_cast<void*>(gauge->query_routine),
                              reinterpret_cast<void*>(gauge->install_routine),
                              reinterpret_cast<void*>(gauge->initialize_routine),
                              reinterpret_cast<void*>(gauge->update_routine),
                              reinterpret_cast<void*>(gauge->generate_routine),
                              reinterpret_cast<void*>(gauge->draw_routine),
                              reinterpret_cast<void*>(gauge->kill_routine)};
    // All seven routines are null, so the host can reach the gauge only through gauge_callback and
    // the mouse callbacks.
    for (const void* routine : routines) EXPECT_EQ(routine, nullptr);
    EXPECT_NE(gauge->gauge_callback, nullptr);
    EXPECT_NE(gauge->mouse_rect, nullptr);
}

// One row per element in the chain. Fields that do not apply to an element's kind are zero:
// maskBitmap and the bounds apply to moving images, scale to sliders.
struct ExpectedElement {
    int32_t kind;
    int32_t bitmap, maskBitmap;
    int32_t x, y;
    int32_t verticalToken;
    double scale;  // sliders
    double firstBound, secondBound;  // moving images
};

// Equals -173/16384, so a value of 16384 lifts a handle 173 pixels, from y 193 to y 20. The value
// is a binary fraction, so the test below can compare with exact equality.
constexpr double LEVER_SCALE = -0.01055908203125;
const ExpectedElement EXPECTED_ELEMENTS[] = {
    {ELEMENT_STATIC_IMAGE, 256, 0, 0, 0, 0, 0, 0, 0},
    {ELEMENT_MOVING_IMAGE, 4608, 4609, 11, 60, 783, 0, 0.42, -0.42},
    {ELEMENT_MOVING_IMAGE, 4608, 4609, 234, 60, 783, 0, 0.42, -0.42},
    {ELEMENT_SLIDER, 4864, 0, 50, 193, 128, LEVER_SCALE, 0, 0},
    {ELEMENT_SLIDER, 5120, 0, 92, 193, 163, LEVER_SCALE, 0, 0},
    {ELEMENT_SLIDER, 5120, 0, 130, 193, 198, LEVER_SCALE, 0, 0},
    {ELEMENT_SLIDER, 5376, 0, 169, 193, 233, LEVER_SCALE, 0, 0},
};

// The elements in drawing order, following each one's next-element list,
// which must hold exactly one element (none after the last).
std::vector<ElementHeader*> elementChain(GaugeHeader* gauge) {
    std::vector<ElementHeader*> chain;
    // The cap of 20 stops a cyclic list from looping forever.
    for (ElementHeader* e = gauge->elements_list; e != nullptr && chain.size() < 20;) {
        chain.push_back(e);
        ElementHeader** next = e->next_element;
        // A null list, or a null first entry, ends the chain at this element.
        if (next == nullptr || next[0] == nullptr) break;
        EXPECT_EQ(next[1], nullptr) << "element " << chain.size() << " lists more than one next element";
        e = next[0];
    }
    return chain;
}

TEST_F(ThrottleGauge, ElementsInDrawingOrder) {
    const std::vector<ElementHeader*> chain = elementChain(gauge);
    // ASSERT rather than EXPECT, so that indexing EXPECTED_ELEMENTS below stays in range.
    ASSERT_EQ(chain.size(), std::size(EXPECTED_ELEMENTS));
    for (std::size_t i = 0; i < chain.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "element " << i + 1);
        const ExpectedElement& want = EXPECTED_ELEMENTS[i];
        ElementHeader* e = chain[i];
        EXPECT_EQ(e->kind, want.kind);
        EXPECT_EQ(e->resource_id, want.bitmap);
        EXPECT_EQ(e->position.x, want.x);
        EXPECT_EQ(e->position.y, want.y);
        EXPECT_EQ(e->image_flags, 0x83u);
        EXPECT_EQ(e->failure_records, nullptr);
        if (want.kind == ELEMENT_MOVING_IMAGE) {
            auto* m = reinterpret_cast<MovingImageElement*>(e);
            EXPECT_EQ(m->mask_resource_id, want.maskBitmap);
            EXPECT_EQ(m->x.token, 0);
            EXPECT_EQ(m->x.lower_bound, 0.0);
            EXPECT_EQ(m->x.upper_bound, 0.0);
            EXPECT_EQ(m->y.token, want.verticalToken);
            EXPECT_EQ(m->y.lower_bound, want.firstBound);
            EXPECT_EQ(m->y.upper_bound, want.secondBound);
            EXPECT_NE(m->x.callback, nullptr);
            EXPECT_NE(m->y.callback, nullptr);
        }
        if (want.kind == ELEMENT_SLIDER) {
            auto* s = reinterpret_cast<SliderElement*>(e);
            EXPECT_EQ(s->x.token, 0);
            EXPECT_EQ(s->x.scale, 0.0);
            EXPECT_EQ(s->y.token, want.verticalToken);
            EXPECT_EQ(s->y.scale, want.scale);
            EXPECT_NE(s->x.callback, nullptr);
            EXPECT_NE(s->y.callback, nullptr);
        }
    }
}

TEST_F(ThrottleGauge, LeverScaleLiftsHandleByTheQuadrantTravel) {
    // The handles rest at y 193; a full value reaches y 20, half of it 86.5 higher.
    const auto* lever = reinterpret_cast<SliderElement*>(elementChain(gauge).at(3));
    // 16384 * -173/16384 is exactly -173, and 193 - 173 = 20.
    EXPECT_EQ(193 + 16384 * lever->y.scale, 20.0);
    // Half the value, 8192, gives exactly -86.5.
    EXPECT_EQ(8192 * lever->y.scale, -86.5);
    EXPECT_EQ(0 * lever->y.scale, 0.0);
}

// Each value callback passes on what the host filled into its own element:
// every element gets different values, so a callback that reads another
// element or the other axis is caught.
TEST_F(ThrottleGauge, ValueCallbacksReturnTheirOwnElementsVariables) {
    const std::vector<ElementHeader*> chain = elementChain(gauge);
    struct Axes {
        VariableRecord *x, *y;
        ElementValueCallback xCallback, yCallback;
    };
    // Holds the axes of the six elements that have value callbacks, in chain order.
    std::vector<Axes> axes;
    for (ElementHeader* e : chain) {
        if (e->kind == ELEMENT_MOVING_IMAGE) {
            auto* m = reinterpret_cast<MovingImageElement*>(e);
            axes.push_back({&m->x.variable, &m->y.variable, m->x.callback, m->y.callback});
        } else if (e->kind == ELEMENT_SLIDER) {
            auto* s = reinterpret_cast<SliderElement*>(e);
            axes.push_back({&s->x.variable, &s->y.variable, s->x.callback, s->y.callback});
        }
    }
    ASSERT_EQ(axes.size(), 6u);

    // The first pass leaves x at 0, as a host does. The second gives each x its own negative
    // value, from -1.5 for i 0 to -6.5 for i 5. Each y runs from 1000.25 to 6001.5, so no two
    // variables are equal.
    for (bool hostLike : {true, false}) {
        SCOPED_TRACE(hostLike ? "horizontal axes filled with 0" : "horizontal axes filled with values");
        for (std::size_t i = 0; i < axes.size(); ++i) {
            axes[i].x->value = hostLike ? 0.0 : -1.5 - double(i);
            axes[i].y->value = 1000.25 * double(i + 1);
        }
        for (std::size_t i = 0; i < axes.size(); ++i) {
            // axes[i] belongs to chain[i + 1], because the first element is the static image,
            // which has no axes. ElementsInDrawingOrder checks that order.
            ElementHeader* element = chain[i + 1];
            EXPECT_EQ(axes[i].xCallback(element), axes[i].x->value) << "element " << i + 2;
            EXPECT_EQ(axes[i].yCallback(element), axes[i].y->value) << "element " << i + 2;
        }
    }
}

// One row per mouse rectangle. events is the row of key events a click must send, in order.
struct ExpectedArea {
    int32_t kind;
    int32_t x, y, width, height;
    int32_t cursor;
    uint32_t mask;
    std::vector<KeyEvent> events;
};

// A parent, six children, then the parent-end and list-end markers. The first four children send
// one event each; the last two send four each.
const std::vector<ExpectedArea> EXPECTED_AREAS = {
    {MOUSE_PARENT, 0, 0, 0, 0, CURSOR_NONE, 0, {}},
    {MOUSE_CHILD, 7, 182, 28, 92, CURSOR_UPARROW, 0x20200000, {{65615, 0}}},
    {MOUSE_CHILD, 230, 178, 26, 92, CURSOR_UPARROW, 0x20200000, {{65615, 0}}},
    {MOUSE_CHILD, 6, 69, 28, 97, CURSOR_DOWNARROW, 0x20200000, {{65607, 0}}},
    {MOUSE_CHILD, 229, 66, 28, 101, CURSOR_DOWNARROW, 0x20200000, {{65607, 0}}},
    {MOUSE_CHILD, 65, 133, 139, 89, CURSOR_DOWNARROW, 0x20200000, {{65966, 0}, {65971, 0}, {65976, 0}, {65981, 0}}},
    {MOUSE_CHILD, 63, 8, 134, 75, CURSOR_UPARROW, 0x20200000, {{65964, 0}, {65969, 0}, {65974, 0}, {65979, 0}}},
    {MOUSE_PARENT_END, 0, 0, 0, 0, CURSOR_NONE, 0, {}},
    {MOUSE_LIST_END, 0, 0, 0, 0, CURSOR_NONE, 0, {}},
};

TEST_F(ThrottleGauge, MouseAreasInListOrderSendTheirRowsOfEvents) {
    const MouseRect* rect = gauge->mouse_rect;
    // Walks the gauge's rectangle array in step with the table. The ASSERT on kind stops the walk
    // before it reads past a shorter list.
    for (std::size_t i = 0; i < EXPECTED_AREAS.size(); ++i, ++rect) {
        SCOPED_TRACE(testing::Message() << "mouse rectangle " << i);
        const ExpectedArea& want = EXPECTED_AREAS[i];
        ASSERT_EQ(rect->kind, want.kind);
        EXPECT_EQ(rect->tooltip, nullptr);
        // The two end markers are checked for kind and tooltip only.
        if (want.kind != MOUSE_PARENT && want.kind != MOUSE_CHILD) continue;
        EXPECT_EQ(rect->x, want.x);
        EXPECT_EQ(rect->y, want.y);
        EXPECT_EQ(rect->width, want.width);
        EXPECT_EQ(rect->height, want.height);
        EXPECT_EQ(rect->cursor, want.cursor);
        EXPECT_EQ(rect->event_mask, want.mask);
        if (want.kind == MOUSE_PARENT) {
            EXPECT_EQ(rect->callback, nullptr);
            continue;
        }
        ASSERT_NE(rect->callback, nullptr);
        // Whatever the host reports under the mask sends the whole row.
        for (uint32_t flags : {MOUSE_LEFTSINGLE, MOUSE_BIT21}) {
            // Cleared before each call, so each call's events are compared alone.
            sentEvents.clear();
            EXPECT_EQ(rect->callback(gauge, flags), 0);
            EXPECT_EQ(sentEvents, want.events) << "flags " << std::hex << flags;
        }
    }
}

// A host that has not filled the import table yet gets no call through a
// null table.
TEST_F(ThrottleGauge, ClickWithoutServiceTableSendsNothing) {
    // The click must still return 0 and send nothing. TearDown also checks that no other service
    // was called.
    importTable->services.pointer = nullptr;
    // Index 6 is the last child, whose row holds four events, so any send through the null table
    // would show.
    const MouseRect& leverUpper = gauge->mouse_rect[6];
    EXPECT_EQ(leverUpper.callback(gauge, MOUSE_LEFTSINGLE), 0);
    EXPECT_TRUE(sentEvents.empty());
}

// Reads a little-endian 32-bit value. The top byte is widened to uint32_t before the 24-bit shift,
// so a byte of 128 or more does not shift into an int's sign bit.
uint32_t read32(const unsigned char* b) { return b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24; }

// Reads the standard BMP headers: file size at offset 2, width at 18, height at 22 and bits per
// pixel at 28. 54 bytes is the 14-byte file header plus the 40-byte info header.
TEST_F(ThrottleGauge, BitmapResourcesHaveTheirSizes) {
    struct Expected {
        int32_t id, width, height;
    };
    const Expected expected[] = {{256, 262, 281}, {4608, 18, 1600}, {4609, 18, 216},
                                 {4864, 41, 32},  {5120, 37, 32},   {5376, 41, 32}};
    ASSERT_NE(resources, nullptr);
    // The table must hold exactly these six bitmaps, in this order.
    ASSERT_EQ(resources->count, int32_t(std::size(expected)));
    for (int i = 0; i < resources->count; ++i) {
        const PanelBitmapResource& r = resources->bitmaps[i];
        SCOPED_TRACE(testing::Message() << "resource " << r.id);
        EXPECT_EQ(r.id, expected[i].id);
        ASSERT_GE(r.size, 54u);
        EXPECT_EQ(std::memcmp(r.bmp, "BM", 2), 0);
        EXPECT_EQ(read32(r.bmp + 2), r.size);
        EXPECT_EQ(int32_t(read32(r.bmp + 18)), expected[i].width);
        EXPECT_EQ(int32_t(read32(r.bmp + 22)), expected[i].height);
        EXPECT_EQ(r.bmp[28], 24);
    }
}

// The host shows the scale strip where the window bitmap is not black, so
// the window must be open in its middle.
TEST_F(ThrottleGauge, ScaleWindowLetsTheStripThrough) {
    ASSERT_NE(resources, nullptr);
    for (int i = 0; i < resources->count; ++i) {
        const PanelBitmapResource& r = resources->bitmaps[i];
        if (r.id != 4609) continue;
        // The pixel data starts at the offset stored at byte 10.
        const uint32_t offset = read32(r.bmp + 10), width = read32(r.bmp + 18), height = read32(r.bmp + 22);
        // BMP rows are padded to a multiple of 4 bytes. For a width of 18: 54 bytes rounds up to
        // 56.
        const uint32_t row = (width * 3 + 3) & ~3u;
        std::size_t open = 0;
        // Skips a border of 8 rows top and bottom and 2 columns each side. For 18 by 216, that
        // checks 200 rows of 14 pixels, so 2800 pixels must be open.
        for (uint32_t y = 8; y < height - 8; ++y)
            for (uint32_t x = 2; x < width - 2; ++x) {
                const unsigned char* p = r.bmp + offset + y * row + x * 3;
                // A pixel counts as open when any of its three channel bytes is nonzero.
                open += (p[0] | p[1] | p[2]) != 0;
            }
        EXPECT_EQ(open, std::size_t(height - 16) * (width - 4));
        // Only the first resource with id 4609 is checked; reaching the end without one fails.
        return;
    }
    FAIL() << "no resource 4609";
}

}  // namespace
}  // namespace quadrax_test
