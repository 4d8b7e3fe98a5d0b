/*
 * Carries one job from input to finished output: load the picture, work out its target size, fetch
 * the drawing module if needed, draw, write and commit. Each step that fails ends the job with an
 * outcome whose code tells a bad input, a missing module and an unwritable output apart. PNG
 * pixels are made before the output is opened, while a vector page is drawn as it is written.
 */
#include "tools/orvane-render/job.h"

#include "pictures/at_size.h"
#include "pictures/export/png_file.h"
#include "pictures/limits.h"
#include "pictures/load.h"
#include "tools/orvane-render/drawing.h"
#include "tools/orvane-render/output_file.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unistd.h>

namespace orvane::render {

namespace {

namespace pictures = orvane::pictures;

// The whole of the standard input, as a file is read: up to the size a file may have.
pictures::Result<pictures::Picture> loadStandardInput() {
    std::vector<uint8_t> bytes;
    uint8_t chunk[size_t(64) << 10];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // A signal can interrupt the read before any data arrives; that is no failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            return pictures::Error{pictures::ErrorKind::CannotRead,
                                   std::string("cannot read the standard input: ") + std::strerror(errno)};
        if (n == 0) break;
        // Checked before appending, so the buffer never holds more than the limit.
        if (bytes.size() + size_t(n) > pictures::kMaxFileBytes)
            return pictures::Error{pictures::ErrorKind::FileTooLarge,
                                   "the standard input is too large (the limit is " +
                                       std::to_string(pictures::kMaxFileBytes >> 20) + " MB)"};
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return pictures::decodePicture(bytes);
}

Outcome cannotLoad(std::string message) {
    return {kCannotLoad, std::move(message), {}};
}

Outcome cannotWrite(std::string message) {
    return {kCannotWrite, std::move(message), {}};
}

} // namespace

std::optional<Format> formatOf(const std::string& output) {
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole string is the name.
    // Cutting the folder off first keeps a dot in it from counting: "a.b/pic" has no extension.
    const std::string name = output.substr(output.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension, so ".svg" is a PNG, while "pic." has an
    // empty extension and gives nothing.
    if (dot == std::string::npos || dot == 0) return Format::Png;
    std::string extension = name.substr(dot + 1);
    // The cast matters because tolower is undefined for negative values, which a plain char may
    // hold.
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "png") return Format::Png;
    if (extension == "svg") return Format::Svg;
    if (extension == "pdf") return Format::Pdf;
    return std::nullopt;
}

Outcome runJob(const Job& job) {
    auto loaded = job.input == "-" ? loadStandardInput() : pictures::loadFile(job.input);
    if (!loaded) return cannotLoad(loaded.error().message);
    const pictures::Picture& picture = loaded.value();
    const Size target = pictures::boxFor({picture.width, picture.height}, job.size, job.thumbnail);
    const bool vector = job.format != Format::Png;
    // Stays null for a bitmap going to PNG, which therefore works even where the module cannot be
    // loaded.
    const Drawing* draw = nullptr;
    if (vector || picture.kind == pictures::PictureKind::Metafile) {
        auto module = drawing();
        if (!module) return {kNoDrawing, module.error().message, {}};
        draw = module.value();
    }

    pictures::wmf::PlayReport report;
    // A Result must hold something from the start; this error is replaced for a PNG and never read
    // for a vector page.
    pictures::Result<pictures::Image> image = pictures::Error{pictures::ErrorKind::Corrupt, ""};
    if (!vector) {
        // A metafile drawn at the target size, not scaled; a bitmap smoothly, as the preview box scales it.
        image = pictures::pixelsAtSize(picture, {.width = target.width, .height = target.height},
                                       draw ? draw->renderMetafile : nullptr, &report);
        if (!image) return cannotLoad(image.error().message);
    }

    auto file = job.output == "-" ? pictures::Result<OutputFile>(OutputFile::standardOutput())
                : job.folder >= 0 ? OutputFile::openIn(job.folder, job.name, job.output)
                                  : OutputFile::open(job.output);
    if (!file) return cannotWrite(file.error().message);
    OutputFile& out = file.value();
    // The sink refers to the output file by reference, so it must not outlive this call.
    const pictures::ByteSink sink = [&](std::span<const uint8_t> bytes) { return out.write(bytes); };
    const pictures::Status written = vector ? draw->writeVector(picture, job.format == Format::Pdf,
                                                                target.width, target.height, sink, &report)
                                            : pictures::writePng(image.value(), sink);
    if (!written) {
        // The writer can also fail for reasons other than the output, and those are reported as a
        // picture that cannot be loaded.
        if (written.error().kind != pictures::ErrorKind::CannotWrite)
            return cannotLoad(written.error().message);
        // The file's own reason (a full disk) says more than the encoder's.
        const std::string why = out.error().empty() ? written.error().message : out.error();
        return cannotWrite("cannot write " + (job.output == "-" ? "the standard output" : job.output) + ": " +
                           why);
    }
    // Reached only once everything is written; every earlier return leaves the output uncommitted.
    const pictures::Status committed = out.commit();
    if (!committed) return cannotWrite(committed.error().message);
    Outcome outcome;
    // A drawing stopped at its bound, or a file cut short, is written as far as it went.
    if (auto warning = pictures::drawingWarning(picture, report)) outcome.warnings.push_back(*warning);
    return outcome;
}

} // namespace orvane::render
