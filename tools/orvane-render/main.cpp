// orvane-render INPUT OUTPUT.png [--size WxH]
// orvane-render --thumbnail N INPUT OUTPUT.png
//
// Loads INPUT through the picture facility and writes its picture as a PNG with alpha: at its natural size,
// scaled to fill WxH (aspect not kept) as the preview box shows it, or fitted within N x N keeping the aspect
// (never enlarged) as a file manager's thumbnailer wants it. Other tools call this; keep the interface
// stable.
//
// Exit status: 0 written; 1 INPUT could not be loaded; 2 bad arguments; 3 OUTPUT could not be written.
// On failure, one line on stderr: "orvane-render: INPUT: MESSAGE", and no OUTPUT file.

#include "pictures/limits.h"
#include "pictures/qt/qt_pictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace pictures = orvane::pictures;

enum Exit { kOk = 0, kCannotLoad = 1, kUsage = 2, kCannotWrite = 3 };

int fail(const std::string& input, const std::string& message, int status) {
    std::fprintf(stderr, "orvane-render: %s: %s\n", input.c_str(), message.c_str());
    return status;
}

int usage(const std::string& problem) {
    std::fprintf(stderr,
                 "orvane-render: %s (usage: orvane-render INPUT OUTPUT.png [--size WxH | --thumbnail N])\n",
                 problem.c_str());
    return kUsage;
}

std::optional<int> parseSide(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

std::optional<QSize> parseSize(std::string_view text) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = parseSide(text.substr(0, x)), height = parseSide(text.substr(x + 1));
    if (!width || !height || !pictures::pixelCountFits(uint64_t(*width), uint64_t(*height)))
        return std::nullopt;
    return QSize(*width, *height);
}

// The input being rendered, for the line a fatal Qt message leaves.
std::string currentInput;

// Qt's readers warn about damaged data on stderr; a caller gets the one line of our own instead, or of Qt's
// when it gives up.
void onQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg)
        std::fprintf(stderr, "orvane-render: %s: %s\n", currentInput.c_str(),
                     message.toLocal8Bit().constData());
}

// Within side x side, aspect kept, never enlarged, never below one pixel.
QSize fitWithin(QSize natural, int side) {
    if (natural.width() <= side && natural.height() <= side) return natural;
    const double scale = std::min(double(side) / natural.width(), double(side) / natural.height());
    return QSize(std::max(1, int(std::lround(natural.width() * scale))),
                 std::max(1, int(std::lround(natural.height() * scale))));
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(onQtMessage);
    std::vector<std::string> paths;
    std::optional<QSize> size;
    std::optional<int> thumbnail;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded) {
            paths.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--size" || arg.starts_with("--size=")) {
            std::string_view value = arg == "--size" ? (i + 1 < argc ? argv[++i] : "") : arg.substr(7);
            size = parseSize(value);
            if (!size) return usage("bad size '" + std::string(value) + "': give WxH, e.g. 128x96");
        } else if (arg == "--thumbnail" || arg.starts_with("--thumbnail=")) {
            std::string_view value = arg == "--thumbnail" ? (i + 1 < argc ? argv[++i] : "") : arg.substr(12);
            thumbnail = parseSide(value);
            if (!thumbnail || !pictures::pixelCountFits(uint64_t(*thumbnail), uint64_t(*thumbnail)))
                return usage("bad thumbnail size '" + std::string(value) + "': give N, e.g. 128");
        } else if (arg.starts_with("--")) {
            return usage("unknown option " + std::string(arg));
        } else {
            paths.emplace_back(arg);
        }
    }
    if (paths.size() != 2) return usage("give one input and one output");
    if (size && thumbnail) return usage("give --size or --thumbnail, not both");
    const std::string& input = paths[0];
    const std::string& output = paths[1];
    currentInput = input;

    auto loaded = pictures::loadFile(input);
    if (!loaded) return fail(input, loaded.error().message, kCannotLoad);
    const pictures::Picture& picture = loaded.value();

    const QSize natural(picture.width, picture.height);
    const QSize target = size ? *size : thumbnail ? fitWithin(natural, *thumbnail) : natural;

    QImage image;
    int qtArgc = 1;
    std::optional<QGuiApplication> gui;
    if (picture.kind == pictures::PictureKind::Metafile) {
        // Text needs Qt's font database, which needs a QGuiApplication; a render needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        gui.emplace(qtArgc, argv);
        // Metafiles are drawn at the target size, not scaled.
        image = pictures::qt::renderMetafile(*picture.metafile, target);
        if (image.isNull()) return fail(input, "the metafile cannot be drawn at that size", kCannotLoad);
    } else {
        image = pictures::qt::toQImage(picture.full());
        // Smoothly, as the preview box scales it; Qt smooths premultiplied pixels, so the picture goes
        // through them and back.
        if (image.size() != target)
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (image.format() != QImage::Format_ARGB32) image = image.convertToFormat(QImage::Format_ARGB32);

    // Written beside OUTPUT and renamed over it at the end, so that a failure leaves no file behind.
    QSaveFile file(QFile::decodeName(output.c_str()));
    QImageWriter writer(&file, "png");
    if (!file.open(QIODevice::WriteOnly))
        return fail(input, "cannot write " + output + ": " + file.errorString().toStdString(), kCannotWrite);
    if (!writer.write(image)) {
        file.cancelWriting();
        return fail(input, "cannot write " + output + ": " + writer.errorString().toStdString(),
                    kCannotWrite);
    }
    if (!file.commit())
        return fail(input, "cannot write " + output + ": " + file.errorString().toStdString(), kCannotWrite);
    return kOk;
}
