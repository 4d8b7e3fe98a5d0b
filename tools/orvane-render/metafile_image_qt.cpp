// Metafiles drawn with QPainter, until the picture facility's own canvas draws them.

#include "tools/orvane-render/metafile_image.h"

#include "pictures/qt/qt_pictures.h"

#include <QGuiApplication>

#include <cstring>
#include <memory>
#include <mutex>

namespace orvane::render {

namespace {

std::once_flag started;
int applicationArgc = 1;
char applicationName[] = "orvane-render";
char* applicationArgv[] = {applicationName, nullptr};

// Qt's warnings would break the one-line contract on stderr; a caller gets our own line instead.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

void prepareMetafileDrawing() {
    std::call_once(started, [] {
        qInstallMessageHandler(quiet);
        // Text needs Qt's font database, which needs a QGuiApplication; a render needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Never destroyed: it would go after Qt's own statics at exit.
        new QGuiApplication(applicationArgc, applicationArgv);
    });
}

pictures::Result<pictures::Image> drawMetafileImage(const pictures::wmf::Metafile& metafile, int width,
                                                    int height, pictures::wmf::PlayReport* report) {
    prepareMetafileDrawing();
    QImage drawn = pictures::qt::renderMetafile(metafile, QSize(width, height), report);
    if (drawn.isNull())
        return pictures::Error{pictures::ErrorKind::TooManyPixels,
                               "the metafile cannot be drawn at that size"};
    pictures::Image image;
    image.width = drawn.width();
    image.height = drawn.height();
    image.bitCount = 32;
    image.hasAlpha = true;
    auto holder = std::make_shared<QImage>(std::move(drawn));
    image.pixels = std::shared_ptr<uint32_t[]>(holder, reinterpret_cast<uint32_t*>(holder->bits()));
    return image;
}

} // namespace orvane::render
