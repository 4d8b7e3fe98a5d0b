#pragma once
// The metafile player's canvas as SVG, written as the records play: shapes as paths, text as <text> placed
// at the player's glyph origins in the face the raster canvas draws it with, clips as clip paths, and each
// brush pattern and bitmap as one resource that every drawing using it refers to. What it writes streams
// to the sink; it holds only the resources' keys.

#include "pictures/render/cairo_canvas.h"
#include "pictures/render/embedded.h"
#include "pictures/render/svg_writer.h"
#include "pictures/wmf/canvas.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane::pictures::render {

class SvgCanvas final : public wmf::Canvas {
  public:
    // Writes the document's head for a page of width x height pixels; text is measured (and its faces
    // named) by the given canvas, which draws nothing here.
    SvgCanvas(SvgWriter& out, int width, int height, CairoCanvas& text);
    SvgCanvas(const SvgCanvas&) = delete;
    SvgCanvas& operator=(const SvgCanvas&) = delete;

    void setClip(const wmf::Region* clip) override;
    void fillPath(const wmf::Path& path, wmf::FillRule rule, const wmf::Brush& brush,
                  const wmf::Background& background, wmf::Rop2 rop) override;
    void strokePath(const wmf::Path& path, const wmf::Pen& pen, const wmf::Background& background,
                    wmf::Rop2 rop) override;
    wmf::FontMetrics metrics(const wmf::Font& font) override { return text_.metrics(font); }
    void advances(const wmf::TextRun& run, std::vector<double>& out) override { text_.advances(run, out); }
    void drawText(const wmf::TextRun& run) override;
    void drawImage(const Image& image, const wmf::RectF& src, const wmf::RectF& dst, wmf::BlitOp op) override;
    int width() const override { return width_; }
    int height() const override { return height_; }
    uint64_t takeWork() override;

    // Pixels that only a raster canvas could draw (raster operations, flood fills), as an image.
    void paintPatch(const Patch& patch);
    // A bitmap or icon over the whole page, its transparency kept.
    void placePicture(const Image& image);
    // Ends the document.
    void finish();

  private:
    bool begin(); // opens the clip's group; false when the clip leaves nothing to draw on
    int hatchPattern(wmf::Brush::Hatch hatch, wmf::Rgb color, const wmf::Background& bk);
    int tilePattern(const Image& tile);
    int imageResource(const Image& image, EmbeddedSize size, bool smooth);

    SvgWriter& out_;
    int width_, height_;
    CairoCanvas& text_;
    std::optional<wmf::Region> clip_;
    bool clipChanged_ = false, groupOpen_ = false, clipEmpty_ = false;
    std::vector<wmf::IRect> lastClip_;
    int nextId_ = 0;
    struct Hatch {
        wmf::Brush::Hatch hatch;
        wmf::Rgb color, paper;
        bool opaque;
        int id;
    };
    std::vector<Hatch> hatches_;
    EmbeddedCache<int> tiles_, images_;
    std::string data_; // a path's data, made before it is written
    uint64_t charged_ = 0, embeddedPixels_ = 0, resources_ = 0;
};

} // namespace orvane::pictures::render
