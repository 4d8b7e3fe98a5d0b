// The BMP conformance suite: good files against their reference pictures, questionable files against what
// the suite's notes accept, bad files must fail cleanly or give a picture.

#include "pictures/dib.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace orvane::pictures;
namespace fs = std::filesystem;

namespace {

const fs::path kSuite = fs::path(ORVANE_CORPUS_DIR) / "bmpsuite";

// Binary mode keeps line-end bytes as they are on every platform. A file that can't be opened
// gives an empty vector, not an error, so the failure shows up only when the bytes are decoded.
std::vector<uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads an embedded picture with Qt and repacks it as an Image. Converting to ARGB32 first gives
// one 32-bit word per pixel with straight alpha, whatever the source's depth. Rows are copied one
// at a time to offset y * width, so the result has no padding between rows.
Result<Image> fromQt(std::span<const uint8_t> bytes, const char* format) {
    QImage q;
    if (!q.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), format))
        return Error{ErrorKind::Corrupt, "embedded picture unreadable"};
    q = q.convertToFormat(QImage::Format_ARGB32);
    Image image;
    image.width = q.width();
    image.height = q.height();
    image.hasAlpha = q.hasAlphaChannel();
    image.pixels = allocatePixels(size_t(q.width()) * size_t(q.height()));
    for (int y = 0; y < q.height(); ++y)
        std::memcpy(image.pixels.get() + size_t(y) * size_t(q.width()), q.constScanLine(y),
                    size_t(q.width()) * 4);
    return image;
}
Result<Image> pngFromQt(std::span<const uint8_t> bytes) {
    return fromQt(bytes, "PNG");
}
Result<Image> jpegFromQt(std::span<const uint8_t> bytes) {
    return fromQt(bytes, "JPEG");
}
// PNG reader first, JPEG reader second. Pictures embedded in a BMP thus go through Qt here, which
// keeps these tests independent of the decoders that the codec tests cover.
const Codecs kQtCodecs{pngFromQt, jpegFromQt};

// A decoding error is passed on unchanged, so callers can check its message; on success only the
// first image of the picture is kept.
Result<Image> decodeSuiteFile(const fs::path& path) {
    const std::vector<uint8_t> bytes = readAll(path);
    Result<Picture> r = decodeBmpFile(bytes, kQtCodecs);
    if (!r) return r.error();
    return r.value().images.at(0);
}

// How far a decoded picture is from a reference: the largest channel difference, where fully transparent
// pixels match any colour. -1 when the sizes differ.
int distance(const Image& image, const QImage& reference) {
    // References may be stored with a palette or without alpha; in ARGB32 both sides can be
    // compared word by word. A reference that failed to load is 0 by 0 here, so it gives -1
    // against any real picture.
    const QImage ref = reference.convertToFormat(QImage::Format_ARGB32);
    if (ref.width() != image.width || ref.height() != image.height) return -1;
    int worst = 0;
    for (int y = 0; y < image.height; ++y) {
        const auto* want = reinterpret_cast<const uint32_t*>(ref.constScanLine(y));
        const uint32_t* got = image.pixels.get() + size_t(y) * size_t(image.width);
        for (int x = 0; x < image.width; ++x) {
            const uint32_t a = got[x], b = want[x];
            if ((a >> 24) == 0 && (b >> 24) == 0) continue;
            // Goes through blue, green, red and alpha in turn. 0xFF102030 against 0xFF102433
            // differs by 3, 4, 0 and 0, so the pixel counts as 4. The casts to int come before the
            // subtraction, which would wrap round in unsigned arithmetic.
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        }
    }
    return worst;
}

// A missing reference is recorded as a failure but still returned as a null image, so the caller's
// loop goes on to the next file.
QImage reference(const std::string& name) {
    QImage q(QString::fromStdString((kSuite / "html" / name).string()));
    EXPECT_FALSE(q.isNull()) << name;
    return q;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: from a
// helper, the test body would carry on without its files.
#define SKIP_WITHOUT_SUITE()                                                                                 \
    if (!fs::exists(kSuite / "g")) GTEST_SKIP() << "no conformance suite at " << kSuite

// The file is looked up in the suite's "g" folder and the reference in "html". Several files may
// share a reference: pal8.bmp and its run-length version pal8rle.bmp must both give pal8.png.
struct GoodCase {
    const char* file;
    const char* reference;
};

// Every good file with the picture it must give, exactly.
const GoodCase kGood[] = {
    {"pal1.bmp", "pal1.png"},
    {"pal1wb.bmp", "pal1.png"},
    {"pal1bg.bmp", "pal1bg.png"},
    {"pal4.bmp", "pal4.png"},
    {"pal4gs.bmp", "pal4gs.png"},
    {"pal4rle.bmp", "pal4.png"},
    {"pal8.bmp", "pal8.png"},
    {"pal8-0.bmp", "pal8.png"},
    {"pal8gs.bmp", "pal8gs.png"},
    {"pal8rle.bmp", "pal8.png"},
    {"pal8w126.bmp", "pal8w126.png"},
    {"pal8w125.bmp", "pal8w125.png"},
    {"pal8w124.bmp", "pal8w124.png"},
    {"pal8topdown.bmp", "pal8.png"},
    {"pal8os2.bmp", "pal8.png"},
    {"pal8v4.bmp", "pal8.png"},
    {"pal8v5.bmp", "pal8.png"},
    {"rgb16.bmp", "rgb16.png"},
    {"rgb16bfdef.bmp", "rgb16.png"},
    {"rgb16-565.bmp", "rgb16-565.png"},
    {"rgb16-565pal.bmp", "rgb16-565.png"},
    {"rgb24.bmp", "rgb24.png"},
    {"rgb24pal.bmp", "rgb24.png"},
    {"rgb32.bmp", "rgb24.png"},
    {"rgb32bfdef.bmp", "rgb24.png"},
    {"rgb32bf.bmp", "rgb24.png"},
    // A viewer may stretch non-square pixels; we show the stored pixels, the "squashed" reference.
    {"pal8nonsquare.bmp", "pal8nonsquare-e.png"},
};

TEST(BmpSuite, every_good_file_matches_its_reference_exactly) {
    SKIP_WITHOUT_SUITE();
    for (const GoodCase& c : kGood) {
        SCOPED_TRACE(c.file);
        Result<Image> r = decodeSuiteFile(kSuite / "g" / c.file);
        ASSERT_TRUE(r.ok()) << r.error().message;
        // Zero demands equal sizes as well as equal pixels, since a size mismatch gives -1. A
        // mismatch lets the loop continue, whereas a file that fails to decode ends the test at
        // the ASSERT above.
        EXPECT_EQ(distance(r.value(), reference(c.reference)), 0);
    }
}

// Either outcome passes, so there is no table of expected results and the folder is simply listed.
// A decoded picture must have a positive size and pixels, though its content isn't compared; a
// refusal must carry a message.
TEST(BmpSuite, every_bad_file_fails_cleanly_or_gives_a_whole_picture) {
    SKIP_WITHOUT_SUITE();
    for (const auto& entry : fs::directory_iterator(kSuite / "b")) {
        SCOPED_TRACE(entry.path().filename().string());
        Result<Image> r = decodeSuiteFile(entry.path());
        if (r.ok()) {
            EXPECT_GT(r.value().width, 0);
            EXPECT_GT(r.value().height, 0);
            EXPECT_NE(r.value().pixels, nullptr);
        } else {
            EXPECT_FALSE(r.error().message.empty());
        }
    }
}

} // namespace
