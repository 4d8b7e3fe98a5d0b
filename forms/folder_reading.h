#pragma once
// Folder paths and names as bytes, as the file system gives them: a name that is not valid UTF-8 is still a
// name, listed and openable. Qt's QDir family drops such names, so the lists read folders here instead.

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::forms {

// A folder path text: the root is "/", any other folder has no trailing "/". "." and ".." are resolved
// lexically, as the user typed or clicked them, not through symbolic links.
std::string normalFolder(std::string_view path);
// The folder's parent; the root is its own parent.
std::string parentFolder(std::string_view folder);
// The path of a name inside a folder.
std::string joinPath(std::string_view folder, std::string_view name);
// The folders from the root down to folder itself: "/a/b" gives "/", "/a", "/a/b".
std::vector<std::string> folderChain(std::string_view folder);
// Whether folder lies at or below root (whole components only: "/media/ab" is not below "/media/a").
bool isAtOrBelow(std::string_view folder, std::string_view root);
// The last component, or "/" for the root.
std::string_view lastComponent(std::string_view folder);

// ASCII letters only: the patterns and the picture extensions are ASCII, and other bytes compare as they are.
constexpr char foldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case-insensitive order (ASCII letters); names that differ only in case keep a fixed order by their bytes.
bool caselessLess(std::string_view a, std::string_view b);

// For showing a byte string: invalid UTF-8 sequences become U+FFFD, the bytes themselves are kept elsewhere.
QString displayText(std::string_view bytes);

enum class EntryKind { RegularFiles, Folders };

struct FolderListing {
    bool ok = false;
    int error = 0; // errno when not ok
    std::vector<std::string> names;
};

// The names of one kind in folder, dot names left out, in the order the folder gives them. A symbolic link
// counts as what it points to. keep, when given, filters by name before the entry's kind is looked up, so a
// folder where few names match costs few stat calls.
FolderListing readFolder(const std::string& folder, EntryKind kind,
                         const std::function<bool(std::string_view)>& keep = {});

// 0 when the folder can be opened for reading now, otherwise why not (an errno); its entries are not read.
int folderOpenError(const std::string& folder);

// Words for the user: why a folder could not be read.
QString errorText(int error);

} // namespace orvane::forms
