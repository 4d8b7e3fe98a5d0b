#include "tools/orvane-render/job.h"

#include "pictures/export/png_file.h"
#include "pictures/load.h"
#include "pictures/scale.h"
#include "tools/orvane-render/drawing.h"
#include "tools/orvane-render/output_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

namespace orvane::render {

namespace {

namespace pictures = orvane::pictures;

// Within side x side, aspect kept, never enlarged, never below one pixel.
Size fitWithin(Size natural, int side) {
    if (natural.width <= side && natural.height <= side) return natural;
    const double scale = std::min(double(side) / natural.width, double(side) / natural.height);
    return {std::max(1, int(std::lround(natural.width * scale))),
            std::max(1, int(std::lround(natural.height * scale)))};
}

bool endsWith(const std::string& text, const char* tail) {
    const std::string_view t(tail);
    if (text.size() < t.size()) return false;
    return std::equal(t.begin(), t.end(), text.end() - t.size(),
                      [](char a, char b) { return a == char(std::tolower(static_cast<unsigned char>(b))); });
}

Outcome cannotLoad(std::string message) {
    return {kCannotLoad, std::move(message), {}};
}

Outcome cannotWrite(std::string message) {
    return {kCannotWrite, std::move(message), {}};
}

} // namespace

Format formatOf(const std::string& output) {
    if (endsWith(output, ".svg")) return Format::Svg;
    if (endsWith(output, ".pdf")) return Format::Pdf;
    return Format::Png;
}

Outcome runJob(const Job& job) {
    auto loaded = pictures::loadFile(job.input);
    if (!loaded) return cannotLoad(loaded.error().message);
    const pictures::Picture& picture = loaded.value();
    const Size natural{picture.width, picture.height};
    const Size target = job.size ? *job.size : job.thumbnail ? fitWithin(natural, *job.thumbnail) : natural;
    const bool vector = job.format != Format::Png;
    const Drawing* draw = nullptr;
    if (vector || picture.kind == pictures::PictureKind::Metafile) {
        auto module = drawing();
        if (!module) return cannotLoad(module.error().message);
        draw = module.value();
    }

    pictures::wmf::PlayReport report;
    pictures::Result<pictures::Image> image = pictures::Error{pictures::ErrorKind::Corrupt, ""};
    if (!vector) {
        if (picture.kind == pictures::PictureKind::Metafile)
            // Metafiles are drawn at the target size, not scaled.
            image = draw->renderMetafile(*picture.metafile, target.width, target.height, &report);
        else
            // Smoothly, as the preview box scales it.
            image = pictures::scaleImage(picture.full(), target.width, target.height);
        if (!image) return cannotLoad(image.error().message);
    }

    auto file = OutputFile::open(job.output);
    if (!file) return cannotWrite(file.error().message);
    OutputFile& out = file.value();
    const pictures::ByteSink sink = [&](std::span<const uint8_t> bytes) { return out.write(bytes); };
    const pictures::Status written = vector ? draw->writeVector(picture, job.format == Format::Pdf,
                                                                target.width, target.height, sink, &report)
                                            : pictures::writePng(image.value(), sink);
    if (!written) {
        if (written.error().kind != pictures::ErrorKind::CannotWrite)
            return cannotLoad(written.error().message);
        // The file's own reason (a full disk) says more than the encoder's.
        const std::string why = out.error().empty() ? written.error().message : out.error();
        return cannotWrite("cannot write " + job.output + ": " + why);
    }
    const pictures::Status committed = out.commit();
    if (!committed) return cannotWrite(committed.error().message);
    Outcome outcome;
    // A drawing stopped at its bound, or a file cut short, is written as far as it went.
    if (picture.kind == pictures::PictureKind::Metafile && !report.complete && report.error)
        outcome.warnings.push_back(report.error->message);
    return outcome;
}

} // namespace orvane::render
