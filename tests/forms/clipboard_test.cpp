// What "&Copy" offers for each clipboard format, checked by reading the targets back as another program
// would: the DIB byte for byte, the metafile record by record, the PNG through Qt's reader.

#include "forms/clipboard.h"
#include "pictures/export/bmp_file.h"
#include "pictures/export/metafile_writer.h"
#include "pictures/load.h"
#include "tests/support/bytes.h"
#include "tests/support/picture_fixtures.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace orvane;
using fixtures::bitmapPicture;
using fixtures::iconPicture;
using fixtures::makeImage;
using forms::ClipboardFormat;
using orvane::testing::get16;
using orvane::testing::get32;

namespace {

// The metafile tests loop over these names because the same bytes must come back under each of
// them. The PNG target is left out: it holds rendered pixels and is compared through Qt's reader.
const QString kWmfTargets[] = {"image/wmf", "image/x-wmf", forms::kOpenOfficeWmf};

// The test's stand-in for the Qt edge's rendering: it counts its calls, so laziness shows.
struct CountingBitmap {
    int calls = 0;
    // The closure keeps a pointer to this counter, so the counter has to be alive whenever the
    // clipboard data renders, which can be long after dataFor has returned.
    forms::BitmapOf function() {
        return [this](const pictures::Picture& picture) {
            ++calls;
            return picture.full();
        };
    }
};

// A refused picture is reported here as a non-fatal failure with its message, and null comes back,
// because gtest's ASSERT macros cannot be used in a function that returns a value. A test that
// reads the data therefore asserts it non-null first.
std::unique_ptr<QMimeData> dataFor(std::shared_ptr<const pictures::Picture> picture, ClipboardFormat format,
                                   CountingBitmap& bitmap) {
    auto result = forms::clipboardData(std::move(picture), format, bitmap.function());
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
    if (!result.ok()) return nullptr;
    return std::move(result).value();
}

// QByteArray holds char, which is signed on many platforms. Copying into uint8_t lets bytes from
// 0x80 up compare equal to the expected vectors.
std::vector<uint8_t> bytesOf(const QByteArray& data) {
    return {data.begin(), data.end()};
}

// The size check comes first and ends this helper on a mismatch, so an image that failed to
// decode, which has size 0 by 0, is reported once and no pixel outside it is read. It ends only
// the helper; the calling test goes on.
void expectSamePixels(const QImage& actual, const pictures::Image& expected) {
    ASSERT_EQ(actual.size(), QSize(expected.width, expected.height));
    // Readers return various formats, some without alpha or premultiplied. ARGB32 gives plain
    // 0xAARRGGBB values, the packing the expected pixels use.
    const QImage argb = actual.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            EXPECT_EQ(argb.pixel(x, y), expected.pixels[size_t(y) * expected.width + x]) << x << "," << y;
}

// Red grows with x and blue with y, so the fifteen pixels all differ and a flipped row order,
// swapped axes or swapped channels shows. The last pixel, x 4 and y 2, has red 160 and blue 180:
// 0xFFA000B4.
const pictures::Image kOpaque =
    makeImage(5, 3, [](int x, int y) { return 0xFF000000u | uint32_t(x * 40 << 16 | y * 90); });
// Differs from the large entry in size and colour, so a test that gets the wrong entry of the icon
// fails at once.
const pictures::Image kSmallEntry = makeImage(16, 16, [](int, int) { return 0xFF00FF00u; });
// A half-transparent corner over an opaque field.
const pictures::Image kLargeEntry = makeImage(32, 32, [](int x, int y) {
    // Three alpha levels: 0x40 in the 4 by 4 corner, 0 in the last column and 0xFF elsewhere. The
    // transparent column also has zero colour, so it compares equal even after a conversion that
    // drops colour under zero alpha.
    return x < 4 && y < 4 ? 0x40FF0000u : x == 31 ? 0x00000000u : 0xFF0000FFu;
});

} // namespace

TEST(ClipboardData, each_format_offers_its_targets) {
    struct Case {
        const char* name;
        ClipboardFormat format;
        QStringList targets;
    };
    const Case cases[] = {
        {"bitmap: Qt's image, which its clipboard offers as every image target, with BMP and PNG made here",
         ClipboardFormat::Bitmap,
         {"application/x-qt-image", "image/bmp", "image/png"}},
        {"DIB: the BMP file and a PNG", ClipboardFormat::Dib, {"image/bmp", "image/png"}},
        {"metafile: three names for the bytes and a PNG",
         ClipboardFormat::MetafilePict,
         {"image/wmf", "image/x-wmf", forms::kOpenOfficeWmf, "image/png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both kinds of source run through each format, since a bitmap can hand over its own DIB
        // while an icon's has to be made from pixels. The list of targets must not depend on that.
        for (const auto& picture : {bitmapPicture(kOpaque), iconPicture({kSmallEntry, kLargeEntry})}) {
            CountingBitmap bitmap;
            const auto data = dataFor(picture, c.format, bitmap);
            ASSERT_TRUE(data);
            QStringList offered = data->formats();
            QStringList expected = c.targets;
            // Both lists are sorted, so the order in which targets are offered is left open; a
            // missing or an extra target still fails.
            offered.sort();
            expected.sort();
            EXPECT_EQ(offered, expected);
        }
    }
}

TEST(ClipboardData, dib_of_a_bitmap_is_the_files_own_dib_byte_for_byte) {
    const auto picture = bitmapPicture(kOpaque);
    CountingBitmap bitmap;
    const auto data = dataFor(picture, ClipboardFormat::Dib, bitmap);
    ASSERT_TRUE(data);
    const std::vector<uint8_t> bmp = bytesOf(data->data("image/bmp"));
    // A BMP file is a 14-byte file header followed by the DIB, so the sizes differ by exactly 14.
    // Asserting this first keeps the reads and the comparison below inside the buffer.
    ASSERT_EQ(bmp.size(), 14 + picture->dib->size());
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // Bytes 10 to 13 hold the offset of the pixels from the start of the file: 14 for the file
    // header and 40 for the DIB's, so 54, with no colour table between header and pixels.
    EXPECT_EQ(get32(bmp, 10), 14u + 40u);
    EXPECT_TRUE(std::equal(picture->dib->begin(), picture->dib->end(), bmp.begin() + 14));
    // The pixels go unrendered until a program asks for the PNG, and are rendered once however often it asks.
    EXPECT_EQ(bitmap.calls, 0);
    expectSamePixels(QImage::fromData(data->data("image/png"), "PNG"), kOpaque);
    expectSamePixels(QImage::fromData(data->data("image/png"), "PNG"), kOpaque);
    EXPECT_EQ(bitmap.calls, 1);
}

TEST(ClipboardData, dib_of_an_icon_is_its_largest_entry_at_32_bpp_with_alpha) {
    CountingBitmap bitmap;
    // The small entry stands first, so taking the first entry instead of the largest would fail.
    const auto data = dataFor(iconPicture({kSmallEntry, kLargeEntry}), ClipboardFormat::Dib, bitmap);
    ASSERT_TRUE(data);
    const QByteArray bmp = data->data("image/bmp");
    const std::vector<uint8_t> bytes = bytesOf(bmp);
    ASSERT_GT(bytes.size(), 14u + 40u);
    // The bit count lies 14 bytes into the DIB header, which itself starts at 14, so at byte 28 of
    // the file.
    EXPECT_EQ(get16(bytes, 14 + 14), 32u);
    const QImage back = QImage::fromData(bmp, "BMP");
    ASSERT_TRUE(back.hasAlphaChannel());
    expectSamePixels(back, kLargeEntry);
}

TEST(ClipboardData, metafile_of_a_bitmap_wraps_the_files_dib_in_one_record) {
    for (const auto& picture : {bitmapPicture(kOpaque), iconPicture({kLargeEntry, kSmallEntry})}) {
        CountingBitmap bitmap;
        const auto data = dataFor(picture, ClipboardFormat::MetafilePict, bitmap);
        ASSERT_TRUE(data);
        // A picture that carries a DIB must have that one wrapped; otherwise one is built from its
        // full image. The expected bytes come from the program's own writer, so this checks which
        // DIB goes in, not how a record is laid out.
        const std::vector<uint8_t> dib =
            picture->dib ? *picture->dib : pictures::dibFromImage(picture->full()).value();
        const std::vector<uint8_t> expected = pictures::metafileFromDib(dib).value();
        for (const QString& target : kWmfTargets)
            EXPECT_EQ(bytesOf(data->data(target)), expected) << target.toStdString();
        // At the picture's own size.
        EXPECT_EQ(get16(expected, 10), uint32_t(picture->full().width));
        // Width and height are read from the 16-bit words at 10 and 12: 5 and 3 for the bitmap, 32
        // and 32 for the icon.
        EXPECT_EQ(get16(expected, 12), uint32_t(picture->full().height));
        expectSamePixels(QImage::fromData(data->data("image/png"), "PNG"), picture->full());
    }
}

TEST(ClipboardData, a_metafile_goes_as_itself_and_as_its_rendering) {
    const std::vector<uint8_t> file = fixtures::wmfDiagonal(40, 30);
    auto picture = std::make_shared<const pictures::Picture>(pictures::decodePicture(file).value());
    const pictures::Image rendered = makeImage(40, 30, [](int, int) { return 0xFF102030u; });
    // The rendering is a fixed colour that does not come from the file, so the DIB below can only
    // get its 40 by 30 size through this function or the picture itself. The lambda refers to the
    // local image, which outlives both data objects.
    forms::BitmapOf bitmapOf = [&](const pictures::Picture&) { return rendered; };

    auto wmf = forms::clipboardData(picture, ClipboardFormat::MetafilePict, bitmapOf).value();
    for (const QString& target : kWmfTargets)
        EXPECT_EQ(bytesOf(wmf->data(target)), file) << target.toStdString();
    // As CF_DIB it is its rendering at its own size, at 32 bpp.
    auto dib = forms::clipboardData(picture, ClipboardFormat::Dib, bitmapOf).value();
    const QImage back = QImage::fromData(dib->data("image/bmp"), "BMP");
    EXPECT_EQ(back.size(), QSize(40, 30));
}

TEST(ClipboardData, bitmap_format_hands_qt_the_full_picture) {
    CountingBitmap bitmap;
    const auto data = dataFor(iconPicture({kSmallEntry, kLargeEntry}), ClipboardFormat::Bitmap, bitmap);
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->hasImage());
    expectSamePixels(qvariant_cast<QImage>(data->imageData()), kLargeEntry);
}

TEST(ClipboardData, bitmap_format_pastes_a_bitmap_as_bmp_without_decoding_it) {
    // A bitmap's BMP is its own DIB, as for CF_DIB; an icon's is its pixels. Neither is kept decoded.
    const auto picture = bitmapPicture(kOpaque);
    CountingBitmap bitmap;
    const auto data = dataFor(picture, ClipboardFormat::Bitmap, bitmap);
    ASSERT_TRUE(data);
    const std::vector<uint8_t> bmp = bytesOf(data->data("image/bmp"));
    ASSERT_EQ(bmp.size(), 14 + picture->dib->size());
    EXPECT_TRUE(std::equal(picture->dib->begin(), picture->dib->end(), bmp.begin() + 14));
    // Still zero after the BMP was read: those bytes were copied from the DIB, and only the PNG
    // read that follows needs the pixels.
    EXPECT_EQ(bitmap.calls, 0);
    expectSamePixels(QImage::fromData(data->data("image/png"), "PNG"), kOpaque);

    const auto icon = dataFor(iconPicture({kSmallEntry, kLargeEntry}), ClipboardFormat::Bitmap, bitmap);
    ASSERT_TRUE(icon);
    // An icon has no DIB of its own to copy, so its BMP is made from pixels and has to keep the
    // three alpha levels of the large entry.
    expectSamePixels(QImage::fromData(icon->data("image/bmp"), "BMP"), kLargeEntry);
    expectSamePixels(QImage::fromData(icon->data("image/png"), "PNG"), kLargeEntry);
}

TEST(ClipboardData, a_picture_too_wide_for_a_metafile_is_refused) {
    // One more than 32767, the largest signed 16-bit number. A height of 1 keeps the image small,
    // so it is the width that gets it refused.
    const auto picture = bitmapPicture(makeImage(32768, 1, [](int, int) { return 0xFF000000u; }));
    CountingBitmap bitmap;
    const auto result = forms::clipboardData(picture, ClipboardFormat::MetafilePict, bitmap.function());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, pictures::ErrorKind::TooManyPixels);
    // A null picture comes back as an error result too, rather than being dereferenced.
    EXPECT_FALSE(forms::clipboardData(nullptr, ClipboardFormat::Bitmap, bitmap.function()).ok());
}

TEST(PutOnClipboard, one_request_replaces_what_the_clipboard_held) {
    QGuiApplication::clipboard()->setText("before");
    CountingBitmap bitmap;
    const auto picture = bitmapPicture(kOpaque);
    forms::putOnClipboard(dataFor(picture, ClipboardFormat::Dib, bitmap));
    // The clipboard owns this object, so the test only looks at it and must not delete it.
    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->hasText());
    EXPECT_EQ(held->data("image/bmp").size(), qsizetype(14 + picture->dib->size()));
}

int main(int argc, char** argv) {
    // Listing the tests at build time runs this too, without the tests' environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The clipboard belongs to the application object, so that has to exist before the tests run;
    // this is why the file has a main of its own.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
