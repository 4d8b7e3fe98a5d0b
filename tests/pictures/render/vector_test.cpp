// SVG (our own writer) and PDF (Cairo's surface), read back by other programs: rsvg-convert and pdftoppm draw
// them (compared with the raster canvas's PNG), pdftotext and Inkscape find their text, pdfimages lists their
// images.

#include "keeping_runs.h"
#include "metafile_builder.h"
#include "pictures/export/png_file.h"
#include "pictures/render/raster_canvas.h"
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
#include <numbers>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace orvane::pictures::wmf {
namespace {

namespace fs = std::filesystem;
using test::cat;
using test::colorRef;
using test::Rec;
using test::w;

// Looks the program up through the shell's "command -v", which exits with 0 when it finds it.
// Tests use the answer to skip, or to leave out a comparison, on machines without the tool.
bool have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A fresh directory for one test's output, removed with all it holds when the test leaves scope, a
// failed ASSERT or a skip included. Setting KEEP in the environment leaves it behind for
// inspection.
struct Folder {
    fs::path path;
    Folder() {
        // mkdtemp overwrites the six X's in place, so the name has to be a writable array and not
        // a pointer to a literal.
        char name[] = "/tmp/orvane-vector-XXXXXX";
        path = mkdtemp(name);
    }
    ~Folder() {
        if (!std::getenv("KEEP")) fs::remove_all(path);
    }
};

// The frame is 120 x 80 units at 96 to the inch, so one metafile unit is one pixel at natural
// size. The sizes the tests expect (120 x 80 pixels, 90 x 60 points) all follow from these
// numbers.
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

// Writes the picture both into the returned string, for searching, and to a file, for other
// programs to read. A width or height of 0 leaves that side to the writer: both 0 give the natural
// size, one 0 keeps the aspect.
std::string write(const Picture& picture, render::VectorFormat format, const fs::path& file, int width = 0,
                  int height = 0) {
    std::string bytes;
    const Status status =
        render::writeVector(picture, format, width, height, [&](std::span<const uint8_t> piece) {
            // The writer hands over its output in pieces, so they are appended; returning true
            // lets it go on, and false makes the write fail with CannotWrite.
            bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
            return true;
        });
    EXPECT_TRUE(status.ok()) << (status.ok() ? "" : status.error().message);
    // The stream is a temporary, flushed and closed at the end of this statement, so the file is
    // complete before a command run next opens it.
    std::ofstream(file, std::ios::binary) << bytes;
    return bytes;
}

// Returns what the command prints on standard output. Its exit status is dropped, so a command
// that fails shows up later, as text not found or as an image of the wrong size.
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

// Copies the pixels into a QImage of its own, so the result may outlive the Image. Both hold a
// pixel as 0xAARRGGBB with colour not premultiplied, which is what Format_ARGB32 means, so rows
// can be copied as bytes.
QImage asQImage(const Image& image) {
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.scanLine(y), image.pixels.get() + size_t(y) * size_t(image.width),
                    size_t(image.width) * 4);
    return out;
}

// The record holds the style (0, solid), the width as a point whose second word is unused, and the
// colour. Width 0 makes a cosmetic pen, one pixel wide at any scale.
Rec pen(uint32_t rgb, int width = 0) {
    return {rec::CreatePenIndirect, cat({{0, w(width), 0}, colorRef(rgb)})};
}
Rec brush(uint32_t rgb) {
    return {rec::CreateBrushIndirect, cat({{0}, colorRef(rgb), {0}})};
}
// The words are height, width, escapement, orientation, weight, then pairs of byte fields. The
// character set is the high byte of its word, hence the shift by 8. A negative height asks for the
// character height rather than the cell height, and the face name must end in a zero byte.
Rec font(const std::string& face, int height, int charset = 0) {
    return {rec::CreateFontIndirect,
            cat({{w(height), 0, 0, 0, 400, 0, uint16_t(charset << 8), 0, 0}, test::packBytes(face + '\0')})};
}
// The record stores the byte count, the string padded to whole words, then y before x.
Rec textOut(int x, int y, const std::string& text) {
    return {rec::TextOut, cat({{w(int(text.size()))}, test::packBytes(text), {w(y), w(x)}})};
}

// A box with a cosmetic outline, a wide line, a line of text and, optionally, an XOR line across them.
std::vector<Rec> drawing(bool xorLine) {
    // Objects take the lowest free slot in order of creation: outline pen 0, brush 1, wide pen 2,
    // font 3. The next object made is therefore 4, which the XOR pen below and the callers that
    // append records rely on. Coordinates run backwards in a record: the rectangle's 60, 70, 10,
    // 10 are bottom, right, top, left.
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
    // Raster operation 7 is R2_XORPEN; with a white pen it inverts what lies beneath. The result
    // depends on pixels already painted, which a plain SVG path cannot express.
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
    EXPECT_EQ(svg.find("<image"), std::string::npos);             // nothing here needs pixels
    EXPECT_NE(svg.find("stroke-width=\"1\""), std::string::npos); // the cosmetic outline, one pixel
    EXPECT_NE(svg.find("width=\"120px\""), std::string::npos);
    const std::string mixed = write(withXor, render::VectorFormat::Svg, dir.path / "xor.svg");
    // A flood fill reads pixels: its spans go in as pixels too.
    auto flooded = drawing(false);
    // This brush is object 4 because drawing(false) leaves out the XOR pen that would have taken
    // the slot.
    flooded.push_back(brush(0x00CC00));
    flooded.push_back({rec::SelectObject, {4}});
    // The fill starts at x = 100, y = 5, outside the box, and spreads until it meets black, so the
    // box's outline stops it while the red line does not.
    flooded.push_back({rec::FloodFill, cat({colorRef(0x000000), {w(5), w(100)}})});
    const Picture floodPicture = metafilePicture(flooded);
    EXPECT_NE(write(floodPicture, render::VectorFormat::Svg, dir.path / "flood.svg").find("<image"),
              std::string::npos);
    EXPECT_NE(mixed.find("<image"), std::string::npos); // the XOR line, as pixels
    EXPECT_NE(mixed.find("<path"), std::string::npos);  // the rest still paths
    // The tuple holds pointers so that the pictures are not copied; each name is also the stem of
    // the SVG written above, and so ties a picture to its file.
    for (const auto& [picture, name] :
         {std::pair{&plain, "plain"}, std::pair{&withXor, "xor"}, std::pair{&floodPicture, "flood"}}) {
        const fs::path png = dir.path / (std::string(name) + ".png");
        run("rsvg-convert -o " + png.string() + " " + (dir.path / (std::string(name) + ".svg")).string());
        const QImage back(QString::fromStdString(png.string()));
        // If the converter failed there is no PNG, and a QImage loaded from a missing file is null
        // with size 0 x 0, so this check catches that before the pixels are compared.
        ASSERT_EQ(back.size(), QSize(120, 80)) << name;
        const auto raster = render::renderMetafile(*picture->metafile, 0, 0);
        ASSERT_TRUE(raster.ok());
        // The limit is above zero because another program antialiases edges and shapes letters in
        // its own way; it still has to be low enough to notice a missing shape.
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
    // At 96 dots to the inch a page of 90 x 60 points becomes 90 * 96 / 72 = 120 by 80 pixels, the
    // raster canvas's own size. The -singlefile option keeps a page number out of the name, so the
    // result is exactly page.png.
    run("pdftoppm -r 96 -png -singlefile " + (dir.path / "out.pdf").string() + " " +
        (dir.path / "page").string());
    const QImage back(QString::fromStdString((dir.path / "page.png").string()));
    ASSERT_EQ(back.size(), QSize(120, 80));
    const auto raster = render::renderMetafile(*picture.metafile, 0, 0);
    ASSERT_TRUE(raster.ok());
    EXPECT_LT(test::difference(back, asQImage(raster.value())), 0.06);
    // A size scales the page.
    write(picture, render::VectorFormat::Pdf, dir.path / "big.pdf", 240, 0);
    // Width 240 with height 0 keeps the aspect: 240 x 160 pixels, and at 0.75 point each 180 x 120
    // points.
    EXPECT_NE(run("pdfinfo " + (dir.path / "big.pdf").string()).find("180 x 120 pts"), std::string::npos);
}

// Character set 2 marks a symbol font, whose bytes are codes of the font and not Latin text. Taken
// as Windows Latin text, the three bytes would read back as a, an acute accent and a slashed O.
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

// Option 0x0010 is ETO_GLYPH_INDEX, so the five words after it are glyph numbers and not packed
// character bytes. In this order a letter's number is its ASCII code less 29: H is 72 - 29 = 43, e
// is 101 - 29 = 72, l is 79 and o is 82. Reading back "Hello" means that the PDF maps glyphs to
// characters even when the record names no characters.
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
    // The character set number tells which code page the bytes are in: 128 Shift JIS, 129 Korean,
    // 130 Johab, 134 simplified and 136 traditional Chinese. Two cases are Korean text in
    // different encodings, so a mix-up of 129 and 130 shows.
    struct Case {
        int charset;
        const char* face;
        std::string bytes; // the string in the character set's Windows code page
        const char* text;
    } cases[] = {
        // MS Mincho named in Shift JIS, as Japanese files name it.
        {128, "\x82\x6C\x82\x72 \x96\xBE\x92\xA9",
         "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x65\x83\x4C\x83\x58\x83\x67", "日本語のテキスト"},
        {129, "Gulim", "\xC7\xD1\xB1\xB9\xBE\xEE \xC5\xD8\xBD\xBA\xC6\xAE", "한국어 텍스트"},
        {130, "Batang", "\xB9\xA1\xD0\x73 \xD0\x65\x8B\x69", "조합 한글"},
        {134, "SimSun", "\xBC\xF2\xCC\xE5\xD6\xD0\xCE\xC4", "简体中文"},
        {136, "MingLiU", "\xC1\x63\xC5\xE9\xA4\xA4\xA4\xE5", "繁體中文"},
        {128, "Arial", "Tokyo \x93\x8C\x8B\x9E", "Tokyo 東京"}, // a Latin face: its own letters, kanji beside
    };
    // Each case overwrites text.pdf and text.svg; with KEEP set, those of the last case remain.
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
        // The SVG keeps the string, and the face's name as the file gives it, in Unicode.
        const std::string svg = write(picture, render::VectorFormat::Svg, dir.path / "text.svg");
        // The angle brackets on both sides require the whole string to be the content of one
        // element, so a string split into separately placed pieces, or written as numeric
        // character references, fails here.
        EXPECT_NE(svg.find(std::string(">") + c.text + "<"), std::string::npos) << c.charset << ": " << svg;
        // A first byte of 0x82 picks out the one case whose face name is itself in Shift JIS. The
        // SVG must name the face in decoded characters, so the character set has to be applied to
        // the name as well as to the text.
        if (c.face[0] == '\x82') {
            EXPECT_NE(svg.find("font-family=\"'ＭＳ 明朝'"), std::string::npos) << svg;
        }
    }
}

// Covers a Picture that carries an image and no metafile, then what happens when the receiver of
// the bytes says no.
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
    // Drawn at 40 x 20, each of the 4 x 2 pixels covers a 10 x 10 square. The points (5, 5) and
    // (35, 15) are the middles of the first and the last square, away from edges where neighbours
    // may blend: red, and the magenta that ends the array.
    EXPECT_EQ(back.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(back.pixel(35, 15) & 0xFFFFFF, 0xFF00FFu);

    // Refusing the first piece must stop the writer and come back as an error, not as a success
    // with a short file.
    const Status refused = render::writeVector(bitmap, render::VectorFormat::Pdf, 0, 0,
                                               [](std::span<const uint8_t>) { return false; });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, ErrorKind::CannotWrite);
}

// A <text> element of our SVG: its characters, and its chunks (the whole text, or its <tspan>s), each with
// the index of its first character and where that character's origin lands on the page.
struct SvgText {
    // The text is kept as it stands in the file, entities included, so an ampersand counts as the
    // five characters of its entity. A chunk's first is an offset into this string, and equals the
    // index of a glyph only while no entity or multi-byte character comes before it.
    std::string text, attributes;
    struct Chunk {
        size_t first;
        PointF origin;
    };
    std::vector<Chunk> chunks;
};

// Gives the quoted value, or an empty string when the attribute is absent. The leading space in
// the pattern keeps a search for "y" from matching the end of a longer attribute name. The name
// goes into the regex as it is, so it must hold no special characters.
std::string attribute(const std::string& attributes, const char* name) {
    std::smatch m;
    const std::regex pattern(std::string(" ") + name + "=\"([^\"]*)\"");
    return std::regex_search(attributes, m, pattern) ? m[1].str() : std::string();
}

// Reads the <text> elements back from the SVG and works out, from transform and x and y, where
// each piece of text lands on the page. Line breaks are not matched by the dot in the pattern, so
// an element must stand on one line to be found.
std::vector<SvgText> texts(const std::string& svg) {
    std::vector<SvgText> out;
    static const std::regex element("<text([^>]*)>(.*?)</text>"), tspan("<tspan([^>]*)>([^<]*)</tspan>");
    for (std::sregex_iterator it(svg.begin(), svg.end(), element), end; it != end; ++it) {
        SvgText t{"", (*it)[1], {}};
        // These defaults are the identity, so a part missing from the transform changes nothing.
        double tx = 0, ty = 0, angle = 0, stretch = 1;
        std::smatch m;
        // The match results point into this string, so it must be a named variable that lives as
        // long as they are read.
        const std::string transform = attribute(t.attributes, "transform");
        if (std::regex_search(transform, m, std::regex("translate\\(([-0-9.]+) ([-0-9.]+)\\)")))
            tx = std::stod(m[1]), ty = std::stod(m[2]);
        if (std::regex_search(transform, m, std::regex("rotate\\(([-0-9.]+)\\)")))
            angle = std::stod(m[1]) * std::numbers::pi / 180;
        if (std::regex_search(transform, m, std::regex("scale\\(([-0-9.]+) 1\\)"))) stretch = std::stod(m[1]);
        // Adds one piece. Its start is the length of the text gathered so far, so it must be
        // recorded before the piece is appended.
        auto chunk = [&](const std::string& attributes, const std::string& text) {
            // A transform list applies from right to left: stretch x first, then rotate, then
            // translate. With translate(30 150) rotate(-30), a character at x = 10, y = 0 lands at
            // 30 + 8.66 = 38.66 across and 150 - 5 = 145 down.
            const double x = std::stod(attribute(attributes, "x")) * stretch;
            const double y = std::stod(attribute(attributes, "y"));
            t.chunks.push_back({t.text.size(),
                                {tx + x * std::cos(angle) - y * std::sin(angle),
                                 ty + x * std::sin(angle) + y * std::cos(angle)}});
            t.text += text;
        };
        // The iterator over <tspan>s keeps positions in this string, so the body is copied into a
        // variable that outlasts the loop.
        const std::string body = (*it)[2];
        // Text without <tspan>s carries its position on the <text> element itself; otherwise each
        // <tspan> has its own x and y and makes a chunk. The default-built iterator "end" serves
        // both loops as the end mark.
        if (body.find("<tspan") == std::string::npos)
            chunk(t.attributes, body);
        else
            for (std::sregex_iterator s(body.begin(), body.end(), tspan); s != end; ++s)
                chunk((*s)[1], (*s)[2]);
        out.push_back(std::move(t));
    }
    return out;
}

// Escapement is in tenths of a degree, counter-clockwise, and is repeated as the orientation so
// that the letters turn with the line. Italic and underline share a word, underline in the high
// byte: hence 0x100.
Rec fontOf(const std::string& face, int height, int escapement, bool underline) {
    return {rec::CreateFontIndirect,
            cat({{w(height), 0, w(escapement), w(escapement), 700, uint16_t(underline ? 0x100 : 0), 0, 0, 0},
                 test::packBytes(face + '\0')})};
}

// TextOut, ExtTextOut with a widths array, a rotated bold font, underline, an opaque background and a clip.
std::vector<Rec> textDrawing() {
    // Six texts, in the order the test below lists them. The fonts take slots 0, 1 and 2. The
    // widths put the letters of "Spaced" at x = 10, 24, 39, 55, 72 and 90. The clip spans x 120 to
    // 220 and y 150 to 175, and the last text starts inside it, so despite its wording it still
    // yields a run.
    return {
        font("Times New Roman", -18),
        {rec::SelectObject, {0}},
        {rec::SetBkMode, {1}},
        textOut(10, 24, "Plain & <simple>"),
        {rec::ExtTextOut, cat({{w(50), w(10), 6, 0}, test::packBytes("Spaced"), {14, 15, 16, 17, 18, 19}})},
        fontOf("Arial", -16, 300, false),
        {rec::SelectObject, {1}},
        textOut(30, 150, "Turned"),
        fontOf("Courier New", -14, 0, true),
        {rec::SelectObject, {2}},
        textOut(120, 90, "Under"),
        {rec::SetBkMode, {2}},
        {rec::SetBkColor, colorRef(0xFFFF00)},
        textOut(120, 120, "Boxed"),
        {rec::IntersectClipRect, {w(175), w(220), w(150), w(120)}},
        textOut(120, 160, "Clipped away")};
}

// Compares positions by reading the SVG itself, so the main part needs no outside program; the
// checks with rsvg-convert and Inkscape are extras where those are installed.
TEST(VectorOutput, svg_text_is_text_at_the_raster_canvass_glyph_origins) {
    Folder dir;
    auto mf =
        parseMetafile(test::buildMetafile(test::Build{textDrawing(), test::Placeable{0, 0, 240, 200, 96}}));
    ASSERT_TRUE(mf.ok());
    Picture picture;
    picture.kind = PictureKind::Metafile;
    picture.metafile = mf.value();
    picture.width = 240, picture.height = 200;
    const std::string svg = write(picture, render::VectorFormat::Svg, dir.path / "text.svg");
    // The runs the raster canvas draws, and where.
    std::vector<uint32_t> pixels(240 * 200);
    render::RasterCanvas drawn(pixels.data(), 240, 200, 240 * 4);
    // Stands between the player and the canvas and keeps the text runs it is given, with the
    // origin of each glyph.
    test::KeepingRuns spy(drawn);
    // Played into a box of the frame's own size, so the origins are in the same pixels as the
    // SVG's coordinates.
    playMetafile(*mf.value(), spy, {0, 0, 240, 200});

    const std::vector<SvgText> found = texts(svg);
    // The loop indexes both lists and the array of six strings by the same k, so the counts must
    // agree before it starts.
    ASSERT_EQ(found.size(), spy.runs.size());
    ASSERT_EQ(found.size(), 6u);
    const char* const strings[] = {
        "Plain &amp; &lt;simple&gt;", "Spaced", "Turned", "Under", "Boxed", "Clipped away"};
    for (size_t k = 0; k < found.size(); ++k) {
        EXPECT_EQ(found[k].text, strings[k]);
        for (const SvgText::Chunk& c : found[k].chunks) {
            // The offset is checked before it is used as an index. The string with entities is a
            // single chunk starting at 0, so its escapes do not shift the comparison.
            ASSERT_LT(c.first, spy.runs[k].origins.size()) << strings[k];
            EXPECT_NEAR(c.origin.x, spy.runs[k].origins[c.first].x, 0.5) << strings[k] << " " << c.first;
            EXPECT_NEAR(c.origin.y, spy.runs[k].origins[c.first].y, 0.5) << strings[k] << " " << c.first;
        }
    }
    // Text the face lays out itself is one piece; the widths array places "Spaced" glyph by glyph.
    EXPECT_EQ(found[0].chunks.size(), 1u);
    EXPECT_EQ(found[1].chunks.size(), 6u);
    EXPECT_NE(found[0].attributes.find("font-family=\"'Times New Roman', "), std::string::npos);
    EXPECT_NE(found[0].attributes.find(", serif\""), std::string::npos);
    // An escapement of 300 is 30 degrees counter-clockwise; y grows downwards in SVG, where
    // positive angles turn clockwise, so the sign flips.
    EXPECT_NE(found[2].attributes.find("rotate(-30)"), std::string::npos);
    EXPECT_NE(found[2].attributes.find("font-weight=\"700\""), std::string::npos);
    EXPECT_NE(found[3].attributes.find("text-decoration=\"underline\""), std::string::npos);
    EXPECT_NE(found[3].attributes.find("monospace"), std::string::npos);
    // The opaque background is a yellow box before its text; the clipped text sits in a clip's group.
    const size_t boxed = svg.find(">Boxed<"), yellow = svg.find("fill=\"#ffff00\"");
    // SVG paints in document order, so a box written after its text would cover it. If the box is
    // missing, find gives npos, the largest value, and the comparison fails too.
    EXPECT_LT(yellow, boxed);
    EXPECT_LT(svg.find("<g clip-path="), svg.find(">Clipped away<"));
    EXPECT_EQ(svg.find("<symbol"), std::string::npos);

    if (have("rsvg-convert")) {
        run("rsvg-convert -o " + (dir.path / "text.png").string() + " " + (dir.path / "text.svg").string());
        const QImage back(QString::fromStdString((dir.path / "text.png").string()));
        ASSERT_EQ(back.size(), QSize(240, 200));
        const auto raster = render::renderMetafile(*picture.metafile, 0, 0);
        ASSERT_TRUE(raster.ok());
        // Another program's fonts (fontconfig's Liberation faces for the Windows names) give other glyph
        // shapes at the same places: compared a few glyphs to a cell.
        const QImage png = asQImage(raster.value());
        // Shrinking 240 x 200 to 30 x 25 averages blocks of 8 x 8 pixels, which evens out
        // differences in letter shape and still shows text that is missing or out of place.
        auto coarse = [](const QImage& image) {
            return test::onWhite(image).scaled(30, 25, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        };
        EXPECT_LT(test::difference(coarse(back), coarse(png)), 0.06);
    }
    if (have("inkscape")) {
        // Inkscape's own list of the objects it read: the six runs are text objects.
        const std::string objects = run("HOME=" + dir.path.string() + " inkscape --query-all " +
                                        (dir.path / "text.svg").string() + " 2>/dev/null");
        // Each line of the listing begins with an object's id. Lines that start with "text" are
        // counted; the <tspan>s inside them have other ids and do not add to the number.
        int textObjects = 0;
        std::istringstream lines(objects);
        for (std::string line; std::getline(lines, line);)
            textObjects += line.rfind("text", 0) == 0;
        EXPECT_EQ(textObjects, 6) << objects;
    }
}

// A packed DIB whose bits are a PNG stream (BI_PNG) of one colour.
std::vector<uint8_t> pngDib(int width, int height, uint32_t argb) {
    // A single colour compresses to very little, so the record stays small however many pixels it
    // decodes to; the budget test below depends on that.
    Image image;
    image.width = width, image.height = height;
    image.pixels = allocatePixels(size_t(width) * size_t(height));
    std::fill_n(image.pixels.get(), size_t(width) * size_t(height), argb);
    std::vector<uint8_t> png;
    EXPECT_TRUE(writePng(image, [&](std::span<const uint8_t> piece) {
                    png.insert(png.end(), piece.begin(), piece.end());
                    return true;
                }).ok());
    // A depth of 0 and no rows leave a header with the size alone: for this kind of DIB the depth
    // is given by the PNG stream that follows.
    auto dib = test::makeDib(width, height, 0, {}, {});
    // The compression field is a little-endian 32-bit number at offset 16 of the header, so its
    // value goes into the first of its four bytes.
    dib[16] = 5; // BI_PNG
    dib.insert(dib.end(), png.begin(), png.end());
    return dib;
}

// Style 5 is BS_DIBPATTERN and the 0 after it says that the colours are RGB values and not palette
// indices.
Rec patternBrush(int side, uint32_t argb) {
    return {rec::DibCreatePatternBrush, cat({{5, 0}, test::bytesToWords(pngDib(side, side, argb))})};
}
// The operation 0x00F00021 is stored low word first, followed by height, width, y and x.
Rec patBlt(int x, int y) {
    return {rec::PatBlt, {0x0021, 0x00F0, 1, 1, w(y), w(x)}}; // PATCOPY, 1 x 1
}
// After the operation, low word first, come the colour usage, the source's height, width, y and x,
// and the same four for the destination. Source and destination are both squares here.
Rec stretchDib(const std::vector<uint8_t>& dib, int side, int x, int y, int size) {
    return {rec::StretchDib, cat({{0x0020, 0x00CC, 0, w(side), w(side), 0, 0, w(size), w(size), w(y), w(x)},
                                  test::bytesToWords(dib)})};
}

// Counts by searching on from one character past each match.
size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The width and height of each PNG embedded in an SVG, read from its IHDR.
std::vector<std::pair<int, int>> embeddedPngSizes(const std::string& svg) {
    std::vector<std::pair<int, int>> out;
    const std::string marker = "data:image/png;base64,";
    for (size_t at = svg.find(marker); at != std::string::npos; at = svg.find(marker, at + 1)) {
        // Decodes just the first 24 bytes: 8 of signature, 4 of length, 4 of chunk type, then
        // width at 16 and height at 20. That takes 32 base64 characters, which must follow the
        // marker without a break.
        static const std::string alphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::vector<uint8_t> bytes;
        uint32_t bits = 0;
        int count = 0;
        for (size_t k = at + marker.size(); bytes.size() < 24; ++k) {
            // Each character adds six bits, and a byte is taken off the top once eight are
            // waiting. "iV" is 34 and 21: 34 * 64 + 21 = 2197, and shifted right by 4 that is 137,
            // or 0x89, the first byte of a PNG. Older bits left above are cut off by the cast to
            // uint8_t.
            bits = bits << 6 | uint32_t(alphabet.find(svg[k]));
            if ((count += 6) >= 8) bytes.push_back(uint8_t(bits >> (count -= 8)));
        }
        auto be32 = [&](size_t k) {
            return int(bytes[k] << 24 | bytes[k + 1] << 16 | bytes[k + 2] << 8 | bytes[k + 3]);
        };
        out.push_back({be32(16), be32(20)});
    }
    return out;
}

TEST(VectorOutput, a_brush_or_bitmap_is_one_resource_however_often_it_is_drawn) {
    Folder dir;
    std::vector<Rec> records = {patternBrush(300, 0xFF3366CC), {rec::SelectObject, {0}}};
    for (int k = 0; k < 12; ++k)
        records.push_back(patBlt(5 + k * 3, 5));
    // One bitmap in three blits, each record with its own copy of the bits, and a second bitmap once.
    const std::vector<uint8_t> dib =
        test::makeDib(2, 2, 24, {}, {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}});
    for (int k = 0; k < 3; ++k)
        records.push_back(stretchDib(dib, 2, 10 + 30 * k, 30, 20));
    records.push_back(
        stretchDib(test::makeDib(2, 2, 24, {}, {{9, 9, 9, 0, 0, 0}, {0, 0, 0, 9, 9, 9}}), 2, 10, 60, 10));
    const Picture picture = metafilePicture(records);
    const std::string svg = write(picture, render::VectorFormat::Svg, dir.path / "r.svg");
    // One pattern, referred to by all twelve blits. The <use> elements are the three draws of the
    // first bitmap and the one of the second; the tile is reached through its pattern instead.
    EXPECT_EQ(occurrences(svg, "<pattern"), 1u);
    EXPECT_EQ(occurrences(svg, "url(#p"), 12u);
    EXPECT_EQ(occurrences(svg, "<image"), 3u); // the tile, the first bitmap, the second
    EXPECT_EQ(occurrences(svg, "<use"), 4u);
    // The 300 x 300 tile only ever shows on the 120 x 80 page: that much of it is embedded.
    ASSERT_FALSE(embeddedPngSizes(svg).empty());
    // The tile comes first because its blits are played first. Its sides are cut to the page's,
    // 300 to 120 and 300 to 80.
    EXPECT_EQ(embeddedPngSizes(svg)[0], (std::pair{120, 80}));
    if (have("pdfimages")) {
        // The PDF too holds three images (the tile's inside its pattern), the first bitmap's drawn three
        // times.
        const std::string pdf = write(picture, render::VectorFormat::Pdf, dir.path / "r.pdf");
        EXPECT_EQ(occurrences(pdf, "/Subtype /Image"), 3u);
        std::set<std::string> objects;
        std::istringstream list(run("pdfimages -list " + (dir.path / "r.pdf").string()));
        for (std::string line; std::getline(list, line);) {
            std::istringstream fields(line);
            std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
            // In the listing the third column is the type and the eleventh the object number. The
            // size test skips the ruler line, and the heading has "type" in the third column. A
            // set is used because one object drawn three times is listed three times.
            if (f.size() > 10 && f[2] == "image") objects.insert(f[10]);
        }
        // Two numbers: the first bitmap, shared by its three draws, and the second. The third
        // image found above is the tile, held in the pattern rather than drawn as an image on the
        // page.
        EXPECT_EQ(objects.size(), 2u);
    }
}

TEST(VectorOutput, a_bitmap_is_embedded_at_twice_the_density_the_page_shows_it_at) {
    Folder dir;
    // 400 x 400 bits shown in 20 x 20 pixels: 40 x 40 is all the page needs.
    std::vector<std::vector<uint8_t>> rows(400, std::vector<uint8_t>(1200, 0x80));
    const Picture picture =
        metafilePicture({stretchDib(test::makeDib(400, 400, 24, {}, rows), 400, 10, 10, 20)});
    const std::string svg = write(picture, render::VectorFormat::Svg, dir.path / "d.svg");
    // Twice the 20 pixels shown gives 40 a side. Comparing the whole list also checks that nothing
    // else was embedded.
    EXPECT_EQ(embeddedPngSizes(svg), (std::vector<std::pair<int, int>>{{40, 40}}));
    // A bitmap file's page at a thumbnail's size.
    Picture bitmap;
    bitmap.kind = PictureKind::Bitmap;
    bitmap.width = 400, bitmap.height = 200;
    Image image;
    image.width = 400, image.height = 200;
    image.pixels = allocatePixels(400 * 200);
    std::fill_n(image.pixels.get(), 400 * 200, 0xFF00AA00);
    bitmap.images.push_back(image);
    // Here the page is 40 x 20, so the 400 x 200 image goes in at 80 x 40.
    EXPECT_EQ(embeddedPngSizes(write(bitmap, render::VectorFormat::Svg, dir.path / "b.svg", 40, 20)),
              (std::vector<std::pair<int, int>>{{80, 40}}));
    if (have("pdfimages")) {
        write(picture, render::VectorFormat::Pdf, dir.path / "d.pdf");
        write(bitmap, render::VectorFormat::Pdf, dir.path / "b.pdf", 40, 20);
        // The columns are right-aligned, so the spaces on both sides make the whole numbers match,
        // and 400 is not taken for 40.
        EXPECT_NE(run("pdfimages -list " + (dir.path / "d.pdf").string()).find("    40    40 "),
                  std::string::npos);
        EXPECT_NE(run("pdfimages -list " + (dir.path / "b.pdf").string()).find("    80    40 "),
                  std::string::npos);
    }
}

// Reaching the work limit is not a write error: the writer stops playing records, closes the
// document properly, and tells of the stop in the report.
TEST(VectorOutput, what_the_writer_embeds_is_charged_to_the_budget_and_stops_a_page_whole) {
    // A hundred brushes of a megapixel each, one dot apiece: little to rasterise, much to embed.
    std::vector<Rec> records;
    for (int k = 0; k < 100; ++k) {
        // Each brush gets its own colour, so none can share an embedded image with another. From k
        // = 64 on the product passes 255 and carries into red: k = 99 gives 396, or 0x18C, and the
        // colour 0xFF018C00, still unlike the rest.
        records.push_back(patternBrush(1024, 0xFF000000u | uint32_t(k * 4) << 8));
        records.push_back({rec::SelectObject, {0}});
        records.push_back(patBlt(k, k));
        // Deleting the brush frees slot 0 for the next one, which is why the selection above can
        // use 0 in each round.
        records.push_back({rec::DeleteObject, {0}});
    }
    // The page is as large as a tile, so the tiles cannot be cut down to a smaller page and their
    // full size counts against the budget.
    auto mf = parseMetafile(test::buildMetafile(test::Build{records, test::Placeable{0, 0, 1024, 1024, 96}}));
    ASSERT_TRUE(mf.ok());
    Picture picture;
    picture.kind = PictureKind::Metafile;
    picture.metafile = mf.value();
    picture.width = 1024, picture.height = 1024;
    for (const auto format : {render::VectorFormat::Svg, render::VectorFormat::Pdf}) {
        std::string bytes;
        PlayReport report;
        const Status status = render::writeVector(
            picture, format, 0, 0,
            [&](std::span<const uint8_t> piece) {
                bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
                return true;
            },
            &report);
        // The status covers the writing of bytes, which went well; the cut short drawing is seen
        // in the report alone.
        ASSERT_TRUE(status.ok());
        EXPECT_FALSE(report.complete);
        ASSERT_TRUE(report.error.has_value());
        EXPECT_EQ(report.error->kind, ErrorKind::WorkLimit);
        // A round is four records, so more than eight means that at least two brushes went through
        // before the limit struck.
        EXPECT_GT(report.records, 8u);
        if (format == render::VectorFormat::Svg) {
            // The closing tag and its newline are seven characters; finding them at the very end
            // shows that the stopped page is still a whole document.
            EXPECT_EQ(bytes.substr(bytes.size() - 7), "</svg>\n");
            EXPECT_GT(occurrences(bytes, "<pattern"), 2u);
        } else {
            // The PDF's end marker is written after its cross-reference table, so its presence
            // shows that the file was finished.
            EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
        }
    }
}

} // namespace
} // namespace orvane::pictures::wmf
