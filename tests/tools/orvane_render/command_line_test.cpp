// orvane-render's command line as its neighbours' users type it: help and version, "-" for the standard
// streams, the quiet flag, formats it cannot write, and names that would break a message's line.
#include "tests/tools/orvane_render/render_fixture.h"

namespace {

namespace fs = std::filesystem;
using orvane::testing::readPng;
using orvane::testing::readText;
using orvane::testing::RenderTest;
using orvane::testing::textMetafile;
using orvane::testing::twoSizeIcon;

size_t lineCount(const std::string& text) {
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(RenderTest, the_command_line_answers_as_its_neighbours_do) {
    const std::string icon = write("two.ico", twoSizeIcon());
    const std::string out = path("out.png");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string stdoutStart;    // what stdout begins with ("" for empty)
        std::string stderrContains; // a one-line stderr holding this ("" for an empty stderr)
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: orvane-render [OPTION]... INPUT OUTPUT", ""},
        {{"-h"}, 0, "usage: orvane-render", ""},
        {{icon, out, "--help"}, 0, "usage: orvane-render", ""}, // answered, nothing drawn
        {{"--version"}, 0, "orvane-render " ORVANE_VERSION_TEXT "\n", ""},
        {{"-V"}, 0, "orvane-render " ORVANE_VERSION_TEXT "\n", ""},
        {{"--colour", icon, out}, 2, "", "unknown option --colour"},
        {{"-x", icon, out}, 2, "", "unknown option -x"},
        {{icon, out, "--size"}, 2, "", "--size needs a value"},
        {{"--format", "svg", icon, out}, 2, "", "--format goes with --to or the output -"},
        // Refused before the input is read: the input does not even exist.
        {{path("missing.ico"), path("out.jpg")},
         2,
         "",
         "cannot write " + path("out.jpg") + ": PNG, SVG and PDF"},
        {{icon, path("out.GIF")}, 2, "", "(.png, .svg, .pdf)"},
        {{icon, path("OUT.PNG")}, 0, "", ""},
        {{icon, path("no-extension")}, 0, "", ""}, // a thumbnailer's or a device's name: PNG
        {{"-q", path("missing.ico"), out}, 1, "", "missing.ico: no such file"}, // failures still say so
    };
    for (const Case& c : cases) {
        const Run result = run(c.args);
        const std::string label = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(result.status, c.status) << label << ": " << result.stderrText;
        EXPECT_TRUE(result.stdoutText.starts_with(c.stdoutStart)) << label << ": " << result.stdoutText;
        if (c.stdoutStart.empty()) {
            EXPECT_EQ(result.stdoutText, "") << label;
        }
        if (c.stderrContains.empty()) {
            EXPECT_EQ(result.stderrText, "") << label;
        } else {
            EXPECT_NE(result.stderrText.find(c.stderrContains), std::string::npos)
                << label << ": " << result.stderrText;
            EXPECT_TRUE(result.stderrText.starts_with("orvane-render: ")) << result.stderrText;
            EXPECT_EQ(lineCount(result.stderrText), 1u) << result.stderrText;
        }
    }
    EXPECT_FALSE(fs::exists(out)) << "--help drew the picture";
    EXPECT_FALSE(fs::exists(path("out.jpg")));
    EXPECT_EQ(readPng(path("no-extension")).size(), QSize(32, 12));
}

TEST_F(RenderTest, quiet_silences_warnings_and_the_progress_line) {
    std::vector<uint8_t> cut = textMetafile(true);
    cut.resize(cut.size() - 10); // drawn as far as it goes, with a warning
    const std::string input = write("cut.wmf", cut);
    fs::create_directory(path("out"));
    const Run single = run({"--quiet", input, path("out.png")});
    EXPECT_EQ(single.status, 0);
    EXPECT_EQ(single.stderrText, "");
    EXPECT_EQ(readPng(path("out.png")).size(), QSize(200, 100));
    if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script(1) for a terminal";
    // On a terminal, where a batch prints its progress line; without -q it prints that and the warning.
    for (const bool quiet : {false, true}) {
        std::vector<std::string> args = {"--to", path("out"), input};
        if (quiet) args.insert(args.begin(), "-q");
        const Run batch = runShell("script -qec " + quoted(commandLine(args)) + " " +
                                   quoted(path("typescript")) + " >/dev/null");
        EXPECT_EQ(batch.status, 0);
        const std::string shown = readText(path("typescript"));
        EXPECT_EQ(shown.find("files done") == std::string::npos, quiet) << shown;
        EXPECT_EQ(shown.find("warning:") == std::string::npos, quiet) << shown;
    }
    EXPECT_TRUE(fs::exists(path("out/cut.png")));
}

TEST_F(RenderTest, standard_input_and_output_round_trip) {
    const std::string icon = write("two.ico", twoSizeIcon());
    const std::string metafile = write("words.wmf", textMetafile());
    ASSERT_EQ(run({icon, path("file.png")}).status, 0);
    ASSERT_EQ(run({metafile, path("file.svg")}).status, 0);
    struct Case {
        std::string line; // a shell line around the program
        std::string same; // the file its stdout must equal, byte for byte
    };
    const Case cases[] = {
        {commandLine({"-", "-"}) + " <" + quoted(icon), path("file.png")},
        {commandLine({"-", path("in.png")}) + " <" + quoted(icon) + " && cat " + quoted(path("in.png")),
         path("file.png")},
        {commandLine({"--format=png", icon, "-"}), path("file.png")},
        {"cat " + quoted(metafile) + " | " + commandLine({"-f", "svg", "-", "-"}), path("file.svg")},
    };
    for (const Case& c : cases) {
        const Run result = runShell(c.line);
        EXPECT_EQ(result.status, 0) << c.line << ": " << result.stderrText;
        EXPECT_EQ(result.stderrText, "") << c.line;
        EXPECT_TRUE(result.stdoutText == readText(c.same)) << c.line << ": stdout differs from " << c.same;
    }
    const Run pdf = run({"--format", "pdf", metafile, "-"});
    EXPECT_EQ(pdf.status, 0);
    EXPECT_TRUE(pdf.stdoutText.starts_with("%PDF-"));
    EXPECT_FALSE(fs::exists(path("-"))) << "a file named - was made";

    // What is not a picture on the standard input fails as a file does; a batch has no name for it.
    const Run text = runShell("echo hello | " + commandLine({"-", path("t.png")}));
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.stderrText, "orvane-render: -: not a bitmap, icon or metafile\n");
    const Run batch = runShell(commandLine({"--to", folder_.string(), "-"}) + " <" + quoted(icon));
    EXPECT_EQ(batch.status, 2);
    EXPECT_EQ(lineCount(batch.stderrText), 1u) << batch.stderrText;
}

TEST_F(RenderTest, names_in_messages_keep_to_one_line) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"two\nlines.bmp", "two\\nlines.bmp"},
        {"red\x1b[31m.bmp", "red\\x1b[31m.bmp"},
        {"tab\tand\rreturn.bmp", "tab\\tand\\rreturn.bmp"},
        {"csi\xc2\x9b"
         "1m.bmp",
         "csi\\xc2\\x9b1m.bmp"},
        {"gr\xc3\xbc\xc3\x9f.bmp", "gr\xc3\xbc\xc3\x9f.bmp"}, // UTF-8 letters stay as they are
    };
    fs::create_directory(path("out"));
    for (const Case& c : cases) {
        const std::string input = write(c.name, {'h', 'i'});
        const Run single = run({input, path("out.png")});
        EXPECT_EQ(single.status, 1);
        EXPECT_EQ(single.stderrText,
                  "orvane-render: " + path(c.shown) + ": not a bitmap, icon or metafile\n");
        const Run batch = run({"--to", path("out"), input});
        EXPECT_EQ(batch.status, 1);
        EXPECT_EQ(batch.stderrText, single.stderrText);
        // An output's name too.
        const Run output = run({write("one.ico", twoSizeIcon()), path(c.name) + "/out.png"});
        EXPECT_EQ(output.status, 3);
        EXPECT_TRUE(output.stderrText.starts_with("orvane-render: " + path("one.ico") + ": cannot write " +
                                                  path(c.shown) + "/out.png: "))
            << output.stderrText;
        EXPECT_EQ(lineCount(output.stderrText), 1u) << output.stderrText;
        fs::remove(input);
    }
}

} // namespace
