#include "assets/assets.h"

#include <QFile>

// The resource lives in a static library: naming its initialiser keeps the linker from dropping it.
static void initAssets() {
    Q_INIT_RESOURCE(assets);
}

namespace orvane::assets {

namespace {

QByteArray read(const char* path) {
    static const bool ready = (initAssets(), true);
    (void)ready;
    QFile file(QString::fromLatin1(path));
    // Embedded resources cannot be missing: a failed open would be a broken build.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QByteArray eyeIcon() {
    return read(":/assets/eye.ico");
}
QByteArray tickIcon() {
    return read(":/assets/tick.ico");
}
QByteArray portrait() {
    return read(":/assets/portrait.dib");
}

} // namespace orvane::assets
