// orvane-render as other tools call it: the real binary, its exit status, its one line of stderr.
#include "pictures/load.h"
#include "pictures/scale.h"
#include "tests/tools/orvane_render/render_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

namespace fs = std::filesystem;
using orvane::testing::iconFile;
using orvane::testing::linesOf;
using orvane::testing::readPng;
using orvane::testing::readText;
using orvane::testing::RenderTest;
using orvane::testing::solidEntry;
using orvane::testing::textMetafile;
using orvane::testing::twoSizeIcon;

// Drives the real binary through single and batch conversions and reads the results back with Qt,
// or with desktop tools for SVG and PDF. Each test writes its inputs into the fixture's private
// folder, builds a command line, then checks the exit status, stderr and the files left behind.
// The statuses follow one scheme: 1 for an input that cannot be read, 2 for bad arguments, 3 for
// an output that cannot be written. Tests that need a full or read-only file system mount one in a
// mount namespace of its own, and skip where that is not permitted.
TEST_F(RenderTest, writes_the_full_picture_at_its_natural_size_with_alpha) {
    const std::string input = write("two.ico", twoSizeIcon());
    const Run result = run({input, path("out.png")});
    ASSERT_EQ(result.status, 0) << result.stderrText;
    EXPECT_EQ(result.stderrText, "");
    // Loaded directly and not through readPng, which converts to ARGB32 and would make the alpha
    // check below pass for any file.
    QImage png(QString::fromStdString(path("out.png")), "PNG");
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.size(), QSize(32, 12)); // the larger entry
    EXPECT_TRUE(png.hasAlphaChannel());
    // Half-transparent green is the larger entry's colour; the 16 x 16 entry is opaque blue, so
    // this also tells which one was drawn.
    EXPECT_EQ(png.pixel(5, 5), 0x8000FF00u);
}

TEST_F(RenderTest, size_fills_the_box_and_thumbnail_fits_within_it) {
    const std::string input = write("two.ico", twoSizeIcon());
    struct Case {
        std::vector<std::string> options;
        QSize expected;
    };
    // --size gives exactly the box asked for, even when that changes the proportions of the 32 x
    // 12 picture. --thumbnail keeps them: 16 wide gives 12 * 16 / 32 = 6 high, and 2 wide gives
    // 0.75, which becomes 1 and not 0. Both the "--size 7x3" and the "--size=7x3" spelling are
    // covered.
    const Case cases[] = {
        {{"--size", "7x3"}, QSize(7, 3)},      {{"--size=100x200"}, QSize(100, 200)},
        {{"--thumbnail", "16"}, QSize(16, 6)}, {{"--thumbnail=128"}, QSize(32, 12)}, // never enlarged
        {{"--thumbnail", "2"}, QSize(2, 1)},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        // The paths go in front, so the options here are parsed after the positional arguments.
        args.insert(args.begin(), {input, path("out.png")});
        const Run result = run(args);
        ASSERT_EQ(result.status, 0) << c.options[0] << ": " << result.stderrText;
        EXPECT_EQ(QImage(QString::fromStdString(path("out.png")), "PNG").size(), c.expected) << c.options[0];
    }
}

TEST_F(RenderTest, size_scales_smoothly_as_the_preview_box_does) {
    // Red beside blue, four times as wide: the ends keep their colours, the middle blends them.
    orvane::testing::IconDibFixture dib;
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
    // Column 4 is the first one over the blue half. Taking the nearest source pixel would give
    // pure blue there, so any red proves that the two were blended.
    const QRgb middle = png.pixel(4, 0);
    EXPECT_EQ(qAlpha(middle), 255);
    EXPECT_GT(qRed(middle), 0);
    EXPECT_GT(qBlue(middle), 0);
}

TEST_F(RenderTest, metafiles_with_text_render_without_a_display) {
    const std::string input = write("text.wmf", textMetafile());
    const Run result = run({input, path("out.png")});
    ASSERT_EQ(result.status, 0) << result.stderrText;
    const QImage png(QString::fromStdString(path("out.png")), "PNG");
    // The size is the metafile's window extent, 200 x 100, taken as pixels.
    ASSERT_EQ(png.size(), QSize(200, 100));
    int ink = 0;
    // The text starts at (10, 10), so this corner holds it. The alpha test is needed because a
    // fully transparent pixel can have a grey value of 0 and would count as black ink.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ink += qAlpha(png.pixel(x, y)) != 0 && qGray(png.pixel(x, y)) < 128;
    EXPECT_GT(ink, 10); // the two letters, in black
}

TEST_F(RenderTest, failures_exit_non_zero_with_one_line_and_no_output) {
    const std::string icon = write("two.ico", twoSizeIcon());
    // The name says bitmap but the bytes are plain text, so the refusal must come from the
    // content.
    const std::string text = write("notes.bmp", {'h', 'i', '\n'});
    fs::create_directory(path("folder.ico"));
    struct Case {
        std::vector<std::string> args;
        int status;
        // When empty, only the "orvane-render: " prefix and the single newline are checked, not
        // the wording.
        std::string line; // the whole of stderr
    };
    const std::string out = path("out.png");
    // The argument errors cover a missing output, a zero width, a size without its "x", a negative
    // thumbnail, two size options at once and an unknown option.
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
        // No case may create this file and nothing removes it between cases, so one left behind
        // would fail the later cases as well.
        EXPECT_FALSE(fs::exists(out)) << c.args[0];
        EXPECT_FALSE(fs::exists(path("no/such/folder/out.png")));
    }
}

TEST_F(RenderTest, links_no_qt) {
    // ldd lists what the loader resolves at start, including the libraries of libraries. A module
    // loaded later at run time is not in that list.
    const Run result = runShell("ldd '" + std::string(ORVANE_RENDER) + "' >'" + path("ldd.txt") + "'");
    ASSERT_EQ(result.status, 0) << result.stderrText;
    const std::string libraries = readText(path("ldd.txt"));
    // Finding libc shows that ldd really produced a list; without this, an empty one would pass
    // the Qt check.
    EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libQt"), std::string::npos) << libraries;
}

// The output's extension (or a batch's --format) picks PNG, SVG or PDF; the size options scale the page.
TEST_F(RenderTest, svg_and_pdf_outputs_hold_the_page_at_the_asked_size) {
    const std::string metafile = write("words.wmf", textMetafile());
    const std::string icon = write("two.ico", twoSizeIcon());
    // The page read back as pixels at 96 per inch, by the tools a desktop has.
    auto pageSize = [&](const std::string& file) {
        // The suffix is matched in both cases because one output below is named b.PDF.
        const bool pdf = file.ends_with(".pdf") || file.ends_with(".PDF");
        const std::string back = path("back.png");
        // Without this, a converter that wrote nothing would leave the previous case's picture to
        // be measured.
        fs::remove(back);
        // pdftoppm adds ".png" to the name it is given, so it gets "back" and rsvg-convert gets
        // the full name. PDF pages are measured in points, 72 to the inch: a page 150 points wide
        // comes back as 150 * 96 / 72 = 200 pixels.
        const std::string command =
            pdf ? "pdftoppm -r 96 -singlefile -png '" + file + "' '" + path("back") + "'"
                : "rsvg-convert '" + file + "' -o '" + back + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return readPng(back).size();
    };
    struct Case {
        std::vector<std::string> args;
        std::string output;
        QSize page;
    };
    // The first three choose the format by the output's extension, one of them in capitals. The
    // batch cases choose it with --format and take the output's name from the input, so words.wmf
    // gives words.pdf.
    const Case cases[] = {
        {{metafile, path("a.svg")}, path("a.svg"), QSize(200, 100)},
        {{metafile, path("b.PDF"), "--size", "400x300"}, path("b.PDF"), QSize(400, 300)},
        {{icon, path("c.pdf"), "--thumbnail", "16"}, path("c.pdf"), QSize(16, 6)},
        {{"--to", folder_.string(), "--format", "svg", icon}, path("two.svg"), QSize(32, 12)},
        {{"--to", folder_.string(), "--format=pdf", "--size", "50x20", metafile},
         path("words.pdf"),
         QSize(50, 20)},
    };
    for (const Case& c : cases) {
        const Run result = run(c.args);
        ASSERT_EQ(result.status, 0) << c.output << ": " << result.stderrText;
        EXPECT_EQ(pageSize(c.output), c.page) << c.output;
    }
    // The page sizes alone would not show the container, so the first bytes confirm that each
    // extension gave its own format.
    EXPECT_TRUE(readText(path("a.svg")).starts_with("<?xml"));
    EXPECT_TRUE(readText(path("b.PDF")).starts_with("%PDF-"));
}

TEST_F(RenderTest, thumbnail_pixels_are_the_scalers_own) {
    // A picture with edges and alpha, shrunk and grown: the output holds exactly what scaleImage makes.
    orvane::testing::IconDibFixture dib;
    dib.width = 9;
    dib.height = 5;
    // Every fourth pixel is a quarter opaque and the rest are solid, with a colour that changes at
    // each step: i = 1 gives 0xFF050B13 and i = 4 gives 0x40142C4C. As rows are 9 wide, the alpha
    // pattern shifts from row to row.
    for (uint32_t i = 0; i < 45; ++i)
        dib.values.push_back((i % 4 == 0 ? 0x40u : 0xFFu) << 24 | (i * 0x050B13u & 0xFFFFFF));
    const std::string input = write("card.ico", iconFile({{.data = orvane::testing::iconDib(dib)}}));
    // The test loads the same file through the library, so the expected pixels start from the same
    // decoded picture as the program's.
    auto picture = orvane::pictures::loadFile(input);
    ASSERT_TRUE(picture.ok());
    struct Case {
        std::vector<std::string> options;
        int width, height;
    };
    // Fitting 9 x 5 into 4 gives a height of 5 * 4 / 9 = 2.2, rounded to 2. The second case
    // enlarges both sides and does not keep the proportions.
    for (const Case& c : {Case{{"--thumbnail", "4"}, 4, 2}, Case{{"--size", "23x17"}, 23, 17}}) {
        std::vector<std::string> args = c.options;
        args.insert(args.begin(), {input, path("out.png")});
        const Run result = run(args);
        ASSERT_EQ(result.status, 0) << result.stderrText;
        auto want = orvane::pictures::scaleImage(picture.value().full(), c.width, c.height);
        ASSERT_TRUE(want.ok());
        const QImage png = readPng(path("out.png"));
        ASSERT_EQ(png.size(), QSize(c.width, c.height));
        // Pixels are stored row by row without padding, so (x, y) is at y * width + x. ASSERT
        // stops at the first difference, which keeps one wrong scale from printing hundreds of
        // lines.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ(png.pixel(x, y), want.value().pixels[size_t(y) * c.width + x]) << x << "," << y;
    }
}

TEST_F(RenderTest, a_metafile_cut_short_is_written_as_far_as_it_goes_with_a_warning) {
    std::vector<uint8_t> cut = textMetafile(true);
    // The last 6 bytes are the end record and the 4 before them the text's y and x, so the text
    // record keeps its letters but loses its position.
    cut.resize(cut.size() - 10); // inside the text record, after the frame; the header still counts them
    const std::string input = write("cut.wmf", cut);
    const Run result = run({input, path("out.png")});
    // A partial picture counts as success; the warning on stderr is the only sign that something
    // is lost.
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.stderrText.starts_with("orvane-render: " + input + ": warning: "))
        << result.stderrText;
    EXPECT_EQ(std::count(result.stderrText.begin(), result.stderrText.end(), '\n'), 1) << result.stderrText;
    // The window extent comes before the cut, so the page keeps its full size.
    EXPECT_EQ(readPng(path("out.png")).size(), QSize(200, 100));
}

TEST_F(RenderTest, a_device_or_fifo_output_is_written_in_place_and_never_replaced) {
    const std::string input = write("two.ico", twoSizeIcon());
    // A private full device (the system's own is never touched); CI runs as root, elsewhere it is skipped.
    const std::string full = path("full");
    // Where mknod is not permitted only this block is passed over; the FIFO half below needs no
    // privilege and still runs.
    if (::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
        const Run result = run({input, full});
        EXPECT_EQ(result.status, 3);
        EXPECT_EQ(result.stderrText,
                  "orvane-render: " + input + ": cannot write " + full + ": No space left on device\n");
        struct stat st {};
        ASSERT_EQ(::stat(full.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device was replaced";
        // A name starting with a dot here would be a working file that the failed write did not
        // clean up.
        for (const auto& entry : fs::directory_iterator(folder_))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "left: " << entry.path();
    }
    // A FIFO gets the PNG through it. Its reader is there first (the output fits in the pipe's buffer);
    // one with no reader fails at once (outputs_test).
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // O_NONBLOCK lets the read end open before there is a writer. A plain open would wait for one,
    // and the program is only started afterwards by this same thread.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const Run result = runShell("timeout 20 " + commandLine({input, fifo}));
    EXPECT_EQ(result.status, 0) << result.stderrText;
    EXPECT_EQ(result.stderrText, "");
    std::vector<char> bytes(1 << 16);
    // The program has exited by now and its whole output sits in the pipe, so one read is enough.
    const ssize_t n = ::read(reader, bytes.data(), bytes.size());
    ::close(reader);
    ASSERT_GT(n, 0);
    EXPECT_EQ(QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(n), "PNG").size(),
              QSize(32, 12));
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    // A rename over the path would have left a regular file here.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(RenderTest, a_full_file_system_fails_with_exit_3_and_leaves_the_old_file) {
    // A 16 KB file system of its own, in a mount namespace that ends with the shell: only where that is
    // permitted (root in CI).
    if (std::system("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespaces here";
    orvane::testing::IconDibFixture dib;
    dib.width = 256;
    dib.height = 256;
    // The product wraps at 32 bits and the shift keeps its upper 24, so the alpha byte stays 0xFF:
    // i = 1 gives 0xFF9E3779. At three colour bytes a pixel that is 196,608 bytes, far more than
    // the 16 KB available.
    for (uint32_t i = 0; i < 256 * 256; ++i)
        dib.values.push_back(0xFF000000u | (i * 2654435761u >> 8)); // noise does not compress
    const std::string input = write("noise.ico", iconFile({{.data = orvane::testing::iconDib(dib)}}));
    const std::string small = path("small");
    fs::create_directory(small);
    // The script sits in double quotes for the outer shell, so the escaped dollars reach the inner
    // one, which expands them. The status is saved first because ls and cat would overwrite it.
    // The listing and the old file are copied out of the mount, which is gone once the inner shell
    // ends.
    const Run result =
        runShell("unshare -m sh -c \"mount -t tmpfs -o size=16k tmpfs '" + small + "' && echo old >'" +
                 small + "/out.png' && " + commandLine({input, small + "/out.png"}) +
                 "; status=\\$?; ls -A '" + small + "' >'" + path("left.txt") + "'; cat '" + small +
                 "/out.png' >'" + path("old.txt") + "'; exit \\$status\"");
    EXPECT_EQ(result.status, 3) << result.stderrText;
    EXPECT_EQ(result.stderrText,
              "orvane-render: " + input + ": cannot write " + small + "/out.png: No space left on device\n");
    // ls -A also lists names that start with a dot, so a half-written working file would show up
    // here.
    EXPECT_EQ(readText(path("left.txt")), "out.png\n");
    EXPECT_EQ(readText(path("old.txt")), "old\n");
}

// Batch conversion: every input's own line, the others go on, the exit status over the whole batch.
TEST_F(RenderTest, batch_writes_each_input_and_reports_each_failure_on_its_own) {
    const std::string icon = write("two.ico", twoSizeIcon());
    const std::string text = write("notes.bmp", {'h', 'i', '\n'});
    const std::string metafile = write("words.wmf", textMetafile());
    fs::create_directory(path("other"));
    const std::string clash = (folder_ / "other" / "two.bmp").string(); // also gives two.png
    // These bytes are no complete bitmap, but the expected message names only the clash: the input
    // is refused for its output name, not for its content.
    std::ofstream(clash, std::ios::binary) << "BM";
    fs::create_directory(path("out"));
    struct Case {
        const char* name;
        std::vector<std::string> inputs;
        int status;
        std::vector<std::string> lines; // in any order: the workers finish in any order
        std::vector<std::string> written;
    };
    const std::string out = path("out");
    // The names in "written" must be listed in sorted order, as they are compared with a sorted
    // directory listing. In the last case the missing input alone would give 1 and the clash gives
    // 3, and the higher one is the batch's status.
    const Case cases[] = {
        {"all good", {icon, metafile}, 0, {}, {"two.png", "words.png"}},
        {"a bad input",
         {text, icon},
         1,
         {"orvane-render: " + text + ": not a bitmap, icon or metafile"},
         {"two.png"}},
        {"a clash: the second is refused before anything is written",
         {icon, clash},
         3,
         {"orvane-render: " + clash + ": not written: " + out + "/two.png is the output of " + icon},
         {"two.png"}},
        {"a missing input and a clash: 3 wins",
         {path("gone.ico"), icon, clash},
         3,
         {"orvane-render: " + clash + ": not written: " + out + "/two.png is the output of " + icon,
          "orvane-render: " + path("gone.ico") + ": no such file"},
         {"two.png"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(out);
        fs::create_directory(out);
        std::vector<std::string> args = {"--to", out};
        args.insert(args.end(), c.inputs.begin(), c.inputs.end());
        const Run result = run(args);
        EXPECT_EQ(result.status, c.status) << c.name;
        std::vector<std::string> lines = c.lines;
        // linesOf sorts what the program printed, so the expected lines need the same order before
        // they are compared.
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(linesOf(result.stderrText), lines) << c.name; // and no progress line off a terminal
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.written) << c.name;
    }
    // The clash's winner is the first input's picture, at its size.
    EXPECT_EQ(readPng(out + "/two.png").size(), QSize(32, 12));

    // Options apply to each output as in single mode.
    const Run thumbs = run({"--to", out, "--thumbnail", "16", icon, metafile});
    ASSERT_EQ(thumbs.status, 0) << thumbs.stderrText;
    EXPECT_EQ(readPng(out + "/two.png").size(), QSize(16, 6));
    // The 200 x 100 page fitted into 16 is 16 x 8.
    EXPECT_EQ(readPng(out + "/words.png").size(), QSize(16, 8));
}

TEST_F(RenderTest, batch_into_an_unwritable_folder_is_exit_3_for_each_output) {
    const std::string icon = write("two.ico", twoSizeIcon());
    const std::string other = write("one.ico", iconFile({solidEntry(4, 4, 0xFF00FF00)}));
    const std::string out = path("locked");
    fs::create_directory(out);
    std::string line = commandLine({"--to", out, icon, other});
    if (::geteuid() == 0) {
        // Root writes through permissions: a read-only mount of its own makes the folder unwritable.
        if (std::system("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespaces here";
        // The earlier command line becomes the tail of the inner script; its single quotes pass
        // through the double quotes unchanged. The mount covers the folder only inside this
        // namespace.
        line = "unshare -m sh -c \"mount -t tmpfs -o ro tmpfs '" + out + "' && " + line + "\"";
    } else {
        fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const Run result = runShell(line);
    EXPECT_EQ(result.status, 3);
    const std::vector<std::string> lines = linesOf(result.stderrText);
    ASSERT_EQ(lines.size(), 2u) << result.stderrText;
    // Sorting puts one.ico before two.ico although it was given second. The reason after the colon
    // is left open because a read-only mount and missing permissions give different system
    // messages.
    EXPECT_TRUE(lines[0].starts_with("orvane-render: " + other + ": cannot write " + out + "/one.png: "))
        << lines[0];
    EXPECT_TRUE(lines[1].starts_with("orvane-render: " + icon + ": cannot write " + out + "/two.png: "))
        << lines[1];
    fs::permissions(out, fs::perms::owner_all);
    // When run as root the mount has gone with its namespace, so this looks at the plain folder
    // beneath it.
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(RenderTest, batch_on_a_terminal_counts_the_files_done_on_one_line) {
    if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script(1) for a terminal";
    const std::string icon = write("two.ico", twoSizeIcon());
    const std::string text = write("notes.bmp", {'h', 'i', '\n'});
    fs::create_directory(path("out"));
    // script(1) gives the program a terminal and copies what it shows to the typescript file.
    const Run result = runShell("script -qec \"" + commandLine({"--to", path("out"), icon, text}) + "\" '" +
                                path("typescript") + "' >/dev/null");
    EXPECT_EQ(result.status, 1);
    const std::string shown = readText(path("typescript"));
    // The progress line is cleared for the failure's line, then written again; only the last one ends.
    EXPECT_NE(shown.find("\r\033[Korvane-render: " + text + ": not a bitmap, icon or metafile"),
              std::string::npos)
        << shown;
    size_t progress = 0;
    // Stepping one past each match keeps find from returning the same one again. Two inputs give
    // two progress lines, the failed one included.
    for (size_t at = 0; (at = shown.find(" files done", at)) != std::string::npos; ++at)
        ++progress;
    EXPECT_EQ(progress, 2u) << shown;
    // The terminal turns "\n" into "\r\n", so this matches only a progress line that was really
    // ended. The count of 1 must never be ended that way, as the next output overwrites it.
    EXPECT_NE(shown.find("orvane-render: 2 of 2 files done\r\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("orvane-render: 1 of 2 files done\r\n"), std::string::npos) << shown;
}

TEST_F(RenderTest, batch_arguments_are_checked_before_anything_runs) {
    const std::string icon = write("two.ico", twoSizeIcon());
    // In turn: a folder that does not exist, a batch without inputs, an unknown format, and
    // --format without --to.
    const std::vector<std::vector<std::string>> cases = {
        {"--to", path("no-such-folder"), icon},
        {"--to", folder_.string()},
        {"--to", folder_.string(), "--format", "gif", icon},
        {"--format", "png", icon, path("out.png")},
    };
    for (const auto& args : cases) {
        const Run result = run(args);
        EXPECT_EQ(result.status, 2) << args[1];
        EXPECT_EQ(std::count(result.stderrText.begin(), result.stderrText.end(), '\n'), 1)
            << result.stderrText;
    }
    // The third case names a valid folder and a good icon, so output written before the format was
    // checked could have landed here.
    EXPECT_FALSE(fs::exists(path("two.png")));
}

} // namespace
