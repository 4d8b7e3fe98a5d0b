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
    std::size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::size_t k = 1;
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
            p = starP + 1;
            starN += charLength(name, starN);
            n = starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool matchesWildcard(std::string_view name, std::string_view pattern) {
    if (matchPlain(name, pattern)) return true;
    return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
           matchPlain(name, pattern.substr(0, pattern.size() - 2));
}

std::vector<std::string> splitPatterns(std::string_view patterns) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i <= patterns.size()) {
        std::size_t j = patterns.find(';', i);
        if (j == std::string_view::npos) j = patterns.size();
        std::string_view part = patterns.substr(i, j - i);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ')
            part.remove_suffix(1);
        if (!part.empty()) out.emplace_back(part);
        i = j + 1;
    }
    return out;
}

bool matchesAny(std::string_view name, const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& p) { return matchesWildcard(name, p); });
}

void FileNamesModel::setNames(std::vector<std::string> names) {
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}

int FileNamesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant FileNamesModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    return displayText(names_[static_cast<std::size_t>(index.row())]);
}

FileList::FileList(QWidget* parent) : QListView(parent) {
    setModel(&model_);
    // Every row is one line of text: measuring one row instead of all keeps a large folder quick to show.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);

    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (relisting_ || !current.isValid()) return;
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

bool FileList::list(const std::string& folder) {
    const auto patterns = splitPatterns(pattern_);
    FolderListing listing = readFolder(folder, EntryKind::RegularFiles,
                                       [&](std::string_view name) { return matchesAny(name, patterns); });
    if (!listing.ok) {
        emit unreadable(
            tr("Cannot read the folder %1: %2.").arg(displayText(folder), errorText(listing.error)));
        return false;
    }
    std::sort(listing.names.begin(), listing.names.end(),
              [](const std::string& a, const std::string& b) { return caselessLess(a, b); });
    relisting_ = true;
    model_.setNames(std::move(listing.names));
    relisting_ = false;
    path_ = folder;
    return true;
}

void FileList::setPath(std::string_view folder) {
    list(normalFolder(folder));
}

void FileList::setPattern(std::string_view pattern) {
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
    const auto rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void FileList::setSelectedRow(int row) {
    if (row < 0 || row >= model_.rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model_.index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void FileList::mousePressEvent(QMouseEvent* event) {
    currentMovedByPress_ = false;
    QListView::mousePressEvent(event);
}

} // namespace orvane::forms
