#pragma once
// The file list: the regular files of one folder whose names match any of its ';'-separated wildcard
// patterns, letter case ignored as on the DOS file systems these pictures come from, sorted
// case-insensitively, dot files left out. Names are kept as bytes; a name that is not valid UTF-8 is shown
// with U+FFFD and its bytes still reach whoever opens the file.

#include <QAbstractListModel>
#include <QListView>

#include <string>
#include <string_view>
#include <vector>

namespace orvane::forms {

// One wildcard pattern: "*" is any run of characters, "?" one character; ASCII letters match either case.
// As on DOS, a trailing ".*" also matches a name without an extension, so "*.*" lists every file.
bool matchesWildcard(std::string_view name, std::string_view pattern);

// A pattern text such as "*.bmp;*.dib": a name matches when it matches any of its ';'-separated parts
// (blanks around a part and empty parts are dropped).
class NamePatterns {
  public:
    explicit NamePatterns(std::string_view text);
    bool matches(std::string_view name) const;

  private:
    struct Part {
        std::string text;
        bool anyThenLiteral; // "*" and then no wildcard, such as "*.bmp": a compare of the name's end
    };
    std::vector<Part> parts_;
};

class FileNamesModel : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;
    void setNames(std::vector<std::string> names);
    const std::vector<std::string>& names() const { return names_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    std::vector<std::string> names_;
};

class FileList : public QListView {
    Q_OBJECT
  public:
    // Starts in the program's current folder, read once, through pattern.
    explicit FileList(QWidget* parent = nullptr, std::string_view pattern = "*.*");

    const std::string& path() const { return path_; }
    // Lists folder. A folder that cannot be read leaves the list where it was and reports unreadable().
    void setPath(std::string_view folder);
    const std::string& pattern() const { return pattern_; }
    // Lists the current folder again through the new pattern.
    void setPattern(std::string_view pattern);

    // The selected file's name, no folder, as bytes; empty while nothing is selected.
    std::string fileName() const;
    int selectedRow() const;
    void setSelectedRow(int row);
    const std::vector<std::string>& names() const { return model_.names(); }

  signals:
    // The user selected a file, by mouse or by keyboard. (The view's own clicked(QModelIndex) stays as it
    // is.)
    void clicked();
    // message names the folder and says why it could not be read.
    void unreadable(const QString& message);

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    bool list(const std::string& folder);

    std::string path_;
    std::string pattern_ = "*.*";
    FileNamesModel model_;
    bool relisting_ = false;
    bool currentMovedByPress_ = false;
};

} // namespace orvane::forms
