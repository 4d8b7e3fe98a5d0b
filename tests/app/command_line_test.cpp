// The command line: no argument, one file (a path or a file:// URI), the help and the version, and what is
// refused.

#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {
using orvane::app::CommandLine;
using orvane::app::localPathOfUri;
using orvane::app::parseCommandLine;

// Help and version win even over arguments that are errors alone: "-x" is refused, but "x.bmp",
// "-x", "--help" asks for help. After "--" the same "--help" is a file name.
TEST(CommandLine, nothing_or_one_file_runs_and_help_or_version_win_before_the_double_dash) {
    // The arguments leave out the program's name, so an empty list means a start without
    // arguments.
    const struct Case {
        std::vector<std::string> arguments;
        CommandLine::Action action;
        std::optional<std::string> file;
    } cases[] = {
        {{}, CommandLine::Run, std::nullopt},
        {{"x.bmp"}, CommandLine::Run, "x.bmp"},
        {{"/pictures/a b.wmf"}, CommandLine::Run, "/pictures/a b.wmf"},
        {{"-"}, CommandLine::Run, "-"}, // a file of that name
        {{"\xff.bmp"}, CommandLine::Run, "\xff.bmp"},
        {{"file:///pictures/a%20b.wmf"}, CommandLine::Run, "/pictures/a b.wmf"},
        {{"--", "--help"}, CommandLine::Run, "--help"},
        {{"--", "-x.bmp"}, CommandLine::Run, "-x.bmp"},
        {{"--help"}, CommandLine::Help, std::nullopt},
        {{"-h"}, CommandLine::Help, std::nullopt},
        {{"x.bmp", "-x", "--help"}, CommandLine::Help, std::nullopt},
        {{"--version"}, CommandLine::Version, std::nullopt},
        {{"a.bmp", "b.bmp", "--version"}, CommandLine::Version, std::nullopt},
        {{"-x"}, CommandLine::Error, std::nullopt},
        {{"--fullscreen", "x.bmp"}, CommandLine::Error, std::nullopt},
        {{"a.bmp", "b.bmp"}, CommandLine::Error, std::nullopt},
        {{""}, CommandLine::Error, std::nullopt},
        {{"file://elsewhere/x.bmp"}, CommandLine::Error, std::nullopt},
        {{"file:x.bmp"}, CommandLine::Error, std::nullopt},
        {{"file:///a%00b.bmp"}, CommandLine::Error, std::nullopt}, // no path holds a NUL
    };
    for (const Case& c : cases) {
        // Brackets around each argument keep an empty one visible in a failure, as [].
        std::string shown;
        for (const auto& a : c.arguments)
            shown += "[" + a + "]";
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action) << shown;
        EXPECT_EQ(line.file, c.file) << shown;
        // Checks both directions: a refusal must carry a message, and any other outcome must have
        // none.
        EXPECT_EQ(line.error.empty(), c.action != CommandLine::Error) << shown << ": " << line.error;
    }
    // The messages quote the argument as typed, so the URI keeps its %00 undecoded.
    EXPECT_EQ(parseCommandLine({"-x"}).error, "unknown option -x");
    EXPECT_EQ(parseCommandLine({"file:///a%00b.bmp"}).error, "not a file of this machine: file:///a%00b.bmp");
}

// Calls the URI parser directly, where nullopt means refused. Two cases together fix the order of
// its steps: "?query#part" is cut off, yet "%23%3F" survives as "#?", so the cut has to come
// before the decoding. The host is compared whole and without regard to case: "LocalHost" passes
// and "localhostx" does not.
TEST(CommandLine, file_uris_of_this_machine_give_their_path_as_bytes) {
    const struct Case {
        const char* uri;
        std::optional<std::string> path;
    } cases[] = {
        {"file:///home/u/a.bmp", "/home/u/a.bmp"},
        {"FILE:///home/u/a.bmp", "/home/u/a.bmp"},
        {"file://localhost/home/u/a.bmp", "/home/u/a.bmp"},
        {"file://LocalHost/a.bmp", "/a.bmp"},
        {"file:/home/u/a.bmp", "/home/u/a.bmp"},
        {"file:///a%20b/%C3%A9t%c3%a9.wmf", "/a b/\xc3\xa9t\xc3\xa9.wmf"},
        {"file:///%FF.bmp", "/\xff.bmp"},  // bytes that are not UTF-8
        {"file:///a%2Fb.bmp", "/a/b.bmp"}, // an escaped slash is a slash
        {"file:///100%.bmp", "/100%.bmp"}, // a '%' that escapes nothing stays
        {"file:///a%4.bmp", "/a%4.bmp"},
        {"file:///x.bmp?query#part", "/x.bmp"}, // no part of the path
        {"file:///%23%3F.bmp", "/#?.bmp"},
        {"file:///a%00b.bmp", std::nullopt}, // cut at the NUL it would name another file
        {"file://host/x.bmp", std::nullopt},
        {"file://localhostx/x.bmp", std::nullopt},
        {"file://", std::nullopt},
        {"file:relative.bmp", std::nullopt},
        {"http://host/x.bmp", std::nullopt},
        {"/plain/path.bmp", std::nullopt},
    };
    // EXPECT and not ASSERT, so one failing URI does not hide the results of those after it.
    for (const Case& c : cases)
        EXPECT_EQ(localPathOfUri(c.uri), c.path) << c.uri;
}

} // namespace
