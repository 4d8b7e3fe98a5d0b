#pragma once
// The command line: nothing, or the one file to open (a path or a file:// URI), or a request for the help
// or the version.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::app {

struct CommandLine {
    enum Action { Run, Help, Version, Error } action = Run;
    std::optional<std::string> file; // Run: the file to open, as bytes, a URI already turned into its path
    std::string error;               // Error: what is wrong, in plain words
};

// The arguments after the program's name. --help (-h) and --version win over anything else before "--";
// after "--" every argument is a file name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The local path of a file:// URI (file:///p, file://localhost/p, file:/p), percent escapes decoded to bytes,
// or nothing when the text is no file URI of this machine (an escaped NUL included).
std::optional<std::string> localPathOfUri(std::string_view uri);

// What --help prints.
std::string helpText();

} // namespace orvane::app
