// orvane-render as other tools call it: the real binary, its exit status, its one line of stderr.
#include "tests/support/ico_builder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using orvane::testing::iconFile;
using orvane::testing::solidEntry;

// Gives a test a fresh folder of its own, which holds its inputs, the output picture and the
// captured stderr. write() and path() name files in it, run() starts the tool on them, and
// TearDown removes the lot.
class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in the buffer it is handed, so the pattern has to be a
        // writable string that lives until the call.
        std::string pattern = (fs::temp_directory_path() / "orvane-render-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path path = folder_ / name;
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the tool starts.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    struct Run {
        int status;
        std::string stderrText;
    };
    // Arguments are single-quoted for the shell; none of these paths holds a quote.
    Run run(const std::vector<std::string>& args) {
        std::string command = "'" + std::string(ORVANE_RENDER) + "'";
        for (const std::string& arg : args)
            command += " '" + arg + "'";
        // The redirection empties the file at the start of a run, so a test that loops over cases
        // reads the current case's line and not an earlier one.
        command += " 2>'" + path("stderr.txt") + "'";
        // std::system hands back a wait status, not the exit code, which WEXITSTATUS takes out of
        // it. Without a normal exit the result is -1, which matches no status the tests expect.
        const int raw = std::system(command.c_str());
        std::ifstream in(path("stderr.txt"));
        std::stringstream text;
        text << in.rdbuf();
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
    }

    fs::path folder_;
};

// The entries differ in size and colour, so the output tells which was taken: 16 x 16 opaque blue
// covers 256 pixels, 32 x 12 half-transparent green covers 384 though it is less tall.
std::vector<uint8_t> twoSizeIcon() {
    return iconFile({solidEntry(16, 16, 0xFF0000FF), solidEntry(32, 12, 0x8000FF00)});
}

TEST_F(RenderTest, writes_the_full_picture_at_its_natural_size_with_alpha) {
    const std::string input = write("two.ico", twoSizeIcon());
    const Run result = run({input, path("out.png")});
    ASSERT_EQ(result.status, 0) << result.stderrText;
    EXPECT_EQ(result.stderrText, "");
    QImage png(QString::fromStdString(path("out.png")), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(32, 12)); // the larger entry
    EXPECT_TRUE(png.hasAlphaChannel());
    // pixel() gives straight alpha here: green has to come back as 0xFF beside alpha 0x80, not
    // darkened by premultiplying.
    EXPECT_EQ(png.pixel(5, 5), 0x8000FF00u);
}

TEST_F(RenderTest, size_fills_the_box_and_thumbnail_fits_within_it) {
    const std::string input = write("two.ico", twoSizeIcon());
    struct Case {
        std::vector<std::string> options;
        QSize expected;
    };
    // --size ignores the 32 x 12 shape while --thumbnail keeps it: 16 halves both sides to 16 x 6,
    // and 2 gives a height of 12 * 2 / 32 = 0.75, which must end as 1 and not 0. A value may
    // follow a space or an equals sign.
    const Case cases[] = {
        {{"--size", "7x3"}, QSize(7, 3)},      {{"--size=100x200"}, QSize(100, 200)},
        {{"--thumbnail", "16"}, QSize(16, 6)}, {{"--thumbnail=128"}, QSize(32, 12)}, // never enlarged
        {{"--thumbnail", "2"}, QSize(2, 1)},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.begin(), {input, path("out.png")});
        const Run result = run(args);
        ASSERT_EQ(result.status, 0) << c.options[0] << ": " << result.stderrText;
        EXPECT_EQ(QImage(QString::fromStdString(path("out.png")), "PNG").size(), c.expected) << c.options[0];
    }
}

TEST_F(RenderTest, size_scales_smoothly_as_the_preview_box_does) {
    // Red beside blue, four times as wide: the ends keep their colours, the middle blends them.
    orvane::testing::IconDibSpec dib;
    dib.width = 2;
    dib.height = 1;
    dib.values = {0xFFFF0000, 0xFF0000FF};
    const std::string input = write("pair.ico", iconFile({{.data = orvane::testing::iconDib(dib)}}));
    const Run result = run({input, path("out.png"), "--size", "8x2"});
    ASSERT_EQ(result.status, 0) << result.stderrText;
    const QImage png(QString::fromStdString(path("out.png")), "PNG");
    ASSERT_EQ(png.size(), QSize(8, 2));
    EXPECT_EQ(png.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(png.pixel(7, 1), 0xFF0000FFu);
    // Column 4 is the first one right of the seam. Taking the nearest stored pixel would make it
    // pure blue, so some red here shows that the two were blended.
    const QRgb middle = png.pixel(4, 0);
    EXPECT_EQ(qAlpha(middle), 255);
    EXPECT_GT(qRed(middle), 0);
    EXPECT_GT(qBlue(middle), 0);
}

// A standard metafile: window extent 200 x 100, then "Hi" at (10, 10) in the default font.
std::vector<uint8_t> textMetafile() {
    using orvane::testing::put16;
    using orvane::testing::put32;
    std::vector<uint8_t> records;
    // A record starts with its length in 16-bit words, low half first, and the length counts
    // itself: 2 for the length, 1 for the function, 2 for the extents make 5.
    for (uint32_t word : {5u, 0u, 0x020Cu, 100u, 200u})
        put16(records, word); // META_SETWINDOWEXT (y, x)
    for (uint32_t word : {7u, 0u, 0x0521u, 2u})
        put16(records, word); // META_TEXTOUT, 2 characters
    // Two characters fill one word exactly, so no padding byte is needed before the coordinates.
    records.insert(records.end(), {'H', 'i'});
    for (uint32_t word : {10u, 10u})
        put16(records, word); // y, x
    for (uint32_t word : {3u, 0u, 0u})
        put16(records, word); // META_EOF
    std::vector<uint8_t> wmf;
    put16(wmf, 1);
    put16(wmf, 9);
    put16(wmf, 0x0300);
    // The file's length is in words too: 9 for this header and 5 + 7 + 3 for the records make 24.
    // The 7 written after the object count is the longest record, the text.
    put32(wmf, uint32_t(9 + records.size() / 2));
    put16(wmf, 0);
    put32(wmf, 7);
    put16(wmf, 0);
    wmf.insert(wmf.end(), records.begin(), records.end());
    return wmf;
}

TEST_F(RenderTest, metafiles_with_text_render_without_a_display) {
    const std::string input = write("text.wmf", textMetafile());
    const Run result = run({input, path("out.png")});
    ASSERT_EQ(result.status, 0) << result.stderrText;
    const QImage png(QString::fromStdString(path("out.png")), "PNG");
    ASSERT_EQ(png.size(), QSize(200, 100));
    // Alpha has to be tested beside darkness, since a fully transparent pixel with zero colour
    // bits has a grey value of 0 and would pass for black ink.
    int ink = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ink += qAlpha(png.pixel(x, y)) != 0 && qGray(png.pixel(x, y)) < 128;
    EXPECT_GT(ink, 10); // the two letters, in black
}

TEST_F(RenderTest, failures_exit_non_zero_with_one_line_and_no_output) {
    const std::string icon = write("two.ico", twoSizeIcon());
    const std::string text = write("notes.bmp", {'h', 'i', '\n'});
    fs::create_directory(path("folder.ico"));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string line; // the whole of stderr
    };
    // Status 1 stands for an input that is no readable picture, 2 for a wrong command line, 3 for
    // an output that cannot be written. An empty line means that the wording is left open, and
    // just the prefix and the single newline are checked.
    const std::string out = path("out.png");
    const Case cases[] = {
        {{text, out}, 1, "orvane-render: " + text + ": not a bitmap, icon or metafile\n"},
        {{path("folder.ico"), out},
         1,
         "orvane-render: " + path("folder.ico") + ": a folder, not a picture file\n"},
        {{path("missing.ico"), out}, 1, "orvane-render: " + path("missing.ico") + ": no such file\n"},
        {{icon, path("no/such/folder/out.png")}, 3, ""},
        {{icon}, 2, ""},
        {{icon, out, "--size", "0x5"}, 2, ""},
        {{icon, out, "--size", "12"}, 2, ""},
        {{icon, out, "--thumbnail", "-4"}, 2, ""},
        {{icon, out, "--size", "4x4", "--thumbnail", "4"}, 2, ""},
        {{icon, out, "--colour"}, 2, ""},
    };
    for (const Case& c : cases) {
        const Run result = run(c.args);
        EXPECT_EQ(result.status, c.status) << c.args[0];
        if (!c.line.empty()) {
            EXPECT_EQ(result.stderrText, c.line);
        } else {
            EXPECT_TRUE(result.stderrText.starts_with("orvane-render: ")) << result.stderrText;
            EXPECT_EQ(std::count(result.stderrText.begin(), result.stderrText.end(), '\n'), 1)
                << result.stderrText;
        }
        // The cases share one output path and none of them may create it, so a file left by one
        // case would also fail those after it.
        EXPECT_FALSE(fs::exists(out)) << c.args[0];
        EXPECT_FALSE(fs::exists(path("no/such/folder/out.png")));
    }
}

} // namespace
