/*
 * Shows a test the text runs the player produced while the inner canvas still lays them out and
 * paints them, so a run can be changed, drawn again and compared pixel by pixel.
 */
#pragma once
// A canvas that hands every call on to another (the raster canvas), keeping the text runs it is given.

#include "pictures/wmf/canvas.h"

#include <vector>

namespace orvane::pictures::wmf::test {

class KeepingRuns final : public Canvas {
  public:
    explicit KeepingRuns(Canvas& inner) : inner_(inner) {}
    void setClip(const Region* clip) override { inner_.setClip(clip); }
    void fillPath(const Path& p, FillRule r, const Brush& b, const Background& bk, Rop2 op) override {
        inner_.fillPath(p, r, b, bk, op);
    }
    void strokePath(const Path& p, const Pen& pen, const Background& bk, Rop2 op) override {
        inner_.strokePath(p, pen, bk, op);
    }
    FontMetrics metrics(const Font& f) override { return inner_.metrics(f); }
    void advances(const TextRun& run, std::vector<double>& out) override { inner_.advances(run, out); }
    void drawText(const TextRun& run) override {
        // Copied before it is passed on, so runs holds them in drawing order and a test can edit
        // its copy without touching what was painted.
        runs.push_back(run);
        inner_.drawText(run);
    }
    void drawImage(const Image& i, const RectF& s, const RectF& d, BlitOp op) override {
        inner_.drawImage(i, s, d, op);
    }
    int width() const override { return inner_.width(); }
    int height() const override { return inner_.height(); }
    std::vector<TextRun> runs;

  private:
    // Not owned: the wrapped canvas has to outlive this object, and flushing it is left to the
    // caller.
    Canvas& inner_;
};

} // namespace orvane::pictures::wmf::test
