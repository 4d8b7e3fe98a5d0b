// Starting the paint program: the path arrives as one argument byte for byte whatever it holds, the right
// program is chosen, and no child is left behind. A recording stand-in on PATH writes down its argv.

#include "forms/program_start.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using orvane::forms::findOnPath;
using orvane::forms::startDetached;
using orvane::forms::startPaint;

namespace {

// Writes its name, its parent's pid and its arguments, NUL-separated, then renames the record into place so
// that a reader never sees half of it.
const char* kRecorder = "#!/bin/sh\n"
                        "out=\"$ORVANE_RECORD\"\n"
                        "{ printf '%s\\0' \"${0##*/}\" \"$PPID\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; "
                        "done; } > \"$out.part\"\n"
                        "/bin/mv \"$out.part\" \"$out\"\n";

// Gives each test a private folder whose bin subfolder is the whole of PATH, so the programs a
// search can find are the ones the test installs. PATH, ORVANE_RECORD and the working directory
// belong to the whole process, so these tests cannot share it with others running at the same
// time.
class PaintStart : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvane-paint-XXXXXX";
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array,
        // not a pointer to a literal.
        ASSERT_TRUE(mkdtemp(pattern));
        dir_ = pattern;
        bin_ = dir_ / "bin";
        fs::create_directory(bin_);
        record_ = dir_ / "record";
        // getenv gives null for an unset variable, and a std::string must not be built from null.
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // PATH is replaced, not extended: a real paint program on the machine could otherwise be
        // chosen. This is why the recorder calls /bin/mv by its full path.
        setenv("PATH", bin_.c_str(), 1);
        setenv("ORVANE_RECORD", record_.c_str(), 1);
        oldCwd_ = fs::current_path();
        fs::current_path(dir_); // a $(...) that ran would leave its file here
    }
    void TearDown() override {
        // Step out of the folder before it is removed, or the process would be left in a directory
        // that no longer exists.
        fs::current_path(oldCwd_);
        setenv("PATH", oldPath_.c_str(), 1);
        unsetenv("ORVANE_RECORD");
        fs::remove_all(dir_);
    }

    // The temporary stream closes at the end of its statement, so the script is complete on disk
    // before it can be run. chmod then sets the exact mode, whatever the umask.
    void install(const std::string& name, mode_t mode = 0755) {
        const fs::path file = bin_ / name;
        std::ofstream(file) << kRecorder;
        chmod(file.c_str(), mode);
    }

    // The stand-in's record: its name, its parent's pid, then its arguments.
    std::vector<std::string> awaitRecord() {
        // Waits up to 500 x 10 ms, about five seconds. The rename makes existence mean
        // completeness; on a timeout the file cannot be opened, the result is empty and the
        // caller's size check fails.
        for (int i = 0; i < 500 && !fs::exists(record_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record_, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        const std::string bytes = all.str();
        std::vector<std::string> fields;
        size_t from = 0;
        // Each field ends with a NUL, so an empty argument still counts: "pbrush\0", "12\0", "\0"
        // gives three fields, the last one empty.
        for (size_t at; (at = bytes.find('\0', from)) != std::string::npos; from = at + 1)
            fields.push_back(bytes.substr(from, at - from));
        // Removed so that the next wait in a loop cannot pick up this record again.
        fs::remove(record_);
        return fields;
    }

    // bin_ and record_ lie inside dir_, so removing dir_ clears them too; oldCwd_ and oldPath_
    // hold what TearDown puts back.
    fs::path dir_, bin_, record_, oldCwd_;
    std::string oldPath_;
};

} // namespace

TEST_F(PaintStart, the_path_is_one_argument_byte_for_byte) {
    install("pbrush");
    const std::string names[] = {
        "/pictures/two words.bmp",
        "/pictures/it's \"quoted\".bmp",
        "/pictures/a;touch semicolon.bmp",
        "/pictures/$(touch dollar).bmp",
        "/pictures/`touch backtick`.bmp",
        "/pictures/line\nbreak.bmp",
        "-rf",
        "--help",
        "/pictures/\xff\xfe latin-1 \xe9.bmp",
        "/pictures/*.bmp",
        "/pictures/ leading and trailing blanks ",
        "/pictures/tab\there.bmp",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto start = startPaint(name);
        EXPECT_TRUE(start.started) << start.message;
        EXPECT_EQ(start.program, "pbrush");
        const std::vector<std::string> record = awaitRecord();
        // Name, parent pid and one path. Had "two words.bmp" been split at its blank, there would
        // be four.
        ASSERT_EQ(record.size(), 3u);
        EXPECT_EQ(record[0], "pbrush");
        EXPECT_EQ(record[2], name);
    }
    for (const char* leftBehind : {"semicolon.bmp", "dollar).bmp", "dollar", "backtick"})
        EXPECT_FALSE(fs::exists(dir_ / leftBehind)) << leftBehind;
}

TEST_F(PaintStart, an_empty_path_gives_no_argument) {
    install("pbrush");
    ASSERT_TRUE(startPaint("").started);
    const std::vector<std::string> record = awaitRecord();
    ASSERT_EQ(record.size(), 2u); // name and parent pid only: not even an empty argument
}

TEST_F(PaintStart, the_program_is_nobodys_child_here) {
    install("pbrush");
    ASSERT_TRUE(startPaint("/x.bmp").started);
    const std::vector<std::string> record = awaitRecord();
    ASSERT_EQ(record.size(), 3u);
    EXPECT_NE(record[1], std::to_string(getpid()));
    // No child, running or ended, is left for this process to reap.
    errno = 0;
    // With WNOHANG, waitpid returns 0 while a child still runs and its pid once it has ended; -1
    // with ECHILD means there is none at all.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// The installed lists are mostly not in order of preference, so creation order cannot explain the
// choice. The order of mtpaint relative to drawing and gimp is not pinned here.
TEST_F(PaintStart, without_pbrush_the_first_installed_stand_in_runs) {
    struct Case {
        const char* name;
        std::vector<std::string> installed;
        const char* expected;
    };
    const Case cases[] = {
        {"pbrush wins over the stand-ins", {"gimp", "kolourpaint", "pbrush"}, "pbrush"},
        {"kolourpaint first", {"gimp", "pinta", "kolourpaint"}, "kolourpaint"},
        {"pinta before mtpaint", {"mtpaint", "pinta"}, "pinta"},
        {"drawing before gimp", {"gimp", "drawing"}, "drawing"},
        {"gimp alone", {"gimp"}, "gimp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from an empty bin, or a pbrush left by the first case would win all the later
        // ones.
        fs::remove_all(bin_);
        fs::create_directory(bin_);
        for (const std::string& program : c.installed)
            install(program);
        const auto start = startPaint("/p/a b.ico");
        ASSERT_TRUE(start.started) << start.message;
        EXPECT_EQ(start.program, c.expected);
        const std::vector<std::string> record = awaitRecord();
        ASSERT_EQ(record.size(), 3u);
        EXPECT_EQ(record[0], c.expected);
        EXPECT_EQ(record[2], "/p/a b.ico");
    }
}

TEST_F(PaintStart, nothing_installed_says_so_naming_pbrush) {
    // Neither a file without execute permission nor a folder counts as a program.
    install("pbrush", 0644);
    // A folder normally carries execute permission, so a check of permission alone would accept
    // it.
    fs::create_directory(bin_ / "kolourpaint");
    const auto start = startPaint("/x.bmp");
    EXPECT_FALSE(start.started);
    EXPECT_NE(start.message.find("pbrush"), std::string::npos);
    EXPECT_FALSE(fs::exists(record_));
}

// The folder list is passed in, so this test needs neither the fixture nor a changed PATH.
TEST(FindOnPath, searches_the_folders_in_order) {
    char pattern[] = "/tmp/orvane-path-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const fs::path dir = pattern;
    for (const char* sub : {"a", "b"}) {
        fs::create_directory(dir / sub);
        std::ofstream(dir / sub / "tool") << "#!/bin/sh\n";
        chmod((dir / sub / "tool").c_str(), 0755);
    }
    const std::string a = (dir / "a").string(), b = (dir / "b").string(), none = (dir / "none").string();
    // The missing folder is passed over, and b wins because it is listed before a, though both
    // hold the tool.
    EXPECT_EQ(findOnPath("tool", none + ":" + b + ":" + a), b + "/tool");
    EXPECT_EQ(findOnPath("tool", none), "");
    // An empty name joined to a folder would name the folder itself, so it has to count as not
    // found.
    EXPECT_EQ(findOnPath("", a), "");
    EXPECT_EQ(findOnPath("other", a + ":" + b), "");
    fs::remove_all(dir);
}

// The error number is the return value itself, so errno is not consulted.
TEST(StartDetached, a_missing_program_reports_enoent) {
    EXPECT_EQ(startDetached("/nonexistent/orvane-no-such-program", {"x"}), ENOENT);
}
