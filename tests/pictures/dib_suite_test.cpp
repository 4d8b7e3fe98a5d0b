// The BMP conformance suite: good files against their reference pictures, questionable files against what
// the suite's notes accept, bad files must fail cleanly or give a picture.

#include "pictures/dib.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

std::vector<uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

Result<Image> decodeSuiteFile(const fs::path& path) {
    const std::vector<uint8_t> bytes = readAll(path);
    Result<Picture> r = decodeBmpFile(bytes);
    if (!r) return r.error();
    return r.value().images.at(0);
}

// How far a decoded picture is from a reference: the largest channel difference, where fully transparent
// pixels match any colour. -1 when the sizes differ.
int distance(const QImage& picture, const QImage& reference) {
    const QImage ref = reference.convertToFormat(QImage::Format_ARGB32);
    const QImage pic = picture.convertToFormat(QImage::Format_ARGB32);
    if (pic.isNull() || ref.size() != pic.size()) return -1;
    int worst = 0;
    for (int y = 0; y < pic.height(); ++y) {
        const auto* want = reinterpret_cast<const uint32_t*>(ref.constScanLine(y));
        const auto* got = reinterpret_cast<const uint32_t*>(pic.constScanLine(y));
        for (int x = 0; x < pic.width(); ++x) {
            const uint32_t a = got[x], b = want[x];
            if ((a >> 24) == 0 && (b >> 24) == 0) continue;
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        }
    }
    return worst;
}

int distance(const Image& image, const QImage& reference) {
    // Wraps our pixels without a copy; they are straight ARGB32 as Qt's format is.
    const QImage wrapped(reinterpret_cast<const uchar*>(image.pixels.get()), image.width, image.height,
                         qsizetype(image.width) * 4, QImage::Format_ARGB32);
    return distance(wrapped, reference);
}

QImage reference(const std::string& name) {
    QImage q(QString::fromStdString((kSuite / "html" / name).string()));
    EXPECT_FALSE(q.isNull()) << name;
    return q;
}

#define SKIP_WITHOUT_SUITE()                                                                                 \
    if (!fs::exists(kSuite / "g")) GTEST_SKIP() << "no conformance suite at " << kSuite

struct GoodCase {
    const char* file;
    const char* reference;
    std::vector<const char*> others = {}; // the other pictures the notes accept (for judging other readers)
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
    {"pal8nonsquare.bmp", "pal8nonsquare-e.png", {"pal8nonsquare-v.png"}},
};

TEST(BmpSuite, every_good_file_matches_its_reference_exactly) {
    SKIP_WITHOUT_SUITE();
    for (const GoodCase& c : kGood) {
        SCOPED_TRACE(c.file);
        Result<Image> r = decodeSuiteFile(kSuite / "g" / c.file);
        ASSERT_TRUE(r.ok()) << r.error().message;
        EXPECT_EQ(distance(r.value(), reference(c.reference)), 0);
    }
}

// What we show for each questionable file, against the pictures the suite's notes accept. "correct" is the
// first reference the notes give; "acceptable" one of the alternatives they allow. The tolerance (largest
// channel difference) is 0 except where the file's deeper channels round differently from the 8-bit
// reference.
enum class Verdict { Correct, Acceptable };

struct QuestionCase {
    const char* file;
    const char* reference;
    Verdict verdict;
    int tolerance;
    std::vector<const char*> others = {}; // the other pictures the notes accept (for judging other readers)
};

const QuestionCase kQuestionable[] = {
    {"pal1huffmsb.bmp", "pal1.png", Verdict::Correct, 0},
    {"pal1p1.bmp", "pal1p1.png", Verdict::Correct, 0},
    {"pal2.bmp", "pal2.png", Verdict::Correct, 0},
    {"pal2color.bmp", "pal2color.png", Verdict::Correct, 0},
    // Skipped run-length pixels are transparent: the first of the three pictures the notes allow.
    {"pal4rlecut.bmp", "pal4rlecut.png", Verdict::Correct, 0, {"pal4rlecut-0.png", "pal4rlecut-b.png"}},
    {"pal4rletrns.bmp", "pal4rletrns.png", Verdict::Correct, 0, {"pal4rletrns-0.png", "pal4rletrns-b.png"}},
    {"pal8rlecut.bmp", "pal8rlecut.png", Verdict::Correct, 0, {"pal8rlecut-0.png", "pal8rlecut-b.png"}},
    {"pal8rletrns.bmp", "pal8rletrns.png", Verdict::Correct, 0, {"pal8rletrns-0.png", "pal8rletrns-b.png"}},
    {"pal8offs.bmp", "pal8.png", Verdict::Correct, 0},
    {"pal8oversizepal.bmp", "pal8.png", Verdict::Correct, 0},
    {"pal8os2-hs.bmp", "pal8.png", Verdict::Correct, 0},
    {"pal8os2-sz.bmp", "pal8.png", Verdict::Correct, 0},
    {"pal8os2sp.bmp", "pal8.png", Verdict::Correct, 0},
    {"pal8os2v2.bmp", "pal8.png", Verdict::Correct, 0},
    {"pal8os2v2-16.bmp", "pal8.png", Verdict::Correct, 0},
    {"pal8os2v2-sz.bmp", "pal8.png", Verdict::Correct, 0},
    {"pal8os2v2-40sz.bmp", "pal8.png", Verdict::Correct, 0},
    {"rgb16-231.bmp", "rgb16-231.png", Verdict::Correct, 0},
    {"rgb16-3103.bmp", "rgb16-3103.png", Verdict::Correct, 0},
    // The unused top bit is never alpha.
    {"rgb16faketrns.bmp", "rgb16.png", Verdict::Correct, 0, {"rgb16faketrns.png"}},
    {"rgb24jpeg.bmp", "rgb24.jpg", Verdict::Correct, 0},
    {"rgb24png.bmp", "rgb24.png", Verdict::Correct, 0},
    {"rgb24largepal.bmp", "rgb24.png", Verdict::Correct, 0},
    {"rgb24lprof.bmp", "rgb24.png", Verdict::Correct, 0},
    // Embedded profiles, applied. This one is near sRGB: one level of rounding shows. prof2's swaps red and
    // green back, and its curve is a plain 2.2 power where sRGB's has a linear toe, so dark levels come out
    // up to 9 lower than the stored ones the reference shows. The linked one names a file, never opened.
    {"rgb24prof.bmp", "rgb24.png", Verdict::Correct, 1},
    {"rgb24prof2.bmp", "rgb24.png", Verdict::Correct, 9},
    {"rgb24rle24.bmp", "pal8.png", Verdict::Correct, 0},
    // One red holds 1690 of 2047 (210.53 of 255): we round to 211, the reference has 210.
    {"rgb32-111110.bmp", "rgb24.png", Verdict::Correct, 1},
    {"rgb32-7187.bmp", "rgb32-7187.png", Verdict::Correct, 0},
    {"rgb32-xbgr.bmp", "rgb24.png", Verdict::Correct, 0},
    // 32-bpp BI_RGB takes its fourth byte as alpha once any is non-zero, as browsers do.
    {"rgb32fakealpha.bmp", "fakealpha.png", Verdict::Acceptable, 0, {"rgb24.png"}},
    {"rgb32h52.bmp", "rgb24.png", Verdict::Correct, 0},
    {"rgba16-1924.bmp", "rgba16-1924.png", Verdict::Correct, 0},
    {"rgba16-4444.bmp", "rgba16-4444.png", Verdict::Correct, 0},
    {"rgba16-5551.bmp", "rgba16-5551.png", Verdict::Correct, 0},
    {"rgba32-1.bmp", "rgba32.png", Verdict::Correct, 0},
    {"rgba32-2.bmp", "rgba32.png", Verdict::Correct, 0},
    {"rgba32-1010102.bmp", "rgba32-1010102.png", Verdict::Correct, 0},
    {"rgba32-81284.bmp", "rgba32-81284.png", Verdict::Correct, 0},
    {"rgba32-61754.bmp", "rgba32-61754.png", Verdict::Correct, 0},
    {"rgba32abf.bmp", "rgba32.png", Verdict::Correct, 0},
    {"rgba32h56.bmp", "rgba32.png", Verdict::Correct, 0},
    // Linear light in 2.13 fixed point, shown as sRGB: one dark level rounds up by one.
    {"rgba64.bmp", "rgba32.png", Verdict::Correct, 1},
};

TEST(BmpSuite, every_questionable_file_shows_what_the_notes_accept) {
    SKIP_WITHOUT_SUITE();
    for (const QuestionCase& c : kQuestionable) {
        SCOPED_TRACE(c.file);
        Result<Image> r = decodeSuiteFile(kSuite / "q" / c.file);
        ASSERT_TRUE(r.ok()) << r.error().message;
        const int d = distance(r.value(), reference(c.reference));
        EXPECT_GE(d, 0) << "the size differs from " << c.reference;
        EXPECT_LE(d, c.tolerance) << "against " << c.reference;
    }
}

// The extra file: an OS/2 bitmap array holding one bitmap, the suite's 8-bit picture.
TEST(BmpSuite, the_bitmap_array_shows_its_bitmap) {
    SKIP_WITHOUT_SUITE();
    Result<Image> r = decodeSuiteFile(kSuite / "x" / "ba-bm.bmp");
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(distance(r.value(), reference("pal8.png")), 0);
}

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

// The kinds a decode can end in, by name, so that the list reads without the enum beside it.
const char* kindName(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::NotRegularFile:
        return "NotRegularFile";
    case ErrorKind::CannotRead:
        return "CannotRead";
    case ErrorKind::FileTooLarge:
        return "FileTooLarge";
    case ErrorKind::NotAPicture:
        return "NotAPicture";
    case ErrorKind::Truncated:
        return "Truncated";
    case ErrorKind::Corrupt:
        return "Corrupt";
    case ErrorKind::Unsupported:
        return "Unsupported";
    case ErrorKind::TooManyPixels:
        return "TooManyPixels";
    case ErrorKind::WorkLimit:
        return "WorkLimit";
    case ErrorKind::Stopped:
        return "Stopped";
    case ErrorKind::CannotWrite:
        return "CannotWrite";
    }
    return "?";
}

// A fingerprint of what every suite file decodes to, so that any change in behaviour shows up in review.
// ORVANE_UPDATE_CHECKSUMS=1 rewrites the list after a deliberate change.
std::string fingerprint(const fs::path& path) {
    Result<Image> r = decodeSuiteFile(path);
    if (!r) return std::string("error ") + kindName(r.error().kind) + ": " + r.error().message;
    const Image& image = r.value();
    uint64_t hash = 1469598103934665603ull; // FNV-1a over the pixels, as stored in memory
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.pixels.get());
    for (size_t i = 0, n = size_t(image.width) * size_t(image.height) * 4; i < n; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return std::to_string(image.width) + "x" + std::to_string(image.height) +
           (image.hasAlpha ? " alpha " : " opaque ") + hex;
}

TEST(BmpSuite, every_file_decodes_to_its_committed_checksum) {
    SKIP_WITHOUT_SUITE();
    std::vector<std::string> files;
    for (const char* dir : {"g", "q", "b", "x"})
        for (const auto& entry : fs::directory_iterator(kSuite / dir))
            if (entry.path().extension() == ".bmp")
                files.push_back(std::string(dir) + "/" + entry.path().filename().string());
    std::sort(files.begin(), files.end());
    std::string actual;
    for (const std::string& f : files)
        actual += f + ": " + fingerprint(kSuite / f) + "\n";

    if (const char* update = std::getenv("ORVANE_UPDATE_CHECKSUMS"); update && std::string(update) == "1") {
        std::ofstream(ORVANE_DIB_CHECKSUMS, std::ios::binary) << actual;
        GTEST_SKIP() << "rewrote " << ORVANE_DIB_CHECKSUMS;
    }
    std::ifstream in(ORVANE_DIB_CHECKSUMS, std::ios::binary);
    ASSERT_TRUE(in) << "no checksum list at " << ORVANE_DIB_CHECKSUMS;
    const std::string expected((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(actual, expected);
}

// Qt's own BMP reader on the same files and the same criteria, printed as a table beside ours. Where Qt
// shows a file as the suite wants, so must we.
TEST(BmpSuite, we_match_the_suite_wherever_qt_does) {
    SKIP_WITHOUT_SUITE();
    struct Row {
        std::string file;
        std::string reference;
        int tolerance;
        std::vector<const char*> others;
        Verdict verdict;
    };
    std::vector<Row> rows;
    for (const GoodCase& c : kGood)
        rows.push_back({std::string("g/") + c.file, c.reference, 0, c.others, Verdict::Correct});
    for (const QuestionCase& c : kQuestionable)
        rows.push_back({std::string("q/") + c.file, c.reference, c.tolerance, c.others, c.verdict});
    int oursGood = 0, qtGood = 0, oursQuestionable = 0, qtQuestionable = 0;
    std::string table;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const QImage ref = reference(row.reference);
        Result<Image> r = decodeSuiteFile(kSuite / row.file);
        const int ours = r.ok() ? distance(r.value(), ref) : -1;
        QImageReader reader(QString::fromStdString((kSuite / row.file).string()));
        const QImage qtImage = reader.read();
        const int qt = distance(qtImage, ref);
        const bool oursOk = ours >= 0 && ours <= row.tolerance;
        bool qtOk = qt >= 0 && qt <= row.tolerance;
        // Qt may show any of the pictures the notes accept.
        for (const char* other : row.others) {
            const int d = distance(qtImage, reference(other));
            qtOk = qtOk || (d >= 0 && d <= row.tolerance);
        }
        if (qtOk) {
            EXPECT_TRUE(oursOk);
        }
        const bool good = row.file[0] == 'g';
        (good ? oursGood : oursQuestionable) += oursOk;
        (good ? qtGood : qtQuestionable) += qtOk;
        const char* shown = !oursOk ? "no" : row.verdict == Verdict::Correct ? "correct" : "acceptable";
        table += row.file + ": ours " + shown + ", Qt " + (qtOk ? "yes" : "no") + "\n";
    }
    std::printf("%sgood: ours %d, Qt %d of %zu; questionable: ours %d, Qt %d of %zu\n", table.c_str(),
                oursGood, qtGood, std::size(kGood), oursQuestionable, qtQuestionable,
                std::size(kQuestionable));
}

} // namespace
