// The drawing module is found from the program's own folder as the build placed it, or not at all: never
// in the current folder or through the environment, and never one from another build.
#include "tests/tools/orvane_render/render_fixture.h"

namespace {

namespace fs = std::filesystem;
using orvane::testing::readPng;
using orvane::testing::RenderTest;
using orvane::testing::textMetafile;
using orvane::testing::twoSizeIcon;

class ModuleTest : public RenderTest {
  protected:
    // A copy of the program alone in a folder of its own, with MODULE beside it when given.
    std::string lonelyProgram(const std::string& module = "") {
        fs::create_directory(path("bin"));
        const std::string program = path("bin/orvane-render");
        fs::copy_file(ORVANE_RENDER, program);
        if (!module.empty()) fs::copy_file(module, path("bin/orvane-render-drawing.so"));
        return program;
    }
    Run runProgram(const std::string& program, const std::vector<std::string>& args) {
        std::string line = quoted(program);
        for (const std::string& arg : args)
            line += " " + quoted(arg);
        return runShell("cd " + quoted(folder_.string()) + " && " + line);
    }
};

TEST_F(ModuleTest, a_missing_or_foreign_module_exits_4_and_says_so) {
    const std::string metafile = write("words.wmf", textMetafile());
    const std::string icon = write("two.ico", twoSizeIcon());
    struct Case {
        const char* name;
        std::string module;
        std::string message; // the end of the line
    };
    const Case cases[] = {
        {"missing", "", "/orvane-render-drawing.so could not be loaded: No such file or directory\n"},
        {"from another version", ORVANE_DECOY_MODULE,
         "/bin/orvane-render-drawing.so could not be loaded: it is from orvane-render 0.0.1 (seam 1), this "
         "program is " ORVANE_VERSION_TEXT " (seam 1)\n"},
    };
    for (const Case& c : cases) {
        fs::remove_all(path("bin"));
        const std::string program = lonelyProgram(c.module);
        const Run drawn = runProgram(program, {metafile, path("out.png")});
        EXPECT_EQ(drawn.status, 4) << c.name;
        const std::string start = "orvane-render: " + metafile + ": the drawing module " + path("bin/");
        EXPECT_TRUE(drawn.stderrText.starts_with(start)) << c.name << ": " << drawn.stderrText;
        EXPECT_TRUE(drawn.stderrText.ends_with(c.message)) << c.name << ": " << drawn.stderrText;
        EXPECT_FALSE(fs::exists(path("out.png"))) << c.name;
        // A batch goes on with what needs no module, and exits 4 over all.
        fs::create_directory(path("out"));
        const Run batch = runProgram(program, {"--to", path("out"), metafile, icon});
        EXPECT_EQ(batch.status, 4) << c.name;
        EXPECT_EQ(readPng(path("out/two.png")).size(), QSize(32, 12)) << c.name;
        fs::remove_all(path("out"));
    }
}

TEST_F(ModuleTest, a_decoy_in_the_current_folder_or_on_the_library_path_is_never_loaded) {
    if (std::system("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespaces here";
    const std::string metafile = write("words.wmf", textMetafile());
    fs::copy_file(ORVANE_DECOY_MODULE, path("orvane-render-drawing.so"));
    fs::create_symlink(ORVANE_RENDER, path("orvane-render"));
    const std::string cd = "cd " + quoted(folder_.string()) + " && ";
    // With /proc hidden under a tmpfs, the program knows its folder only by the absolute path it was
    // started by; started by a relative one, it knows none and loads nothing.
    const std::string hidden =
        "unshare -m sh -c " + quoted("mount -t tmpfs tmpfs /proc && " + cd + "exec \"$0\" \"$@\"");
    struct Case {
        const char* name;
        std::string line;
        int status;
    };
    const Case cases[] = {
        {"the library path", cd + "LD_LIBRARY_PATH=. " + commandLine({metafile, path("out.png")}), 0},
        {"no /proc, an absolute path", hidden + " " + commandLine({metafile, path("out.png")}), 0},
        {"no /proc, through a link in the folder",
         hidden + " ./orvane-render " + quoted(metafile) + " out.png", 4},
    };
    for (const Case& c : cases) {
        fs::remove(path("out.png"));
        const Run result = runShell(c.line);
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.stderrText;
        EXPECT_FALSE(fs::exists(path("decoy-ran"))) << c.name << ": the decoy was loaded";
        EXPECT_EQ(fs::exists(path("out.png")), c.status == 0) << c.name;
        if (c.status == 4) {
            EXPECT_EQ(result.stderrText,
                      "orvane-render: " + metafile +
                          ": the drawing module orvane-render-drawing.so could not be loaded: the "
                          "program's own folder is not known (no /proc, and started by a relative "
                          "path)\n");
        }
    }
}

} // namespace
