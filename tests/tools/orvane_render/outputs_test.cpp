// Where orvane-render's outputs land: in the file a thumbnailer made and holds open, never through a link
// planted in a batch's folder, and never waiting on a FIFO that nobody reads.
#include "tests/tools/orvane_render/render_fixture.h"

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using orvane::testing::readPng;
using orvane::testing::readText;
using orvane::testing::RenderTest;
using orvane::testing::twoSizeIcon;

// Runs the real binary on output paths that were put into an awkward state first, then checks the
// exit status, the stderr text and what is on disk afterwards. Inode numbers and a descriptor held
// open across the run tell a file written in place from one replaced under the same name. The
// planted-name tests keep a witness outside the output folder, such as a file whose bytes must not
// change, because a followed link would show there rather than at the output path. Tests that
// could block on a FIFO go through timeout(1), so a hang becomes a failed status check.
ino_t inodeOf(const std::string& file) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return st.st_ino;
}

// What a stream opened before the run reads after it.
std::string readFrom(int fd) {
    std::string text;
    char chunk[4096];
    // pread takes the offset from what is already gathered, so the descriptor's own position never
    // matters. End of file (0) and an error (-1) both end the loop.
    for (ssize_t n; (n = ::pread(fd, chunk, sizeof chunk, off_t(text.size()))) > 0;)
        text.append(chunk, size_t(n));
    return text;
}

TEST_F(RenderTest, an_empty_output_is_written_in_place_where_its_maker_reads_it) {
    const std::string icon = write("two.ico", twoSizeIcon());
    ASSERT_EQ(run({icon, path("want.png")}).status, 0);
    // The reference bytes come from a run to a path that did not exist. The thumbnail case can
    // share them because a 32 x 12 picture already fits in 64 and is not enlarged.
    const std::string want = readText(path("want.png"));
    fs::create_directory(path("out"));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string output;
        std::string before; // the file's bytes when the stream was opened
        bool inPlace;       // the held stream reads the picture
    };
    const Case cases[] = {
        {"empty, single", {icon, path("thumb.png")}, path("thumb.png"), "", true},
        {"empty, thumbnail", {"--thumbnail", "64", icon, path("thumb.png")}, path("thumb.png"), "", true},
        {"empty, batch", {"--to", path("out"), icon}, path("out/two.png"), "", true},
        {"not empty: replaced whole", {icon, path("old.png")}, path("old.png"), "old", false},
        {"not empty, batch", {"--to", path("out"), icon}, path("out/two.png"), "old", false},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the inode is read and the program starts.
        std::ofstream(c.output, std::ios::binary) << c.before;
        const ino_t before = inodeOf(c.output);
        // Holding the file open also keeps its inode in use, so a replacement cannot be given the
        // same number and pass for a write in place.
        const int held = ::open(c.output.c_str(), O_RDONLY);
        ASSERT_GE(held, 0);
        const Run result = run(c.args);
        EXPECT_EQ(result.status, 0) << c.name << ": " << result.stderrText;
        EXPECT_EQ(readText(c.output), want) << c.name;
        EXPECT_EQ(inodeOf(c.output) == before, c.inPlace) << c.name;
        // After a replacement the descriptor still refers to the old inode, so it must read the
        // old bytes, "old", and not the picture.
        EXPECT_EQ(readFrom(held), c.inPlace ? want : c.before) << c.name;
        ::close(held);
        // The two batch cases share out/two.png, so each must start from a file made afresh with
        // its own first bytes.
        fs::remove(c.output);
    }
    // An empty file stays empty when the input fails.
    std::ofstream(path("thumb.png")) << "";
    // Two bytes of signature and nothing after them make the input fail, after the output file
    // already exists.
    EXPECT_EQ(run({write("bad.bmp", {'B', 'M'}), path("thumb.png")}).status, 1);
    EXPECT_EQ(fs::file_size(path("thumb.png")), 0u);
}

TEST_F(RenderTest, a_batch_never_follows_or_replaces_what_is_planted_in_its_folder) {
    const std::string outside = path("outside.png");
    std::ofstream(outside) << "precious";
    fs::permissions(outside, fs::perms::owner_read | fs::perms::owner_write);
    std::ofstream(path("empty-outside.png")) << "";
    const std::string out = path("out");
    struct Case {
        const char* name;
        // Called after OUT has been emptied and made again, so each plant finds its name free.
        std::function<void(const std::string&)> plant; // makes OUT/a.png
        int status;
        std::string message; // the line's end, or "" for none
    };
    const Case cases[] = {
        {"a link to a file outside", [&](const std::string& at) { fs::create_symlink(outside, at); }, 3,
         "it is a symbolic link, which is not followed"},
        {"a link to nothing", [&](const std::string& at) { fs::create_symlink(path("made.png"), at); }, 3,
         "it is a symbolic link, which is not followed"},
        {"a FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, 3,
         "it is not a regular file, and is left as it is"},
        {"a folder", [](const std::string& at) { fs::create_directory(at); }, 3, "it is a folder"},
        // A second name of an empty file outside: the folder's name is replaced, the file outside kept.
        {"a hard link", [&](const std::string& at) { fs::create_hard_link(path("empty-outside.png"), at); },
         0, ""},
    };
    // a.ico meets the planted name, while b.ico has a free one and shows that the batch goes on.
    const std::string a = write("a.ico", twoSizeIcon()), b = write("b.ico", twoSizeIcon());
    for (const Case& c : cases) {
        fs::remove_all(out);
        fs::create_directory(out);
        c.plant(out + "/a.png");
        const Run result = runShell("timeout 20 " + commandLine({"--to", out, a, b}));
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.stderrText;
        if (c.message.empty()) {
            EXPECT_EQ(result.stderrText, "") << c.name;
        } else {
            // The whole of stderr is compared, so a second line, for example one about b.ico,
            // would fail here too.
            EXPECT_EQ(result.stderrText,
                      "orvane-render: " + a + ": cannot write " + out + "/a.png: " + c.message + "\n")
                << c.name;
        }
        EXPECT_EQ(readPng(out + "/b.png").size(), QSize(32, 12)) << c.name << ": the others go on";
        EXPECT_EQ(readText(outside), "precious") << c.name;
        // This matters most for the hard link: OUT/a.png is then the same empty inode as this
        // file, so filling it in place, as is done for an empty file with one name, would make it
        // grow.
        EXPECT_EQ(fs::file_size(path("empty-outside.png")), 0u) << c.name;
        // Creating the output through the dangling link would make this file appear.
        EXPECT_FALSE(fs::exists(path("made.png"))) << c.name;
        for (const auto& entry : fs::directory_iterator(out))
            EXPECT_FALSE(entry.path().filename().string().starts_with("."))
                << c.name << " left " << entry.path();
    }
}

TEST_F(RenderTest, a_fifo_nobody_reads_fails_at_once) {
    const std::string icon = write("two.ico", twoSizeIcon());
    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // timeout(1) turns a hang into exit 124.
    const Run result = runShell("timeout 20 " + commandLine({icon, fifo}));
    // Exit 3 also rules out the 124 that timeout(1) gives for a run it had to stop.
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.stderrText,
              "orvane-render: " + icon + ": cannot write " + fifo + ": it is a FIFO that no process reads\n");
}

TEST_F(RenderTest, a_link_another_user_planted_in_a_shared_folder_is_not_followed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's link";
    const std::string shared = path("shared");
    fs::create_directory(shared);
    // Mode 1777, as /tmp has: everyone may create names here, but the sticky bit keeps users from
    // removing each other's.
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const std::string secret = path("secret");
    std::ofstream(secret) << "root's own";
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    const std::string link = shared + "/out.png";
    fs::create_symlink(secret, link);
    // lchown changes the link itself. The target stays root's and writable by root, so file
    // permissions alone would not stop the write.
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0); // nobody's
    const std::string icon = write("two.ico", twoSizeIcon());
    const Run result = run({icon, link});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.stderrText,
              "orvane-render: " + icon + ": cannot write " + link +
                  ": it is a link another user made in a shared folder, which is not followed\n");
    EXPECT_EQ(readText(secret), "root's own");
    // root's own link there is followed, as ever.
    ASSERT_EQ(::lchown(link.c_str(), 0, 0), 0);
    // Only the link's owner has changed since the refused run, so the owner is what decides. The
    // picture now lands in the target, which is why it is read back from there.
    EXPECT_EQ(run({icon, link}).status, 0);
    EXPECT_EQ(readPng(secret).size(), QSize(32, 12));
}

} // namespace
