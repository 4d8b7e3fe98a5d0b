#include "windows/orvane_1_picture.h"

#include "forms/clipboard.h"
#include "forms/controls.h"
#include "forms/file_list.h"
#include "forms/folder_reading.h"
#include "forms/message_box.h"
#include "forms/picture_display.h"
#include "forms/picture_work.h"
#include "forms/program_start.h"
#include "forms/window_model.h"
#include "pictures/load.h"
#include "pictures/stop.h"
#include "windows/orvane_1.h"
#include "windows/orvane_3.h"
#include "windows/program_name.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <optional>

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

// The previews' loads in flight: a newer selection or "&View" supersedes them.
forms::Supersession& previewLoads() {
    static forms::Supersession loads;
    return loads;
}
// The view window's load: only a later "&View" supersedes it.
forms::Supersession& viewLoads() {
    static forms::Supersession loads;
    return loads;
}

// What a load is for: the previews, and for a "&View" click its view window, whose load follows the previews'
// ones even when a selection has superseded those for the previews.
struct Choice {
    forms::Ticket previews;
    forms::Ticket view; // none for a selection
    bool wanted() const { return previews.current() || view.current(); }
};

// One load of the picture at the path, with its drawing for its control, off the window's thread; then, on
// it, show(drawn) while the choice is still wanted and the receiver is there. A load that fails is reported,
// naming the path and saying what is wrong, and the steps after it are not run: show is not called. A
// superseded load says nothing; failed() runs before the failure is told.
template <class Draw, class Show, class Failed>
void loadPicture(QObject* receiver, orvane_1& window, const Choice& choice, std::string path, Draw draw,
                 Show show, Failed failed) {
    using Drawn = decltype(draw(std::shared_ptr<const Picture>()));
    forms::offThread(
        receiver,
        [choice, path, draw]() -> std::optional<pictures::Result<Drawn>> {
            if (!choice.wanted()) return std::nullopt; // superseded before it began
            // Superseded while it runs: a metafile's drawing stops at its next budget check.
            const pictures::StopScope superseded([choice] { return !choice.wanted(); });
            pictures::Result<Picture> loaded = pictures::loadFile(path);
            if (!loaded) return loaded.error();
            if (!choice.wanted()) return std::nullopt;
            return draw(std::make_shared<const Picture>(std::move(loaded).value()));
        },
        [main = QPointer<orvane_1>(&window), choice, path, show,
         failed](std::optional<pictures::Result<Drawn>> made) {
            if (!made || !choice.wanted()) return;
            if (!*made) {
                failed();
                messageBox(QStringLiteral("Cannot show the picture \"%1\": %2.")
                               .arg(forms::displayText(path), QString::fromStdString(made->error().message)),
                           Exclamation, kProgramName, main);
                return;
            }
            show(std::move(*made).value());
        });
}

// A load into a picture display: what it shows is drawn off the window's thread, for the box's size at the
// time of the request.
template <class Then>
void loadInto(orvane_1& window, const Choice& choice, const std::string& path, const char* image,
              QSize iconEntry, Then then) {
    auto* display = window.control<forms::PictureDisplay>(image);
    display->expectPicture();
    const QSize pixels = display->pixels();
    loadPicture(
        &window, window, choice, path,
        [pixels, iconEntry, previews = choice.previews](std::shared_ptr<const Picture> picture) {
            // Loaded only for the view window that follows, once a selection has taken over the previews.
            if (!previews.current()) return forms::PictureDisplay::Shown{};
            const pictures::StopScope superseded([previews] { return !previews.current(); });
            return forms::PictureDisplay::draw(std::move(picture), pixels, iconEntry);
        },
        [display, choice, iconEntry, then](forms::PictureDisplay::Shown shown) {
            if (choice.previews.current()) {
                display->setPicture(std::move(shown), iconEntry);
                display->loadEnded();
            }
            then();
        },
        [display, previews = choice.previews] {
            if (previews.current()) display->loadEnded(); // it keeps the picture it had
        });
}

// Steps 1 to 3 of a selection and of "&View", step 1 writing the path into Label1 at once. The loads read it
// back from Label1 and run on: each picture goes to its image when it is made, and then(path) follows both.
template <class Then>
void previewSequence(orvane_1& window, const Choice& choice, const std::string& pathFound, Then then) {
    auto* label1 = window.control<QLabel>("Label1");
    setPathText(*label1, pathFound);

    const std::string path = pathText(*label1);
    const bool iconSize = window.control<QCheckBox>("Check1")->checkState() == Qt::Checked;
    loadInto(window, choice, path, "Image1", {}, [&window, choice, path, iconSize, then] {
        if (!iconSize) return then(path);
        // The icon-size preview: of an icon, the entry nearest 32 x 32.
        loadInto(window, choice, path, "Image2", QSize(32, 32), [path, then] { then(path); });
    });
}

// The same with the path rule over File1's folder and selection.
template <class Then> void previewSequence(orvane_1& window, const Choice& choice, Then then) {
    auto* file1 = window.control<forms::FileList>("File1");
    previewSequence(window, choice, pathRule(file1->path(), file1->fileName()), then);
}

// Steps 4 and 5 of "&View", at the click: the old view window goes, a fresh one is made, hidden and titled.
void viewSequence(orvane_1& window) {
    forms::WindowModel& windows = forms::windows();
    windows.discard<orvane_3>();
    // Referring to the absent window makes it afresh, hidden, at its stored position and size.
    windows.refer<orvane_3>().setWindowTitle(window.control<QLabel>("Label1")->text());
}

// Steps 6 and 7 of "&View", once the previews' loads have taken effect: the third load, drawn off the
// window's thread, becomes the view window's background, and the window shows.
void viewPicture(orvane_1& window, const Choice& choice, const std::string& path) {
    // Only a later "&View" supersedes this load, and that discards this very window first.
    orvane_3* view = forms::windows().find<orvane_3>();
    if (!view) return;
    const qreal ratio = view->devicePixelRatioF();
    loadPicture(
        view, window, Choice{.view = choice.view}, path,
        [ratio](std::shared_ptr<const Picture> picture) { return orvane_3::drawBackground(*picture, ratio); },
        [view](QImage background) {
            view->setBackground(std::move(background));
            forms::windows().show<orvane_3>();
        },
        [] {});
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

void orvane_1::File1_Click() {
    previewSequence(*this, Choice{.previews = previewLoads().take()}, [](const std::string&) {});
}

void orvane_1::previewFile(const std::string& path) {
    previewSequence(*this, Choice{.previews = previewLoads().take()}, path, [](const std::string&) {});
}

void orvane_1::Command1_Click() {
    const Choice choice{.previews = previewLoads().take(), .view = viewLoads().take()};
    previewSequence(*this, choice,
                    [this, choice](const std::string& path) { viewPicture(*this, choice, path); });
    viewSequence(*this);
}

void orvane_1::Command2_Click() {
    // The format follows the type list's text alone, never the file.
    ClipboardFormat format = ClipboardFormat::Bitmap;
    const QString type = control<QComboBox>("Combo1")->currentText();
    if (type == QLatin1String("Dev. Indep. Bitmap")) format = ClipboardFormat::Dib;
    if (type == QLatin1String("Metafile")) format = ClipboardFormat::MetafilePict;
    if (type == QLatin1String("Bitmap")) format = ClipboardFormat::Bitmap;
    if (type == QLatin1String("Icon")) {
        messageBox(QStringLiteral("Cannot Copy Icons!"), Exclamation, QStringLiteral("Sorry :("), this);
        return;
    }

    // The picture of the last selection, as if its load had run to its end before this click: a load still
    // on its way is waited for, the window answering meanwhile; after a failed one, what Image1 still holds.
    auto* image1 = control<forms::PictureDisplay>("Image1");
    image1->whenLoaded([this, image1, format] { copyPicture(image1->picture(), format); });
}

void orvane_1::copyPicture(std::shared_ptr<const pictures::Picture> picture, forms::ClipboardFormat format) {
    if (!picture) {
        messageBox(QStringLiteral("There is nothing to copy: no picture has been shown yet."), Exclamation,
                   kProgramName, this);
        return;
    }
    auto data = forms::clipboardData(std::move(picture), format,
                                     [](const Picture& p) { return forms::naturalPixels(p); });
    if (!data) {
        messageBox(QStringLiteral("The picture cannot be copied: %1.")
                       .arg(QString::fromStdString(data.error().message)),
                   Exclamation, kProgramName, this);
        return;
    }
    forms::putOnClipboard(std::move(data).value());
}

void orvane_1::Command4_Click() {
    const forms::PaintStart start = forms::startPaint(pathText(*control<QLabel>("Label1")));
    if (!start.started) messageBox(QString::fromStdString(start.message), Exclamation, kProgramName, this);
}

} // namespace orvane::windows
