#include "pictures/render/vector.h"

#include "pictures/render/raster.h"
#include "pictures/wmf/metafile.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <memory>
#include <optional>
#include <string>

namespace orvane::pictures::render {

using namespace orvane::pictures::wmf;

namespace {

// Plays nothing but notes whether any record needs the page's pixels: a raster operation other than a plain
// copy, or a flood fill (the only drawing that reads pixels).
class ProbeCanvas final : public Canvas {
  public:
    ProbeCanvas(int width, int height) : width_(width), height_(height) {}
    void setClip(const Region*) override {}
    void fillPath(const Path&, FillRule, const Brush&, const Background&, Rop2 rop) override { note(rop); }
    void strokePath(const Path&, const Pen&, const Background&, Rop2 rop) override { note(rop); }
    FontMetrics metrics(const Font& font) override { return {font.height * 0.8, font.height * 0.2}; }
    void advances(const TextRun& run, std::vector<double>& out) override {
        out.assign(run.text.size(), run.font.height / 2);
    }
    void drawText(const TextRun&) override {}
    void drawImage(const Image&, const RectF&, const RectF&, BlitOp op) override { note(op); }
    bool pixel(int, int, Rgb&) override {
        needsPixels = true;
        return false;
    }
    int width() const override { return width_; }
    int height() const override { return height_; }

    bool needsPixels = false;

  private:
    void note(Rop2 rop) {
        if (rop != Rop2::CopyPen && rop != Rop2::Nop) needsPixels = true;
    }
    int width_, height_;
};

// Draws on the vector surface; where a metafile needs pixels, a raster canvas of the page's size draws every
// record too, and the pixels a raster operation or a flood fill changed go into the page as an image.
class VectorCanvas final : public Canvas {
  public:
    VectorCanvas(cairo_t* cr, int width, int height, RasterCanvas* shadow)
        : vector_(cr, width, height, nullptr), shadow_(shadow) {}

    void setClip(const Region* clip) override {
        vector_.setClip(clip);
        if (shadow_) shadow_->setClip(clip);
    }
    void fillPath(const Path& path, FillRule rule, const Brush& brush, const Background& bk,
                  Rop2 rop) override {
        // The fill that follows pixel reads is a flood fill's spans.
        const bool flood = readPixels_;
        readPixels_ = false;
        if (shadow_ && (rop != Rop2::CopyPen || flood)) {
            asPixels([&] { shadow_->fillPath(path, rule, brush, bk, rop); });
            return;
        }
        vector_.fillPath(path, rule, brush, bk, rop);
        if (shadow_) shadow_->fillPath(path, rule, brush, bk, rop);
    }
    void strokePath(const Path& path, const Pen& pen, const Background& bk, Rop2 rop) override {
        readPixels_ = false;
        if (shadow_ && rop != Rop2::CopyPen) {
            asPixels([&] { shadow_->strokePath(path, pen, bk, rop); });
            return;
        }
        vector_.strokePath(path, pen, bk, rop);
        if (shadow_) shadow_->strokePath(path, pen, bk, rop);
    }
    FontMetrics metrics(const Font& font) override { return vector_.metrics(font); }
    void advances(const TextRun& run, std::vector<double>& out) override { vector_.advances(run, out); }
    void drawText(const TextRun& run) override {
        readPixels_ = false;
        vector_.drawText(run);
        if (shadow_) shadow_->drawText(run);
    }
    void drawImage(const Image& image, const RectF& src, const RectF& dst, BlitOp op) override {
        readPixels_ = false;
        if (shadow_ && op != Rop2::CopyPen) {
            asPixels([&] { shadow_->drawImage(image, src, dst, op); });
            return;
        }
        vector_.drawImage(image, src, dst, op);
        if (shadow_) shadow_->drawImage(image, src, dst, op);
    }
    bool pixel(int x, int y, Rgb& out) override {
        readPixels_ = true;
        return shadow_ && shadow_->pixel(x, y, out);
    }
    int width() const override { return vector_.width(); }
    int height() const override { return vector_.height(); }

  private:
    template <class F> void asPixels(F&& draw) {
        Patch patch;
        shadow_->capture(&patch);
        draw();
        shadow_->capture(nullptr);
        vector_.paintPatch(patch);
    }

    CairoCanvas vector_;
    RasterCanvas* shadow_;
    bool readPixels_ = false;
};

struct Sink {
    const ByteSink* sink;
    bool failed = false;
};

cairo_status_t writeTo(void* closure, const unsigned char* data, unsigned int length) {
    auto* s = static_cast<Sink*>(closure);
    if (s->failed || !(*s->sink)(std::span<const uint8_t>(data, length))) {
        s->failed = true;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

// A bitmap or icon laid over the whole page.
void drawPicture(cairo_t* cr, const Image& image, int width, int height) {
    if (!image.pixels || image.width <= 0 || image.height <= 0) return;
    // An opaque picture is embedded from its own pixels; one with alpha through a premultiplied copy.
    cairo_surface_t* s = image.hasAlpha
                             ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height)
                             : opaqueSurface(image);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return;
    }
    if (image.hasAlpha) {
        cairo_surface_flush(s);
        auto* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < image.height; ++y) {
            const uint32_t* from = image.pixels.get() + size_t(y) * size_t(image.width);
            auto* to = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
            for (int x = 0; x < image.width; ++x)
                to[x] = premultiplied(from[x]);
        }
        cairo_surface_mark_dirty(s);
    }
    cairo_save(cr);
    cairo_scale(cr, double(width) / image.width, double(height) / image.height);
    cairo_set_source_surface(cr, s, 0, 0);
    const bool enlarging = width >= image.width && height >= image.height;
    cairo_pattern_set_filter(cairo_get_source(cr), enlarging ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

} // namespace

Status writeVector(const Picture& picture, VectorFormat format, int width, int height, const ByteSink& sink,
                   wmf::PlayReport* report) {
    const int naturalWidth = picture.metafile ? picture.metafile->width() : picture.width;
    const int naturalHeight = picture.metafile ? picture.metafile->height() : picture.height;
    const Result<CanvasSize> size = canvasSize(naturalWidth, naturalHeight, width, height);
    if (!size) return size.error();
    width = size.value().width, height = size.value().height;

    Sink out{&sink};
    cairo_surface_t* surface = nullptr;
    if (format == VectorFormat::Svg) {
        surface = cairo_svg_surface_create_for_stream(writeTo, &out, width, height);
        cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    } else {
        surface = cairo_pdf_surface_create_for_stream(writeTo, &out, width * 0.75, height * 0.75);
    }
    cairo_t* cr = cairo_create(surface);
    if (format == VectorFormat::Pdf) cairo_scale(cr, 0.75, 0.75); // a pixel is 0.75 pt at 96 per inch

    std::optional<Error> failure;
    if (picture.metafile) {
        const RectF target{0, 0, double(width), double(height)};
        ProbeCanvas probe(width, height);
        playMetafile(*picture.metafile, probe, target);
        std::shared_ptr<uint32_t[]> pixels;
        std::optional<RasterCanvas> shadow;
        if (probe.needsPixels) {
            Result<std::shared_ptr<uint32_t[]>> cleared = clearPixels(size.value());
            if (cleared) {
                pixels = std::move(cleared).value();
                shadow.emplace(pixels.get(), width, height, width * 4);
            } else {
                failure = cleared.error();
            }
        }
        if (!failure) {
            VectorCanvas canvas(cr, width, height, shadow ? &*shadow : nullptr);
            const PlayReport played = playMetafile(*picture.metafile, canvas, target);
            if (report) *report = played;
        }
    } else {
        drawPicture(cr, picture.full(), width, height);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (failure) return *failure;
    if (out.failed) return Error{ErrorKind::CannotWrite, "the output could not be written"};
    if (status != CAIRO_STATUS_SUCCESS)
        return Error{ErrorKind::CannotWrite,
                     std::string("the output could not be made: ") + cairo_status_to_string(status)};
    return {};
}

} // namespace orvane::pictures::render
