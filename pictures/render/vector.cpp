#include "pictures/render/vector.h"

#include "pictures/render/embedded.h"
#include "pictures/render/pdf_canvas.h"
#include "pictures/render/raster_canvas.h"
#include "pictures/render/svg_canvas.h"
#include "pictures/wmf/metafile.h"

#include <cairo-pdf.h>
#include <malloc.h>

#include <memory>
#include <optional>
#include <string>

namespace orvane::pictures::render {

using namespace orvane::pictures::wmf;

namespace {

// Strips of a picture embedded in a PDF hold about this many pixels each.
constexpr size_t kStripPixels = size_t(1) << 20;

// Rows [top, top + count) of the image as a surface: an opaque one over its own pixels, one with alpha as a
// premultiplied copy.
cairo_surface_t* stripSurface(const Image& image, int top, int count) {
    if (!image.hasAlpha) return opaqueSurface(image, top, count, image.width);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, count);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return s;
    cairo_surface_flush(s);
    auto* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < count; ++y) {
        const uint32_t* from = image.pixels.get() + size_t(top + y) * size_t(image.width);
        auto* to = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < image.width; ++x)
            to[x] = premultiplied(from[x]);
    }
    cairo_surface_mark_dirty(s);
    return s;
}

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

// Draws on the vector output (the SVG writer, or the canvas on Cairo's PDF surface); where a metafile needs
// pixels, a raster canvas of the page's size draws every record too, and the pixels a raster operation or a
// flood fill changed go into the page as an image.
template <class Out> class VectorCanvas final : public Canvas {
  public:
    VectorCanvas(Out& out, RasterCanvas* shadow) : vector_(out), shadow_(shadow) {}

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
    uint64_t takeWork() override { return vector_.takeWork(); }

  private:
    template <class F> void asPixels(F&& draw) {
        Patch patch;
        shadow_->capture(&patch);
        draw();
        shadow_->capture(nullptr);
        vector_.paintPatch(patch);
    }

    Out& vector_;
    RasterCanvas* shadow_;
    bool readPixels_ = false;
};

// Plays the metafile onto the output, with a raster canvas beside it where the metafile needs pixels.
template <class Out>
std::optional<Error> playOnto(const Metafile& metafile, Out& out, CanvasSize size, PlayReport* report) {
    const RectF target{0, 0, double(size.width), double(size.height)};
    ProbeCanvas probe(size.width, size.height);
    playMetafile(metafile, probe, target);
    // The probe decoded every bitmap and let them go. Given back here: otherwise a PDF of one large pattern
    // brush peaked at twice the PNG run's memory, the heap not reusing the freed tile for the drawing's own.
    malloc_trim(0);
    std::shared_ptr<uint32_t[]> pixels;
    std::optional<RasterCanvas> shadow;
    if (probe.needsPixels) {
        Result<std::shared_ptr<uint32_t[]>> cleared = clearPixels(size);
        if (!cleared) return cleared.error();
        pixels = std::move(cleared).value();
        shadow.emplace(pixels.get(), size.width, size.height, size.width * 4);
    }
    VectorCanvas<Out> canvas(out, shadow ? &*shadow : nullptr);
    const PlayReport played = playMetafile(metafile, canvas, target);
    if (report) *report = played;
    return std::nullopt;
}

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

// A bitmap or icon laid over the whole PDF page, at the page's density, in strips: the PDF surface holds
// each image until the page is done and then compresses it whole, so a picture as one image would cost a
// second (and third) copy of itself. The strips' surfaces are kept until the page is written.
void drawPicture(cairo_t* cr, const Image& picture, int width, int height,
                 std::vector<cairo_surface_t*>& strips) {
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0) return;
    const Image image =
        embedded(picture, embeddedSize(picture, {0, 0, double(picture.width), double(picture.height)},
                                       {0, 0, double(width), double(height)}));
    if (!image.pixels) return;
    const int rows = std::max(1, int(kStripPixels / size_t(image.width)));
    const bool enlarging = width >= image.width && height >= image.height;
    cairo_save(cr);
    cairo_scale(cr, double(width) / image.width, double(height) / image.height);
    for (int top = 0; top < image.height; top += rows) {
        const int count = std::min(rows, image.height - top);
        cairo_surface_t* s = stripSurface(image, top, count);
        strips.push_back(s);
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) continue;
        cairo_set_source_surface(cr, s, 0, top);
        cairo_pattern_set_filter(cairo_get_source(cr), enlarging ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_rectangle(cr, 0, top, image.width, count);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

} // namespace

namespace {

Status writeSvg(const Picture& picture, CanvasSize size, const ByteSink& sink, PlayReport* report) {
    SvgWriter out(sink);
    // Text is measured, and its faces named, as the raster canvas draws it.
    uint32_t pixel = 0;
    RasterCanvas text(&pixel, 1, 1, 4);
    SvgCanvas svg(out, size.width, size.height, text);
    std::optional<Error> failure;
    if (picture.metafile)
        failure = playOnto(*picture.metafile, svg, size, report);
    else
        svg.placePicture(picture.full());
    svg.finish();
    if (failure) return *failure;
    if (out.failed()) return Error{ErrorKind::CannotWrite, "the output could not be written"};
    return {};
}

Status writePdf(const Picture& picture, CanvasSize size, const ByteSink& sink, PlayReport* report) {
    Sink out{&sink};
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(writeTo, &out, size.width * 0.75, size.height * 0.75);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 0.75, 0.75); // a pixel is 0.75 pt at 96 per inch
    std::optional<Error> failure;
    std::vector<cairo_surface_t*> strips;
    {
        // The canvas holds the images and patterns it made until the page is written, after the play.
        PdfCanvas pdf(cr, size.width, size.height);
        if (picture.metafile)
            failure = playOnto(*picture.metafile, pdf, size, report);
        else
            drawPicture(cr, picture.full(), size.width, size.height, strips);
        cairo_destroy(cr);
        cairo_surface_finish(surface);
    }
    for (cairo_surface_t* s : strips)
        cairo_surface_destroy(s);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (failure) return *failure;
    if (out.failed) return Error{ErrorKind::CannotWrite, "the output could not be written"};
    if (status != CAIRO_STATUS_SUCCESS)
        return Error{ErrorKind::CannotWrite,
                     std::string("the output could not be made: ") + cairo_status_to_string(status)};
    return {};
}

} // namespace

Status writeVector(const Picture& picture, VectorFormat format, int width, int height, const ByteSink& sink,
                   wmf::PlayReport* report) {
    const int naturalWidth = picture.metafile ? picture.metafile->width() : picture.width;
    const int naturalHeight = picture.metafile ? picture.metafile->height() : picture.height;
    const Result<CanvasSize> size = canvasSize(naturalWidth, naturalHeight, width, height);
    if (!size) return size.error();
    return format == VectorFormat::Svg ? writeSvg(picture, size.value(), sink, report)
                                       : writePdf(picture, size.value(), sink, report);
}

} // namespace orvane::pictures::render
