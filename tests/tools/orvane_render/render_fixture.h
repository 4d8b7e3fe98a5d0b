#pragma once
// The real orvane-render binary run as other tools run it, in a private folder: its exit status, its
// stderr (and stdout when asked), and the fixtures the tests write for it.
#include "pictures/codecs.h"
#include "tests/support/ico_builder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orvane::testing {

namespace fs = std::filesystem;

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "orvane-render-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    struct Run {
        int status;
        std::string stderrText;
        std::string stdoutText;
    };
    // One argument for the shell, whatever it holds.
    static std::string quoted(const std::string& arg) {
        std::string out = "'";
        for (char c : arg)
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }
    static std::string commandLine(const std::vector<std::string>& args) {
        std::string command = quoted(ORVANE_RENDER);
        for (const std::string& arg : args)
            command += " " + quoted(arg);
        return command;
    }
    Run run(const std::vector<std::string>& args) { return runShell(commandLine(args)); }
    // A shell command line whose stdout and stderr are kept.
    Run runShell(const std::string& line) {
        const std::string command =
            "{ " + line + " ; } >" + quoted(path("stdout.txt")) + " 2>" + quoted(path("stderr.txt"));
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(path("stderr.txt")), slurp(path("stdout.txt"))};
    }
    static std::string slurp(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder_;
};

inline std::string readText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

inline QImage readPng(const std::string& file) {
    return QImage(QString::fromStdString(file), "PNG").convertToFormat(QImage::Format_ARGB32);
}

inline std::vector<uint8_t> twoSizeIcon() {
    return iconFile({solidEntry(16, 16, 0xFF0000FF), solidEntry(32, 12, 0x8000FF00)});
}

// A standard metafile: window extent 200 x 100, then "Hi" at (10, 10) in the default font.
// "Hi" at (10, 10) in a 200 x 100 window; with a frame, a rectangle is drawn first.
inline std::vector<uint8_t> textMetafile(bool framed = false) {
    using orvane::testing::put16;
    using orvane::testing::put32;
    std::vector<uint8_t> records;
    for (uint32_t word : {5u, 0u, 0x020Cu, 100u, 200u})
        put16(records, word); // META_SETWINDOWEXT (y, x)
    if (framed)
        for (uint32_t word : {7u, 0u, 0x041Bu, 90u, 190u, 5u, 5u})
            put16(records, word); // META_RECTANGLE (bottom, right, top, left)
    for (uint32_t word : {7u, 0u, 0x0521u, 2u})
        put16(records, word); // META_TEXTOUT, 2 characters
    records.insert(records.end(), {'H', 'i'});
    for (uint32_t word : {10u, 10u})
        put16(records, word); // y, x
    for (uint32_t word : {3u, 0u, 0u})
        put16(records, word); // META_EOF
    std::vector<uint8_t> wmf;
    put16(wmf, 1);
    put16(wmf, 9);
    put16(wmf, 0x0300);
    put32(wmf, uint32_t(9 + records.size() / 2));
    put16(wmf, 0);
    put32(wmf, 7);
    put16(wmf, 0);
    wmf.insert(wmf.end(), records.begin(), records.end());
    return wmf;
}

} // namespace orvane::testing
