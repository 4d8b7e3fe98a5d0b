// At twice the scale (QT_SCALE_FACTOR=2, as on a high-resolution screen) the previews and the view window
// draw a metafile at the screen's device pixels, and a bitmap at its own size in logical pixels.

#include "forms/file_list.h"
#include "forms/picture_display.h"
#include "forms/picture_work.h"
#include "forms/window_model.h"
#include "tests/support/picture_fixtures.h"
#include "windows/orvane_1.h"
#include "windows/orvane_3.h"

#include <QCoreApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace orvane;

namespace {

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

// The number of aligned 2 x 2 blocks of the image whose four pixels are not all alike: none when the
// picture was drawn at half the size and blown up.
int mixedBlocks(const QImage& image) {
    int mixed = 0;
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            mixed +=
                image.pixel(x + 1, y) != p || image.pixel(x, y + 1) != p || image.pixel(x + 1, y + 1) != p;
        }
    return mixed;
}

struct AtScale2 : ::testing::Test {
    forms::WindowModel& model = forms::windows();
    windows::orvane_1* window = nullptr;
    fs::path dir;

    void SetUp() override {
        char pattern[] = "/tmp/orvane-scale-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        writeFile(dir / "a.wmf", fixtures::wmfDiagonal(60, 40));
        writeFile(dir / "b.bmp",
                  fixtures::bmpFile(fixtures::dib24(fixtures::makeImage(
                      6, 4, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u; }))));
        window = &model.refer<windows::orvane_1>();
        window->load();
        model.show<windows::orvane_1>();
        window->control<forms::FileList>("File1")->setPath(dir.string());
        ASSERT_EQ(window->devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
    }
    void TearDown() override {
        model.discardAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fs::remove_all(dir);
    }
    // Selects the row, then "&View", and waits for both.
    windows::orvane_3* view(int row) {
        window->control<forms::FileList>("File1")->setSelectedRow(row);
        window->control<QPushButton>("Command1")->click();
        forms::finishPictureWork();
        return model.find<windows::orvane_3>();
    }
};

TEST_F(AtScale2, the_view_window_draws_a_metafile_at_device_pixels) {
    windows::orvane_3* shown = view(0);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->isVisible());
    // Its own size in logical pixels, twice that in device pixels.
    EXPECT_EQ(shown->backgroundImage().size(), QSize(120, 80));
    const QImage grabbed = shown->grab(QRect(0, 0, 60, 40)).toImage();
    ASSERT_EQ(grabbed.size(), QSize(120, 80));
    // The diagonal's edges step by one device pixel, finer than 2 x 2 blocks.
    EXPECT_GT(mixedBlocks(grabbed), 30);
    // So does the preview, drawn at the box's device size.
    const auto* image1 = window->control<forms::PictureDisplay>("Image1");
    EXPECT_EQ(image1->scaledImage().size(), image1->pixels());
    EXPECT_EQ(image1->pixels(), QSize(2 * 167, 2 * 159));
}

TEST_F(AtScale2, the_view_window_shows_a_bitmap_at_its_own_size_in_logical_pixels) {
    windows::orvane_3* shown = view(1);
    ASSERT_TRUE(shown);
    const QImage grabbed = shown->grab(QRect(0, 0, 6, 4)).toImage();
    ASSERT_EQ(grabbed.size(), QSize(12, 8));
    EXPECT_EQ(mixedBlocks(grabbed), 0); // each pixel of the bitmap covers 2 x 2 device pixels
    EXPECT_EQ(grabbed.pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(grabbed.pixel(2, 0), 0xFFFFFFFFu);
}

} // namespace
