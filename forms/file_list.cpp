/*
 * Lists the names in one folder that pass a set of wildcard patterns and reports when a row is
 * chosen. The constructor, setPath and setPattern all go through FileList::list, which reads the
 * folder through the stored pattern, sorts the names, swaps them into the model and only then
 * records the path. Two flags tie the event and signal handlers together: relisting_ mutes
 * selection changes during a swap, and currentMovedByPress_ keeps one mouse press from being
 * reported twice.
 */
#include "forms/file_list.h"

#include "forms/folder_reading.h"

#include <QItemSelectionModel>
#include <QMouseEvent>

#include <algorithm>
#include <filesystem>

namespace orvane::forms {

namespace {

// The length of the UTF-8 sequence that starts at s[i], so that "?" takes one character, not one byte;
// a stray byte counts as a character of its own.
std::size_t charLength(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // A lead byte 0xC3 announces two bytes; a continuation byte such as 0xA9, met on its own, is
    // below 0xC0 and counts as one.
    std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::size_t k = 1;
    // A sequence cut short ends early: 0xE2 followed by "a" has length 1, so the "a" is still
    // compared as a character.
    while (k < n && i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80)
        ++k;
    return k;
}

bool matchPlain(std::string_view name, std::string_view pattern) {
    // Greedy with one backtrack point: the last '*' seen. Linear in practice, never exponential.
    std::size_t n = 0, p = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += charLength(name, n);
        } else if (p < pattern.size() && foldCase(pattern[p]) == foldCase(name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // The last star takes one more character and the rest is tried again. For "aab"
            // against "*ab", the "b" fails on the second "a", the star then takes the first "a",
            // and "ab" matches what is left.
            p = starP + 1;
            starN += charLength(name, starN);
            n = starN;
        } else {
            return false;
        }
    }
    // Stars left over match the empty run, so "a*" accepts "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool matchesWildcard(std::string_view name, std::string_view pattern) {
    if (matchPlain(name, pattern)) return true;
    // "README" fails "*.*" for want of a dot, then passes the shortened "*". Names with a dot are
    // kept out, or "a.b" would pass "*.b.*" through "*.b".
    return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
           matchPlain(name, pattern.substr(0, pattern.size() - 2));
}

NamePatterns::NamePatterns(std::string_view text) {
    std::size_t i = 0;
    // The bound includes text.size(), where an empty last part is dropped; without a further ';',
    // i becomes size + 1 and the loop ends. An empty text leaves no parts, and so matches no name.
    while (i <= text.size()) {
        std::size_t j = text.find(';', i);
        if (j == std::string_view::npos) j = text.size();
        std::string_view part = text.substr(i, j - i);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        if (!part.empty()) {
            // "*.bmp" qualifies, while "*" and "*.b?p" go to matchesWildcard. A part ending in
            // ".*" never qualifies, so the rule for names without an extension is not bypassed.
            const bool anyThenLiteral =
                part.size() > 1 && part[0] == '*' && part.find_first_of("*?", 1) == std::string_view::npos;
            parts_.push_back({std::string(part), anyThenLiteral});
        }
        i = j + 1;
    }
}

bool NamePatterns::matches(std::string_view name) const {
    for (const Part& part : parts_) {
        if (part.anyThenLiteral) {
            // Most patterns are "*.ext": the name's end compared without regard to case is the whole match.
            const std::string_view literal = std::string_view(part.text).substr(1);
            // Without this check the subtraction below would wrap around for a name shorter than
            // the literal.
            if (name.size() < literal.size()) continue;
            const std::string_view end = name.substr(name.size() - literal.size());
            if (std::equal(end.begin(), end.end(), literal.begin(),
                           [](char a, char b) { return foldCase(a) == foldCase(b); }))
                return true;
        } else if (matchesWildcard(name, part.text)) {
            return true;
        }
    }
    return false;
}

void FileNamesModel::setNames(std::vector<std::string> names) {
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}

int FileNamesModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant FileNamesModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    return displayText(names_[static_cast<std::size_t>(index.row())]);
}

FileList::FileList(QWidget* parent, std::string_view pattern) : QListView(parent), pattern_(pattern) {
    setModel(&model_);
    // Every row is one line of text: measuring one row instead of all keeps a large folder quick to show.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // A current row that is not selected is no file chosen.
        if (relisting_ || !current.isValid() || !selectionModel()->isSelected(current)) return;
        // The selection model updates the selection before it sends currentChanged, so the test
        // above sees the new state. The flag then tells the handler below, which runs on release,
        // that this press has been reported.
        currentMovedByPress_ = true;
        emit clicked();
    });
    // A click on the row already selected changes nothing in the selection but is still the user's choice.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && !currentMovedByPress_) emit clicked();
    });

    std::error_code ec;
    const auto start = std::filesystem::current_path(ec);
    list(ec ? std::string("/") : normalFolder(start.native()));
}

// Reads before it changes anything, so a failure leaves the names, the selection and path_ as they
// were.
bool FileList::list(const std::string& folder) {
    const NamePatterns patterns(pattern_);
    FolderListing listing = readFolder(folder, EntryKind::RegularFiles,
                                       [&](std::string_view name) { return patterns.matches(name); });
    if (!listing.ok) {
        emit unreadable(
            tr("Cannot read the folder %1: %2.").arg(displayText(folder), errorText(listing.error)));
        return false;
    }
    std::sort(listing.names.begin(), listing.names.end(),
              [](const std::string& a, const std::string& b) { return caselessLess(a, b); });
    // Replacing the names resets the view's selection, and a current row that changes meanwhile
    // must not pass for a choice.
    relisting_ = true;
    model_.setNames(std::move(listing.names));
    relisting_ = false;
    // setPattern passes path_ itself as folder, which is why path_ is written only after the last
    // other use of folder.
    path_ = folder;
    return true;
}

void FileList::setPath(std::string_view folder) {
    list(normalFolder(folder));
}

void FileList::setPattern(std::string_view pattern) {
    // Stored first because list reads pattern_; it stays in force even when the folder cannot be
    // read.
    pattern_ = pattern;
    if (!list(path_)) {
        // The folder went away under the list: what it showed no longer exists.
        relisting_ = true;
        model_.setNames({});
        relisting_ = false;
    }
}

std::string FileList::fileName() const {
    const int row = selectedRow();
    return row < 0 ? std::string() : model_.names()[static_cast<std::size_t>(row)];
}

int FileList::selectedRow() const {
    // Asks for the selection, not the current index, since a row can be current without being
    // selected.
    const auto rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void FileList::setSelectedRow(int row) {
    if (row < 0 || row >= model_.rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model_.index(row);
    // Moving to another row this way also runs the currentChanged handler, so clicked() is emitted
    // for a change made from code too.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void FileList::mousePressEvent(QMouseEvent* event) {
    // Must come before the base class call, which is what moves the current row and may set the
    // flag again.
    currentMovedByPress_ = false;
    QListView::mousePressEvent(event);
}

} // namespace orvane::forms
