#include "host/render.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include <cairo.h>

#include "host/render_segments.h"

namespace host {

namespace {

// A bitmap that is missing (or unusable) is drawn as an outline of this
// colour, so a picture shows where art is absent instead of hiding it.
constexpr double PLACEHOLDER_RGB[3] = {1.0, 0.0, 1.0};  // magenta
constexpr int PLACEHOLDER_SIZE = 16;  // when the element's size is not known
constexpr double WINDOW_GREY = 0x30 / 255.0;  // window background, dark grey
// Pictures beyond this many pixels a side are refused: such a size comes from
// a mistyped panel file, and the memory it asks for could bring the host down.
constexpr int MAX_PICTURE_SIDE = kMaxPictureSide;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

bool isBlack(uint32_t pixel) { return (pixel & 0x00FFFFFFu) == 0; }

bool usable(const Bitmap* bitmap) {
    return bitmap && bitmap->width > 0 && bitmap->height > 0 && bitmap->width <= MAX_PICTURE_SIDE &&
           bitmap->height <= MAX_PICTURE_SIDE &&
           bitmap->pixels.size() == static_cast<std::size_t>(bitmap->width) * bitmap->height;
}

// A surface whose pixels the caller fills row by row.
SurfacePtr newSurface(cairo_format_t format, int width, int height) {
    SurfacePtr surface(cairo_image_surface_create(format, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_flush(surface.get());
    return surface;
}

// The bitmap as it is, reading the module's decoded pixels in place (they
// live as long as the module, which outlives one picture).
SurfacePtr plainSurface(const Bitmap& bitmap) {
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(bitmap.pixels.data()));
    SurfacePtr surface(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height,
                                                           bitmap.width * 4));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return surface;
}

// A copy with pure black made transparent, for images drawn with the
// transparency flag.
SurfacePtr keyedSurface(const Bitmap& bitmap) {
    SurfacePtr surface = newSurface(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    if (!surface) return nullptr;
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < bitmap.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const uint32_t* src = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.width;
        for (int x = 0; x < bitmap.width; ++x) row[x] = isBlack(src[x]) ? 0u : src[x];
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// An alpha mask from a moving image's mask bitmap: the strip shows wherever
// the mask is not pure black.
SurfacePtr windowMask(const Bitmap& bitmap) {
    SurfacePtr surface = newSurface(CAIRO_FORMAT_A8, bitmap.width, bitmap.height);
    if (!surface) return nullptr;
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < bitmap.height; ++y) {
        unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        const uint32_t* src = bitmap.pixels.data() + static_cast<std::size_t>(y) * bitmap.width;
        for (int x = 0; x < bitmap.width; ++x) row[x] = isBlack(src[x]) ? 0 : 0xFF;
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

enum class Variant { Plain, Keyed, Mask };

}  // namespace

// Surfaces made from the modules' bitmaps, each bitmap converted once per
// module and resource number. Plain surfaces read the module's decoded pixels
// in place, so they must not outlive the modules: a picture keeps its own for
// as long as it is drawn, the live window for as long as its host lives.
struct BitmapSurfaces::Cache {
    cairo_surface_t* get(Module* module, int64_t id, Variant variant) {
        if (!module || id < INT32_MIN || id > INT32_MAX) return nullptr;
        auto key = std::make_tuple(module, static_cast<int>(id), variant);
        auto found = surfaces.find(key);
        if (found != surfaces.end()) return found->second.get();
        SurfacePtr made;
        const Bitmap* bitmap = module->bitmap(static_cast<int>(id));
        if (usable(bitmap)) {
            switch (variant) {
                case Variant::Plain: made = plainSurface(*bitmap); break;
                case Variant::Keyed: made = keyedSurface(*bitmap); break;
                case Variant::Mask: made = windowMask(*bitmap); break;
            }
        }
        return surfaces.emplace(key, std::move(made)).first->second.get();
    }

    cairo_surface_t* image(Module* module, int64_t id, uint32_t imageFlags) {
        return get(module, id, (imageFlags & IMAGE_USE_TRANSPARENCY) ? Variant::Keyed : Variant::Plain);
    }

    std::map<std::tuple<Module*, int, Variant>, SurfacePtr> surfaces;
    std::string utf8;  // a text's characters as Cairo takes them; kept so drawing text reuses its room
};

BitmapSurfaces::BitmapSurfaces() : cache_(std::make_unique<Cache>()) {}
BitmapSurfaces::~BitmapSurfaces() = default;
void BitmapSurfaces::clear() { cache_ = std::make_unique<Cache>(); }

namespace {

using SurfaceCache = BitmapSurfaces::Cache;

int surfaceWidth(cairo_surface_t* s) { return cairo_image_surface_get_width(s); }
int surfaceHeight(cairo_surface_t* s) { return cairo_image_surface_get_height(s); }

void drawPlaceholder(cairo_t* cr, double x, double y, double width, double height) {
    cairo_save(cr);
    cairo_set_source_rgb(cr, PLACEHOLDER_RGB[0], PLACEHOLDER_RGB[1], PLACEHOLDER_RGB[2]);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, x + 0.5, y + 0.5, std::max(width - 1, 0.0), std::max(height - 1, 0.0));
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawSurface(cairo_t* cr, cairo_surface_t* surface, double x, double y) {
    cairo_set_source_surface(cr, surface, x, y);
    cairo_paint(cr);
}

// Images land on whole pixels, as on the simulator's panels, so art stays
// sharp however the value between two pixels falls. Values that are not
// finite or far off the picture move nothing visible either way.
double wholePixels(double offset) {
    if (!std::isfinite(offset)) return 0.0;
    return std::round(std::clamp(offset, -1e6, 1e6));
}

void setColourRef(cairo_t* cr, uint32_t colour) {
    cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0);
}

// Gauge text is in the Windows Western code page; Cairo takes UTF-8. Bytes
// 0x80-0x9F are that code page's own characters (0x95 is the bullet the CDU
// uses for its dots), the rest match Latin-1.
void codePageToUtf8(std::string_view text, std::string& out) {
    static constexpr char16_t HIGH[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    out.clear();
    for (unsigned char c : text) {
        char32_t cp = c;
        if (c >= 0x80 && c < 0xA0) cp = HIGH[c - 0x80];
        if (cp == 0) break;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
}

// The display font the CDU names exists nowhere we can load it from, so its
// texts are drawn as seven-segment digits (render_segments.h). "Arial Black"
// becomes DejaVu Sans Bold, any other face DejaVu Sans.
// Face names are matched without regard to case, as Windows matches them.
bool sameFace(const char* name, std::string_view face) {
    if (!name || std::strlen(name) != face.size()) return false;
    for (std::size_t i = 0; i < face.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(face[i])))
            return false;
    return true;
}

bool isDisplayFont(const char* name) { return sameFace(name, "Orva Gauge Font"); }

void selectFallbackFont(cairo_t* cr, const TextElement& text) {
    const bool bold = sameFace(text.font_name, "Arial Black") || text.font_weight >= 600;
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

// Text in an ordinary face, as large as the box's height allows (smaller
// when the line would be wider than the box), placed by the format flags.
void drawFontText(cairo_t* cr, const std::string& utf8, const TextBox& box, uint32_t flags) {
    cairo_set_font_size(cr, box.height);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    double size = box.height * box.height / std::max(font.ascent + font.descent, 1e-6);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ink;
    cairo_text_extents(cr, utf8.c_str(), &ink);
    if (ink.x_advance > box.width && ink.x_advance > 0) {
        size *= box.width / ink.x_advance;
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, utf8.c_str(), &ink);
    }
    cairo_font_extents(cr, &font);
    double x = box.x;
    if (flags & TEXT_CENTER)
        x += (box.width - ink.x_advance) / 2;
    else if (flags & TEXT_RIGHT)
        x += box.width - ink.x_advance;
    double y = box.y + font.ascent;
    if (flags & TEXT_VCENTER) y = box.y + (box.height - (font.ascent + font.descent)) / 2 + font.ascent;
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, utf8.c_str());
}

// The background colour of a text element is its transparent colour, so
// only the characters are painted; nothing shows outside the element's box.
void drawText(cairo_t* cr, const ElementState& state, SurfaceCache& cache) {
    const auto& text = *reinterpret_cast<const TextElement*>(state.element);
    if (state.text.empty() || text.size.width <= 0 || text.size.height <= 0) return;
    const TextBox box{static_cast<double>(state.position.x), static_cast<double>(state.position.y),
                      static_cast<double>(text.size.width), static_cast<double>(text.size.height)};
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
    setColourRef(cr, state.textColour);
    if (isDisplayFont(text.font_name)) {
        drawSegmentText(cr, state.text, box, text.format_flags);
    } else {
        selectFallbackFont(cr, text);
        codePageToUtf8(state.text, cache.utf8);
        drawFontText(cr, cache.utf8, box, text.format_flags);
    }
    cairo_restore(cr);
}

void drawImage(cairo_t* cr, cairo_surface_t* image, double x, double y, int placeholderW, int placeholderH) {
    if (image)
        drawSurface(cr, image, x, y);
    else
        drawPlaceholder(cr, x, y, placeholderW, placeholderH);
}

// Icons: frame n is bitmap resource_id + n; a negative frame draws nothing.
// A missing frame takes the size of the first frame when that one exists.
void drawIcon(cairo_t* cr, const ElementState& state, Module* module, SurfaceCache& cache) {
    if (state.frame < 0) return;
    const ElementHeader& el = *state.element;
    cairo_surface_t* image = cache.image(module, int64_t{el.resource_id} + state.frame, el.image_flags);
    int w = PLACEHOLDER_SIZE, h = PLACEHOLDER_SIZE;
    if (!image) {
        if (cairo_surface_t* first = cache.image(module, el.resource_id, el.image_flags)) {
            w = surfaceWidth(first);
            h = surfaceHeight(first);
        }
    }
    drawImage(cr, image, state.position.x, state.position.y, w, h);
}

// Moving images: the strip slides behind a window the size of the mask
// bitmap at the element's position; the host's offset is how far the strip
// has moved, so the strip's origin sits that far up and left of the window.
void drawMovingImage(cairo_t* cr, const ElementState& state, Module* module, SurfaceCache& cache) {
    const auto& moving = *reinterpret_cast<const MovingImageElement*>(state.element);
    const double x = state.position.x, y = state.position.y;
    cairo_surface_t* mask = cache.get(module, moving.mask_resource_id, Variant::Mask);
    cairo_surface_t* strip = cache.image(module, moving.header.resource_id, moving.header.image_flags);
    if (!mask || !strip) {
        drawPlaceholder(cr, x, y, mask ? surfaceWidth(mask) : PLACEHOLDER_SIZE,
                        mask ? surfaceHeight(mask) : PLACEHOLDER_SIZE);
        return;
    }
    cairo_save(cr);
    cairo_rectangle(cr, x, y, surfaceWidth(mask), surfaceHeight(mask));
    cairo_clip(cr);
    cairo_set_source_surface(cr, strip, x - wholePixels(state.offsetX), y - wholePixels(state.offsetY));
    cairo_mask_surface(cr, mask, x, y);
    cairo_restore(cr);
}

void drawElement(cairo_t* cr, const ElementState& state, Module* module, SurfaceCache& cache) {
    if (!state.element) return;
    const ElementHeader& el = *state.element;
    const double x = state.position.x, y = state.position.y;
    switch (state.kind) {
        case ELEMENT_STATIC_IMAGE:
            drawImage(cr, cache.image(module, el.resource_id, el.image_flags), x, y, PLACEHOLDER_SIZE,
                      PLACEHOLDER_SIZE);
            break;
        case ELEMENT_ICON: drawIcon(cr, state, module, cache); break;
        case ELEMENT_SLIDER:
            drawImage(cr, cache.image(module, el.resource_id, el.image_flags), x + wholePixels(state.offsetX),
                      y + wholePixels(state.offsetY), PLACEHOLDER_SIZE, PLACEHOLDER_SIZE);
            break;
        case ELEMENT_MOVING_IMAGE: drawMovingImage(cr, state, module, cache); break;
        case ELEMENT_TEXT: drawText(cr, state, cache); break;
        default: break;  // a kind the host does not know draws nothing
    }
}

void drawGauge(cairo_t* cr, GaugeInstance& gauge, SurfaceCache& cache) {
    for (const ElementState& state : gauge.elements) drawElement(cr, state, gauge.module, cache);
}

struct Size {
    double width = 0, height = 0;
};

// A gauge without a root bitmap still gets a picture, of the placeholder's
// size, so its placeholder shows.
Size nativeSize(const GaugeInstance& gauge) {
    if (gauge.nativeWidth > 0 && gauge.nativeHeight > 0)
        return {static_cast<double>(gauge.nativeWidth), static_cast<double>(gauge.nativeHeight)};
    return {PLACEHOLDER_SIZE, PLACEHOLDER_SIZE};
}

// The placement's size; a side it leaves out keeps the gauge's aspect ratio.
Size placedSize(const GaugeInstance& gauge) {
    const Size native = nativeSize(gauge);
    const GaugePlacement& p = gauge.placement;
    const bool hasW = p.width && *p.width > 0, hasH = p.height && *p.height > 0;
    if (hasW && hasH) return {static_cast<double>(*p.width), static_cast<double>(*p.height)};
    if (hasW) return {static_cast<double>(*p.width), *p.width * native.height / native.width};
    if (hasH) return {*p.height * native.width / native.height, static_cast<double>(*p.height)};
    return native;
}

struct Picture {
    SurfacePtr surface;
    ContextPtr cr;
};

Picture newPicture(int width, int height, const std::filesystem::path& file) {
    if (width < 1 || height < 1 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE)
        throw HostError(file.string() + ": cannot draw a picture of " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels (1 to " + std::to_string(MAX_PICTURE_SIDE) +
                        " a side)");
    Picture picture;
    picture.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    picture.cr.reset(cairo_create(picture.surface.get()));
    if (cairo_status(picture.cr.get()) != CAIRO_STATUS_SUCCESS)
        throw HostError(file.string() + ": cannot draw the picture: " + cairo_status_to_string(cairo_status(picture.cr.get())));
    return picture;
}

void writePicture(Picture& picture, const std::filesystem::path& file) {
    cairo_surface_flush(picture.surface.get());
    const cairo_status_t status = cairo_surface_write_to_png(picture.surface.get(), file.c_str());
    if (status != CAIRO_STATUS_SUCCESS)
        throw HostError(file.string() + ": cannot write the picture: " + cairo_status_to_string(status));
}

int pictureSide(double extent) { return static_cast<int>(std::ceil(std::clamp(extent, 0.0, MAX_PICTURE_SIDE + 1.0))); }

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig, which Cairo asks for its fonts, keeps allocations for the life
// of the process and loses track of a few of them. Sanitizer builds of every
// program that draws text would otherwise fail on its exit; leaks of our own
// are still reported. The window system's libraries behind the live window
// (SDL, Xlib and the buses they talk to) do the same.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libSDL2-2.0.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\n";
}
#endif

bool rendererPresent() { return true; }

void renderGaugePng(Host&, GaugeInstance& gauge, const std::filesystem::path& file) {
    const Size size = nativeSize(gauge);
    Picture picture = newPicture(static_cast<int>(size.width), static_cast<int>(size.height), file);
    BitmapSurfaces surfaces;
    drawGauge(picture.cr.get(), gauge, surfaces.cache());
    writePicture(picture, file);
}

GaugeBox gaugeBox(const GaugeInstance& gauge) {
    const Size native = nativeSize(gauge), placed = placedSize(gauge);
    return {static_cast<double>(gauge.placement.x), static_cast<double>(gauge.placement.y), placed.width, placed.height,
            native.width, native.height};
}

PictureSize windowPictureSize(const Window& window) {
    double right = 0, bottom = 0;
    for (const auto& gauge : window.gauges) {
        const Size size = placedSize(*gauge);
        right = std::max(right, gauge->placement.x + size.width);
        bottom = std::max(bottom, gauge->placement.y + size.height);
    }
    return {window.config.widthMm > 0 ? window.config.widthMm : std::max(pictureSide(right), 1),
            window.config.heightMm > 0 ? window.config.heightMm : std::max(pictureSide(bottom), 1)};
}

void drawWindow(cairo_t* cr, Window& window, BitmapSurfaces& surfaces) {
    cairo_save(cr);
    cairo_set_source_rgb(cr, WINDOW_GREY, WINDOW_GREY, WINDOW_GREY);
    cairo_paint(cr);
    for (const auto& gauge : window.gauges) {
        const GaugeBox box = gaugeBox(*gauge);
        cairo_save(cr);
        cairo_translate(cr, box.x, box.y);
        cairo_scale(cr, box.width / box.nativeWidth, box.height / box.nativeHeight);
        cairo_rectangle(cr, 0, 0, box.nativeWidth, box.nativeHeight);
        cairo_clip(cr);
        drawGauge(cr, *gauge, surfaces.cache());
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

void renderWindowPng(Host&, Window& window, const std::filesystem::path& file) {
    const PictureSize size = windowPictureSize(window);
    Picture picture = newPicture(size.width, size.height, file);
    BitmapSurfaces surfaces;
    drawWindow(picture.cr.get(), window, surfaces);
    writePicture(picture, file);
}

}  // namespace host
