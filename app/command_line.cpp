/*
 * Turns the program's arguments into one action: run with at most one file, show the help, show
 * the version, or report an error. One pass sorts the arguments into options and file names, and
 * the files are judged only after it. A name that begins with "file:" goes through the URI
 * decoder, whose empty answer becomes an error; other names are kept byte for byte. Nothing here
 * touches the disk, so a returned path may name no existing file.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>

namespace orvane::app {

namespace {

bool startsCaseless(std::string_view text, std::string_view prefix) {
    // The length test must come first: std::equal reads as many characters of text as prefix has.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // std::tolower is undefined for negative values, which a plain char above 0x7F can
               // give.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::string> localPathOfUri(std::string_view uri) {
    if (!startsCaseless(uri, "file:")) return std::nullopt;
    std::string_view rest = uri.substr(5);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        // The length is tested too because startsCaseless alone would accept a longer host, such
        // as "localhost.example".
        if (!host.empty() && !(host.size() == 9 && startsCaseless(host, "localhost"))) return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/')) return std::nullopt;
    // A query or a fragment is no part of the path; a '?' or '#' in a file name comes escaped.
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Both digits must lie inside the text before either is read. "%41" gives high 4 and low
        // 1, so 4 * 16 + 1 = 65, 'A'; "%4" at the end stays as written.
        const int high = rest[i] == '%' && i + 2 < rest.size() ? hexDigit(rest[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(rest[i + 2]) : -1;
        if (low >= 0) {
            // No path of this machine holds a NUL: the URI names no file here.
            if (high == 0 && low == 0) return std::nullopt;
            path += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            path += rest[i]; // a '%' that escapes nothing stands for itself
        }
    }
    return path;
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    std::vector<std::string> files;
    bool options = true;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "-h")) {
            return {CommandLine::Help, std::nullopt, {}};
        } else if (options && argument == "--version") {
            return {CommandLine::Version, std::nullopt, {}};
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            // Only the first unknown option is reported, and the loop goes on so that a later
            // --help or --version still wins.
            if (line.error.empty()) line.error = "unknown option " + argument;
        } else {
            // A lone "-" and an empty argument also land here, as file names.
            files.push_back(argument);
        }
    }
    if (line.error.empty() && files.size() > 1)
        line.error = "one FILE at most, not " + std::to_string(files.size());
    if (line.error.empty() && files.size() == 1) {
        const std::string& file = files.front();
        // This holds after "--" too: a local file named "file:x" has to be given as "./file:x".
        if (startsCaseless(file, "file:")) {
            line.file = localPathOfUri(file);
            if (!line.file) line.error = "not a file of this machine: " + file;
        } else if (file.empty()) {
            line.error = "an empty FILE";
        } else {
            line.file = file;
        }
    }
    if (!line.error.empty()) return {CommandLine::Error, std::nullopt, line.error};
    return line;
}

std::string helpText() {
    return "Usage: orvane [FILE]\n"
           "Shows the picture files of 16-bit Windows: bitmaps (.bmp), device-independent bitmaps (.dib),\n"
           "icons (.ico) and metafiles (.wmf).\n"
           "\n"
           "With FILE (a path or a file:// URI), the lists open at FILE's folder with FILE selected, and "
           "the\n"
           "window shows its path and its preview.\n"
           "\n"
           "  -h, --help     show this help and end\n"
           "      --version  show the version and end\n";
}

} // namespace orvane::app
