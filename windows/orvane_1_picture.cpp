#include "windows/orvane_1_picture.h"

#include "app/window_model.h"
#include "forms/clipboard.h"
#include "forms/controls.h"
#include "forms/file_list.h"
#include "forms/folder_reading.h"
#include "forms/message_box.h"
#include "forms/picture_display.h"
#include "forms/program_start.h"
#include "pictures/qt/qt_pictures.h"
#include "windows/orvane_1.h"
#include "windows/orvane_3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVariant>

#include <memory>

namespace orvane::windows {

using forms::ClipboardFormat;
using forms::Exclamation;
using forms::messageBox;
using pictures::Picture;

namespace {

// The label keeps the bytes of the text it shows under this name.
constexpr const char* kBytesProperty = "orvanePathBytes";

std::string toStd(const QByteArray& bytes) {
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// One load of the picture at the path. A load that fails is reported here, naming the path and saying what
// is wrong, and gives null: the caller's remaining steps are then not run, and the program carries on.
std::shared_ptr<const Picture> loadPicture(orvane_1& window, const std::string& path) {
    pictures::Result<Picture> loaded = pictures::loadFile(path);
    if (!loaded) {
        messageBox(QStringLiteral("Cannot show the picture \"%1\": %2.")
                       .arg(forms::displayText(path), QString::fromStdString(loaded.error().message)),
                   Exclamation, kProgramTitle, &window);
        return nullptr;
    }
    return std::make_shared<const Picture>(std::move(loaded).value());
}

// Steps 1 to 3 of a selection and of "&View", step 1 writing the path into Label1; false once a load has
// failed.
bool previewSequence(orvane_1& window, const std::string& path) {
    auto* label1 = window.control<QLabel>("Label1");
    setPathText(*label1, path);

    std::shared_ptr<const Picture> picture = loadPicture(window, pathText(*label1));
    if (!picture) return false;
    window.control<forms::PictureDisplay>("Image1")->setPicture(std::move(picture));

    if (window.control<QCheckBox>("Check1")->checkState() == Qt::Checked) {
        picture = loadPicture(window, pathText(*label1));
        if (!picture) return false;
        // The icon-size preview: of an icon, the entry nearest 32 x 32.
        window.control<forms::PictureDisplay>("Image2")->setPicture(std::move(picture), QSize(32, 32));
    }
    return true;
}

bool previewSequence(orvane_1& window) {
    auto* file1 = window.control<forms::FileList>("File1");
    return previewSequence(window, pathRule(file1->path(), file1->fileName()));
}

// Steps 4 to 7 of "&View".
void viewSequence(orvane_1& window) {
    app::WindowModel& windows = app::windows();
    windows.discard<orvane_3>();
    const QLabel& label1 = *window.control<QLabel>("Label1");
    // Referring to the absent window makes it afresh, hidden, at its stored position and size.
    orvane_3& view = windows.refer<orvane_3>();
    view.setWindowTitle(label1.text());
    std::shared_ptr<const Picture> picture = loadPicture(window, pathText(label1));
    if (!picture) return;
    view.setBackgroundPicture(*picture);
    windows.show<orvane_3>();
}

} // namespace

std::string pathRule(std::string_view folder, std::string_view file) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path += file;
    return path;
}

void setPathText(QLabel& label, const std::string& pathBytes) {
    label.setText(forms::displayText(pathBytes));
    label.setProperty(kBytesProperty, QByteArray(pathBytes.data(), qsizetype(pathBytes.size())));
}

std::string pathText(const QLabel& label) {
    const QVariant bytes = label.property(kBytesProperty);
    if (bytes.isValid()) {
        const std::string kept = toStd(bytes.toByteArray());
        // The bytes count only while the label still shows them.
        if (forms::displayText(kept) == label.text()) return kept;
    }
    return toStd(label.text().toUtf8());
}

void File1_Click(orvane_1& window) {
    previewSequence(window);
}

void previewFile(orvane_1& window, const std::string& path) {
    previewSequence(window, path);
}

void Command1_Click(orvane_1& window) {
    if (previewSequence(window)) viewSequence(window);
}

void Command2_Click(orvane_1& window) {
    // The format follows the type list's text alone, never the file.
    ClipboardFormat format = ClipboardFormat::Bitmap;
    const QString type = window.control<QComboBox>("Combo1")->currentText();
    if (type == QLatin1String("Dev. Indep. Bitmap")) format = ClipboardFormat::Dib;
    if (type == QLatin1String("Metafile")) format = ClipboardFormat::MetafilePict;
    if (type == QLatin1String("Bitmap")) format = ClipboardFormat::Bitmap;
    if (type == QLatin1String("Icon")) {
        messageBox(QStringLiteral("Cannot Copy Icons!"), Exclamation, QStringLiteral("Sorry :("), &window);
        return;
    }

    std::shared_ptr<const Picture> picture = window.control<forms::PictureDisplay>("Image1")->picture();
    if (!picture) {
        messageBox(QStringLiteral("There is nothing to copy: no picture has been shown yet."), Exclamation,
                   kProgramTitle, &window);
        return;
    }
    auto data = forms::clipboardData(std::move(picture), format,
                                     [](const Picture& p) { return forms::naturalImage(p); });
    if (!data) {
        messageBox(QStringLiteral("The picture cannot be copied: %1.")
                       .arg(QString::fromStdString(data.error().message)),
                   Exclamation, kProgramTitle, &window);
        return;
    }
    forms::putOnClipboard(std::move(data).value());
}

void Command4_Click(orvane_1& window) {
    const forms::PaintStart start = forms::startPaint(pathText(*window.control<QLabel>("Label1")));
    if (!start.started)
        messageBox(QString::fromStdString(start.message), Exclamation, kProgramTitle, &window);
}

} // namespace orvane::windows
