#include "forms/folder_list.h"

#include "forms/drive_list.h"
#include "forms/folder_reading.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <filesystem>

namespace orvane::forms {

namespace {

constexpr int pathRole = Qt::UserRole;
constexpr int depthRole = Qt::UserRole + 1;
constexpr int indentPerDepth = 6; // logical pixels, enough to show the nesting in a narrow list

// Shifts each row right by its depth, so the chain reads as a path and the subfolders as its contents.
class IndentDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        shifted.rect.setLeft(option.rect.left() + index.data(depthRole).toInt() * indentPerDepth);
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += index.data(depthRole).toInt() * indentPerDepth;
        return size;
    }
};

QByteArray toBytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new IndentDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { open(row(item)); });

    std::error_code ec;
    const auto start = std::filesystem::current_path(ec);
    const std::string folder = ec ? std::string("/") : normalFolder(start.native());
    FolderListing listing = readFolder(folder, EntryKind::Folders);
    display(listing.ok ? folder : std::string("/"),
            listing.ok ? std::move(listing) : readFolder("/", EntryKind::Folders));
}

void FolderList::setPath(std::string_view folder) {
    const std::string target = normalFolder(folder);
    if (target == path_) return;
    FolderListing listing = readFolder(target, EntryKind::Folders);
    if (!listing.ok) {
        emit unreadable(
            tr("Cannot read the folder %1: %2.").arg(displayText(target), errorText(listing.error)));
        return;
    }
    display(target, std::move(listing));
    emit changed();
}

void FolderList::setDrive(std::string_view root) {
    const std::string drive = normalFolder(root);
    std::string target = normalFolder(DriveFolders::instance().currentFolder(drive));
    if (target == path_) return;
    // The folder last visited on the drive may have gone since: then the nearest one above it that is left,
    // so that a drive is never out of reach for a folder that was removed.
    FolderListing listing = readFolder(target, EntryKind::Folders);
    while (!listing.ok && target != drive && isAtOrBelow(target, drive)) {
        target = parentFolder(target);
        listing = readFolder(target, EntryKind::Folders);
    }
    if (!listing.ok) {
        emit unreadable(
            tr("Cannot read the drive %1: %2.").arg(displayText(drive), errorText(listing.error)));
        return;
    }
    if (target == path_) return;
    display(target, std::move(listing));
    emit changed();
}

void FolderList::retreat() {
    std::string target = path_;
    FolderListing listing = readFolder(target, EntryKind::Folders);
    while (!listing.ok && target != "/") {
        target = parentFolder(target);
        listing = readFolder(target, EntryKind::Folders);
    }
    if (!listing.ok || target == path_) return;
    display(target, std::move(listing));
    emit changed();
}

namespace {
// Painted here rather than asked of the style: on X11 the style looks the folder icons up in the desktop's
// icon theme, and that loads every image format plugin, about 15 ms of the program's start-up.
QIcon paintFolderIcon(bool open) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor edge(0x80, 0x60, 0x00), back(0xE0, 0xB0, 0x30), front(0xF8, 0xD8, 0x60);
    p.setPen(edge);
    p.setBrush(back);
    p.drawPolygon(
        QPolygon({QPoint(1, 3), QPoint(6, 3), QPoint(7, 4), QPoint(14, 4), QPoint(14, 13), QPoint(1, 13)}));
    p.setBrush(front);
    if (open)
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
    else
        p.drawRect(1, 6, 13, 7);
    return QIcon(pixmap);
}

const QIcon& folderIcon(bool open) {
    static const QIcon opened = paintFolderIcon(true), closed = paintFolderIcon(false);
    return open ? opened : closed;
}
} // namespace

void FolderList::display(const std::string& folder, FolderListing listing) {
    std::sort(listing.names.begin(), listing.names.end(),
              [](const std::string& a, const std::string& b) { return caselessLess(a, b); });

    clear();
    const QIcon& open = folderIcon(true);
    const QIcon& closed = folderIcon(false);
    const auto chain = folderChain(folder);
    int depth = 0;
    for (const auto& step : chain) {
        auto* item = new QListWidgetItem(open, displayText(lastComponent(step)), this);
        item->setData(pathRole, toBytes(step));
        item->setData(depthRole, depth++);
    }
    for (const auto& name : listing.names) {
        auto* item = new QListWidgetItem(closed, displayText(name), this);
        item->setData(pathRole, toBytes(joinPath(folder, name)));
        item->setData(depthRole, depth);
    }
    path_ = folder;
    currentRow_ = static_cast<int>(chain.size()) - 1;
    setCurrentRow(currentRow_);
    // The current folder at the top, so its subfolders show beneath it; with few of them the list stops at
    // its end, and the folders above fill the rest.
    scrollToItem(item(currentRow_), QAbstractItemView::PositionAtTop);
    DriveFolders::instance().visited(folder);
}

std::string FolderList::rowPath(int row) const {
    const QListWidgetItem* it = item(row);
    if (!it) return {};
    const QByteArray bytes = it->data(pathRole).toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void FolderList::open(int row) {
    if (row < 0 || row >= count()) return;
    // When the folder shown has gone (removed, or its medium taken out), every row is stale, its own
    // included: whichever one is opened, the user hears that the folder is gone, as from any folder that
    // cannot be read, and whoever hears it moves the list up to what is left (retreat).
    if (const int error = folderOpenError(path_)) {
        emit unreadable(tr("Cannot read the folder %1: %2.").arg(displayText(path_), errorText(error)));
        return;
    }
    setPath(rowPath(row));
}

void FolderList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        open(currentRow());
        return;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace orvane::forms
