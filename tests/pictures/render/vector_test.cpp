// SVG and PDF written through Cairo's vector surfaces, read back by other programs: rsvg-convert and pdftoppm
// draw them (compared with the raster canvas's PNG), pdftotext reads their text.

#include "metafile_builder.h"
#include "pictures/render/raster.h"
#include "pictures/render/vector.h"
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/records.h"
#include "similarity.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace orvane::pictures::wmf {
namespace {

namespace fs = std::filesystem;
using test::cat;
using test::colorRef;
using test::Rec;
using test::w;

bool have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

struct Folder {
    fs::path path;
    Folder() {
        char name[] = "/tmp/orvane-vector-XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() {
        if (!std::getenv("KEEP")) fs::remove_all(path);
    }
};

Picture metafilePicture(std::vector<Rec> records) {
    auto mf = parseMetafile(
        test::buildMetafile(test::Build{std::move(records), test::Placeable{0, 0, 120, 80, 96}}));
    EXPECT_TRUE(mf.ok());
    Picture picture;
    picture.kind = PictureKind::Metafile;
    picture.metafile = mf.value();
    picture.width = mf.value()->width(), picture.height = mf.value()->height();
    return picture;
}

std::string write(const Picture& picture, render::VectorFormat format, const fs::path& file, int width = 0,
                  int height = 0) {
    std::string bytes;
    const Status status =
        render::writeVector(picture, format, width, height, [&](std::span<const uint8_t> piece) {
            bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
            return true;
        });
    EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.error().message);
    std::ofstream(file, std::ios::binary) << bytes;
    return bytes;
}

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

QImage asQImage(const Image& image) {
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.scanLine(y), image.pixels.get() + size_t(y) * size_t(image.width),
                    size_t(image.width) * 4);
    return out;
}

Rec pen(uint32_t rgb, int width = 0) {
    return {rec::CreatePenIndirect, cat({{0, w(width), 0}, colorRef(rgb)})};
}
Rec brush(uint32_t rgb) {
    return {rec::CreateBrushIndirect, cat({{0}, colorRef(rgb), {0}})};
}
Rec font(const std::string& face, int height, int charset = 0) {
    return {rec::CreateFontIndirect,
            cat({{w(height), 0, 0, 0, 400, 0, uint16_t(charset << 8), 0, 0}, test::packBytes(face + '\0')})};
}
Rec textOut(int x, int y, const std::string& text) {
    return {rec::TextOut, cat({{w(int(text.size()))}, test::packBytes(text), {w(y), w(x)}})};
}

// A box with a cosmetic outline, a wide line, a line of text and, optionally, an XOR line across them.
std::vector<Rec> drawing(bool xorLine) {
    std::vector<Rec> r = {pen(0x000000),
                          {rec::SelectObject, {0}},
                          brush(0x3366CC),
                          {rec::SelectObject, {1}},
                          {rec::Rectangle, {w(60), w(70), w(10), w(10)}},
                          pen(0xCC0000, 6),
                          {rec::SelectObject, {2}},
                          {rec::MoveTo, {w(70), w(80)}},
                          {rec::LineTo, {w(10), w(115)}},
                          font("Arial", -14),
                          {rec::SelectObject, {3}},
                          {rec::SetBkMode, {1}},
                          textOut(12, 62, "Hello")};
    if (xorLine) {
        r.push_back(pen(0xFFFFFF, 3));
        r.push_back({rec::SelectObject, {4}});
        r.push_back({rec::SetRop2, {7}});
        r.push_back({rec::MoveTo, {w(5), w(5)}});
        r.push_back({rec::LineTo, {w(75), w(110)}});
    }
    return r;
}

TEST(VectorOutput, svg_keeps_shapes_as_paths_and_draws_like_the_png) {
    if (!have("rsvg-convert")) GTEST_SKIP() << "no rsvg-convert";
    Folder dir;
    const Picture plain = metafilePicture(drawing(false)), withXor = metafilePicture(drawing(true));
    const std::string svg = write(plain, render::VectorFormat::Svg, dir.path / "plain.svg");
    EXPECT_NE(svg.find("<path"), std::string::npos);
    EXPECT_EQ(svg.find("<image"), std::string::npos);          // nothing here needs pixels
    EXPECT_NE(svg.find("stroke-width:1;"), std::string::npos); // the cosmetic outline, one pixel
    EXPECT_NE(svg.find("width=\"120px\""), std::string::npos);
    const std::string mixed = write(withXor, render::VectorFormat::Svg, dir.path / "xor.svg");
    // A flood fill reads pixels: its spans go in as pixels too.
    auto flooded = drawing(false);
    flooded.push_back(brush(0x00CC00));
    flooded.push_back({rec::SelectObject, {4}});
    flooded.push_back({rec::FloodFill, cat({colorRef(0x000000), {w(5), w(100)}})});
    const Picture floodPicture = metafilePicture(flooded);
    EXPECT_NE(write(floodPicture, render::VectorFormat::Svg, dir.path / "flood.svg").find("<image"),
              std::string::npos);
    EXPECT_NE(mixed.find("<image"), std::string::npos); // the XOR line, as pixels
    EXPECT_NE(mixed.find("<path"), std::string::npos);  // the rest still paths
    for (const auto& [picture, name] :
         {std::pair{&plain, "plain"}, std::pair{&withXor, "xor"}, std::pair{&floodPicture, "flood"}}) {
        const fs::path png = dir.path / (std::string(name) + ".png");
        run("rsvg-convert -o " + png.string() + " " + (dir.path / (std::string(name) + ".svg")).string());
        const QImage back(QString::fromStdString(png.string()));
        ASSERT_EQ(back.size(), QSize(120, 80)) << name;
        const auto raster = render::renderMetafile(*picture->metafile, 0, 0);
        ASSERT_TRUE(raster.ok());
        EXPECT_LT(test::difference(back, asQImage(raster.value())), 0.06) << name;
    }
}

TEST(VectorOutput, pdf_pages_are_at_96_per_inch_and_keep_their_text) {
    if (!have("pdftoppm") || !have("pdftotext")) GTEST_SKIP() << "no poppler-utils";
    Folder dir;
    const Picture picture = metafilePicture(drawing(true));
    write(picture, render::VectorFormat::Pdf, dir.path / "out.pdf");
    const std::string info = run("pdfinfo " + (dir.path / "out.pdf").string() + " 2>/dev/null");
    EXPECT_NE(info.find("90 x 60 pts"), std::string::npos) << info; // 120 x 80 pixels at 0.75 pt
    EXPECT_NE(run("pdftotext " + (dir.path / "out.pdf").string() + " -").find("Hello"), std::string::npos);
    run("pdftoppm -r 96 -png -singlefile " + (dir.path / "out.pdf").string() + " " +
        (dir.path / "page").string());
    const QImage back(QString::fromStdString((dir.path / "page.png").string()));
    ASSERT_EQ(back.size(), QSize(120, 80));
    const auto raster = render::renderMetafile(*picture.metafile, 0, 0);
    ASSERT_TRUE(raster.ok());
    EXPECT_LT(test::difference(back, asQImage(raster.value())), 0.06);
    // A size scales the page.
    write(picture, render::VectorFormat::Pdf, dir.path / "big.pdf", 240, 0);
    EXPECT_NE(run("pdfinfo " + (dir.path / "big.pdf").string()).find("180 x 120 pts"), std::string::npos);
}

TEST(VectorOutput, symbol_text_reads_back_as_its_unicode_characters) {
    if (!have("pdftotext")) GTEST_SKIP() << "no pdftotext";
    Folder dir;
    // Symbol's byte 0xB4 is the multiplication sign, 0xD8 the not sign, 0x61 alpha.
    const Picture picture =
        metafilePicture({font("Symbol", -20, 2), {rec::SelectObject, {0}}, textOut(10, 20, "a\xB4\xD8")});
    write(picture, render::VectorFormat::Pdf, dir.path / "symbol.pdf");
    const std::string text = run("pdftotext " + (dir.path / "symbol.pdf").string() + " -");
    EXPECT_NE(text.find("\u03B1\u00D7\u00AC"), std::string::npos) << text;
}

TEST(VectorOutput, glyph_indices_in_arial_read_back_as_their_characters) {
    if (!have("pdftotext")) GTEST_SKIP() << "no pdftotext";
    Folder dir;
    // "Hello" in the standard Macintosh glyph order of Arial's first 258 glyphs.
    const Picture picture =
        metafilePicture({font("Arial", -20),
                         {rec::SelectObject, {0}},
                         {rec::ExtTextOut, {w(30), w(10), 5, 0x0010, 43, 72, 79, 79, 82}}});
    write(picture, render::VectorFormat::Pdf, dir.path / "indices.pdf");
    const std::string text = run("pdftotext " + (dir.path / "indices.pdf").string() + " -");
    EXPECT_NE(text.find("Hello"), std::string::npos) << text;
}

TEST(VectorOutput, far_east_text_reads_back_as_the_string_it_was_written_from) {
    if (!have("pdftotext")) GTEST_SKIP() << "no pdftotext";
    Folder dir;
    struct Case {
        int charset;
        const char* face;
        std::string bytes; // the string in the character set's Windows code page
        const char* text;
    } cases[] = {
        {128, "MS Mincho", "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67",
         "日本語のテキスト"},
        {129, "Gulim", "\xC7\xD1\xB1\xB9\xBE\xEE \xC5\xD8\xBD\xBA\xC6\xAE", "한국어 텍스트"},
        {130, "Batang", "\xB9\xA1\xD0\x73 \xD0\x65\x8B\x69", "조합 한글"},
        {134, "SimSun", "\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4", "简体中文"},
        {136, "MingLiU", "\xC1\x63\xC5\xE9\xA4\xA4\xA4\xE5", "繁體中文"},
        {128, "Arial", "Tokyo \x93\x8C\x8B\x9E", "Tokyo 東京"}, // a Latin face: its own letters, kanji beside
    };
    for (const Case& c : cases) {
        const Picture picture = metafilePicture(
            {font(c.face, -16, c.charset), {rec::SelectObject, {0}}, textOut(4, 30, c.bytes)});
        write(picture, render::VectorFormat::Pdf, dir.path / "text.pdf");
        const std::string text = run("pdftotext " + (dir.path / "text.pdf").string() + " -");
        EXPECT_NE(text.find(c.text), std::string::npos) << c.charset << ": " << text;
        // Drawn, not only written: the picture has ink past the first word.
        const auto raster = render::renderMetafile(*picture.metafile, 0, 0);
        ASSERT_TRUE(raster.ok());
        int inked = 0;
        for (int y = 0; y < raster.value().height; ++y)
            for (int x = 40; x < raster.value().width; ++x)
                inked +=
                    (raster.value().pixels[size_t(y) * size_t(raster.value().width) + size_t(x)] >> 24) != 0;
        EXPECT_GT(inked, 20) << c.charset;
    }
}

TEST(VectorOutput, a_bitmap_is_embedded_and_a_refused_write_is_an_error) {
    if (!have("pdftoppm")) GTEST_SKIP() << "no pdftoppm";
    Folder dir;
    Picture bitmap;
    bitmap.kind = PictureKind::Bitmap;
    bitmap.width = 4, bitmap.height = 2;
    Image image;
    image.width = 4, image.height = 2;
    image.pixels = allocatePixels(8);
    const uint32_t colours[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                 0xFF000000, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    std::memcpy(image.pixels.get(), colours, sizeof colours);
    bitmap.images.push_back(image);
    const std::string svg = write(bitmap, render::VectorFormat::Svg, dir.path / "b.svg", 40, 20);
    EXPECT_NE(svg.find("<image"), std::string::npos);
    write(bitmap, render::VectorFormat::Pdf, dir.path / "b.pdf", 40, 20);
    run("pdftoppm -r 96 -png -singlefile " + (dir.path / "b.pdf").string() + " " + (dir.path / "b").string());
    const QImage back(QString::fromStdString((dir.path / "b.png").string()));
    ASSERT_EQ(back.size(), QSize(40, 20));
    EXPECT_EQ(back.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(back.pixel(35, 15) & 0xFFFFFF, 0xFF00FFu);

    const Status refused = render::writeVector(bitmap, render::VectorFormat::Pdf, 0, 0,
                                               [](std::span<const uint8_t>) { return false; });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, ErrorKind::CannotWrite);
}

} // namespace
} // namespace orvane::pictures::wmf
