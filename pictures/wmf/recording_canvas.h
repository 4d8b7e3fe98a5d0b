#pragma once
// A canvas that keeps what it is asked to draw, for checking the player's logic without pixels (and, with
// keep off, a canvas that draws nothing, for fuzzing and timing the player alone). Its text metrics are
// fixed so that layouts can be computed by hand: every character advances half the font height (or the
// font's width when it has one), the ascent is 0.8 of the height and the descent 0.2.

#include "pictures/wmf/canvas.h"

#include <optional>
#include <vector>

namespace orvane::pictures::wmf {

struct RecordedCall {
    enum class Kind { Fill, Stroke, Text, Image };
    Kind kind = Kind::Fill;
    Path path;
    FillRule rule = FillRule::Alternate;
    Brush brush;
    Pen pen;
    Background background;
    Rop2 rop = Rop2::CopyPen;
    TextRun text;
    RectF src, dst;
    int imageWidth = 0, imageHeight = 0;
    std::optional<Region> clip; // the clip in force for this call
};

class RecordingCanvas final : public Canvas {
  public:
    explicit RecordingCanvas(int width = 1000, int height = 1000, bool keep = true)
        : width_(width), height_(height), keep_(keep) {}

    void setClip(const Region* clip) override {
        ++clipChanges;
        clip_ = clip && keep_ ? std::optional<Region>(*clip) : std::nullopt;
    }
    void fillPath(const Path& path, FillRule rule, const Brush& brush, const Background& background,
                  Rop2 rop) override {
        ++drawCalls;
        if (!keep_) return;
        RecordedCall& call = push(RecordedCall::Kind::Fill);
        call.path = path;
        call.rule = rule;
        call.brush = brush;
        call.background = background;
        call.rop = rop;
    }
    void strokePath(const Path& path, const Pen& pen, const Background& background, Rop2 rop) override {
        ++drawCalls;
        if (!keep_) return;
        RecordedCall& call = push(RecordedCall::Kind::Stroke);
        call.path = path;
        call.pen = pen;
        call.background = background;
        call.rop = rop;
    }
    FontMetrics metrics(const Font& font) override { return {font.height * 0.8, font.height * 0.2}; }
    void advances(const TextRun& run, std::vector<double>& out) override {
        const Font& font = run.font;
        out.assign(run.text.size(), font.width > 0 ? font.width : font.height / 2);
    }
    void drawText(const TextRun& run) override {
        ++drawCalls;
        if (!keep_) return;
        push(RecordedCall::Kind::Text).text = run;
    }
    void drawImage(const Image& image, const RectF& src, const RectF& dst, BlitOp op) override {
        ++drawCalls;
        if (!keep_) return;
        RecordedCall& call = push(RecordedCall::Kind::Image);
        call.src = src;
        call.dst = dst;
        call.rop = op;
        call.imageWidth = image.width;
        call.imageHeight = image.height;
        lastImage = image;
    }
    int width() const override { return width_; }
    int height() const override { return height_; }

    std::vector<RecordedCall> calls;
    Image lastImage;
    size_t drawCalls = 0, clipChanges = 0;

  private:
    RecordedCall& push(RecordedCall::Kind kind) {
        calls.emplace_back();
        calls.back().kind = kind;
        calls.back().clip = clip_;
        return calls.back();
    }

    int width_, height_;
    bool keep_;
    std::optional<Region> clip_;
};

} // namespace orvane::pictures::wmf
