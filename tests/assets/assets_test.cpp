// The program carries the checked-in files unchanged.

#include "assets/assets.h"

#include <QByteArray>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray checkedIn(const char* name) {
    QFile file(QStringLiteral(ORVANE_ASSETS_DIR "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Assets, embedded_bytes_are_the_checked_in_files) {
    const struct {
        const char* name;
        QByteArray embedded;
    } cases[] = {
        {"eye.ico", orvane::assets::eyeIcon()},
        {"tick.ico", orvane::assets::tickIcon()},
        {"portrait.dib", orvane::assets::portrait()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = checkedIn(c.name);
        ASSERT_FALSE(file.isEmpty());
        EXPECT_EQ(c.embedded, file);
    }
}

} // namespace
