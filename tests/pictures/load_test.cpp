/*
 * Writes small pictures byte by byte and checks that they are recognised by content, keep their
 * original bytes, and are refused when the path is no ordinary file or the file is too large. The
 * builders stack up: packedDib is a bare bitmap, bmpFile puts a file header before it, and the
 * bitmap array wraps that once more. The content tests run each case through loadFile and through
 * decodePicture, and both must agree. The files live in a TempFolder that goes away with the test.
 */
#include "pictures/limits.h"
#include "pictures/load.h"
#include "pictures/wmf/metafile.h"
#include "tests/support/ico_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::pictures {
namespace {

namespace fs = std::filesystem;
using testing::put16;
using testing::put32;

// Each test gets a folder of its own, so fixed names such as huge.bmp cannot clash between tests
// that run at the same time.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "orvane-load-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer and not a
        // literal.
        path_ = ::mkdtemp(pattern.data());
    }
    // Symbolic links are removed, not followed: the link to /dev/zero goes and the device stays.
    ~TempFolder() { fs::remove_all(path_); }
    std::string file(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const fs::path path = path_ / name;
        // The stream is a temporary and closes at the end of this statement, so the bytes are in
        // the file before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }
    // Only forms the name and creates nothing, which the missing.bmp case relies on.
    fs::path path(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

// 2 x 1, 24 bpp, bottom-up: a BITMAPINFOHEADER and one padded row (blue, red).
std::vector<uint8_t> packedDib() {
    std::vector<uint8_t> dib;
    for (uint32_t v : {40u, 2u, 1u})
        put32(dib, v);
    put16(dib, 1);
    put16(dib, 24);
    // These zeros bring the header to 12 + 4 + 24 = 40 bytes: no compression, and image size and
    // colour count left at 0.
    for (int i = 0; i < 6; ++i)
        put32(dib, 0);
    dib.insert(dib.end(), {0xFF, 0, 0, 0, 0, 0xFF, 0, 0});
    return dib;
}

std::vector<uint8_t> bmpFile() {
    const std::vector<uint8_t> dib = packedDib();
    std::vector<uint8_t> file = {'B', 'M'};
    put32(file, uint32_t(14 + dib.size()));
    put32(file, 0);
    // The pixels start at 54, since a 24-bit bitmap has no palette after its header. The whole
    // file is 14 + 48 = 62 bytes.
    put32(file, 14 + 40);
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

std::vector<uint8_t> bytesOf(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Gives a whole metafile, not just a header: 9 words of header, a 5-word record and the 3-word end
// record make the 17 words stated. The 5 in the header is the longest record. The arguments go in
// as they are, so that a case can set one of them wrong.
std::vector<uint8_t> standardMetafileHeader(uint16_t type, uint16_t headerWords, uint16_t version) {
    std::vector<uint8_t> wmf;
    put16(wmf, type);
    put16(wmf, headerWords);
    put16(wmf, version);
    put32(wmf, 17); // size in words
    put16(wmf, 0);
    put32(wmf, 5);
    put16(wmf, 0);
    put32(wmf, 5); // LineTo 10, 10: a metafile that draws nothing is refused
    put16(wmf, 0x0213);
    put16(wmf, 10);
    put16(wmf, 10);
    put32(wmf, 3); // META_EOF
    put16(wmf, 0);
    return wmf;
}

// The kind is read from the content whatever the name says; each case is loaded from a file and decoded
// from memory, and both must agree.
TEST(Load, kind_is_told_by_the_content_not_the_name) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::optional<PictureKind> kind; // none: fails
        ErrorKind error;
        const char* message;
    };
    const std::vector<uint8_t> placeable = [] {
        std::vector<uint8_t> wmf;
        put32(wmf, 0x9AC6CDD7);
        // The rest of the 22-byte placeable header is zero, its box included. The case still
        // expects a width above 0, so the size has to come from elsewhere.
        wmf.resize(22, 0);
        const std::vector<uint8_t> rest = standardMetafileHeader(1, 9, 0x0300);
        wmf.insert(wmf.end(), rest.begin(), rest.end());
        return wmf;
    }();
    // An OS/2 bitmap array of that one bitmap: its header, then the file, bfOffBits counted from the start.
    const std::vector<uint8_t> array = [] {
        std::vector<uint8_t> ba = {'B', 'A'};
        put32(ba, 14 + 14 + 40);
        put32(ba, 0); // no next
        put32(ba, 0);
        std::vector<uint8_t> file = bmpFile();
        // 54 + 14 = 68 still fits in the low byte, so the offset's other three bytes stay zero.
        file[10] = uint8_t(file[10] + 14);
        ba.insert(ba.end(), file.begin(), file.end());
        return ba;
    }();
    const Case cases[] = {
        {"bitmap.ico", bmpFile(), PictureKind::Bitmap, {}, ""},
        {"array.bmp", array, PictureKind::Bitmap, {}, ""},
        {"bare.bmp", packedDib(), PictureKind::Dib, {}, ""},
        {"icon.bmp", testing::iconFile({testing::solidEntry(3, 3, 0xFF00FF00)}), PictureKind::Icon, {}, ""},
        {"cursor.dib",
         testing::iconFile({testing::solidEntry(3, 3, 0xFF00FF00)}, 2),
         PictureKind::Icon,
         {},
         ""},
        {"placeable.bmp", placeable, PictureKind::Metafile, {}, ""},
        {"standard.wmf", standardMetafileHeader(1, 9, 0x0300), PictureKind::Metafile, {}, ""},
        {"standard-disk.wmf", standardMetafileHeader(2, 9, 0x0100), PictureKind::Metafile, {}, ""},
        // Real metafiles carry a wrong header-size field; the type and version tell them.
        {"header-size.wmf", standardMetafileHeader(1, 12, 0x0300), PictureKind::Metafile, {}, ""},
        {"unknown-version.wmf",
         standardMetafileHeader(1, 9, 0x0200),
         {},
         ErrorKind::NotAPicture,
         "not a bitmap, icon or metafile"},
        {"text.bmp", bytesOf("hello, world\n"), {}, ErrorKind::NotAPicture, "not a bitmap, icon or metafile"},
        {"png.ico",
         {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'},
         {},
         ErrorKind::NotAPicture,
         "not a bitmap, icon or metafile"},
        {"one-byte.bmp", {'B'}, {}, ErrorKind::NotAPicture, "not a bitmap, icon or metafile"},
        {"empty.bmp", {}, {}, ErrorKind::NotAPicture, "the file is empty"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const std::string path = folder.file(c.name, c.bytes);
        for (bool fromFile : {true, false}) {
            auto result = fromFile ? loadFile(path) : decodePicture(c.bytes);
            const std::string where = std::string(c.name) + (fromFile ? " (file)" : " (memory)");
            if (!c.kind) {
                ASSERT_FALSE(result.ok()) << where;
                EXPECT_EQ(result.error().kind, c.error) << where;
                EXPECT_EQ(result.error().message, c.message) << where;
                continue;
            }
            ASSERT_TRUE(result.ok()) << where << ": " << result.error().message;
            const Picture& picture = result.value();
            EXPECT_EQ(picture.kind, *c.kind) << where;
            EXPECT_GT(picture.width, 0) << where;
            if (picture.kind == PictureKind::Metafile) {
                // A metafile keeps its bytes, and its natural size is the parsed one.
                ASSERT_TRUE(picture.metafile) << where;
                // The whole input is compared, so a placeable metafile must keep its 22-byte
                // header too.
                EXPECT_EQ(
                    std::vector<uint8_t>(picture.metafile->bytes().begin(), picture.metafile->bytes().end()),
                    c.bytes)
                    << where;
                EXPECT_EQ(picture.width, picture.metafile->width()) << where;
                EXPECT_EQ(picture.height, picture.metafile->height()) << where;
                continue;
            }
            EXPECT_EQ(picture.width, picture.full().width) << where;
            EXPECT_EQ(picture.height, picture.full().height) << where;
        }
    }
}

TEST(Load, bitmaps_keep_the_dib_exactly_as_the_file_holds_it) {
    TempFolder folder;
    const std::vector<uint8_t> bare = packedDib(), bmp = bmpFile();
    for (bool fromFile : {true, false}) {
        auto dib = fromFile ? loadFile(folder.file("bare.dib", bare)) : decodePicture(bare);
        ASSERT_TRUE(dib.ok()) << dib.error().message;
        ASSERT_TRUE(dib.value().dib);
        EXPECT_EQ(*dib.value().dib, bare);
        ASSERT_EQ(dib.value().images.size(), 1u);
        EXPECT_EQ(dib.value().width, 2);
        EXPECT_EQ(dib.value().height, 1);

        auto file = fromFile ? loadFile(folder.file("file.dib", bmp)) : decodePicture(bmp);
        ASSERT_TRUE(file.ok()) << file.error().message;
        ASSERT_TRUE(file.value().dib);
        // The 14-byte file header is dropped and nothing else changes, the row's padding included:
        // the same 48 bytes as the bare bitmap.
        EXPECT_EQ(*file.value().dib, bare);
    }
}

TEST(Load, only_regular_files_are_read) {
    TempFolder folder;
    // Opening a pipe for reading normally waits for a writer, so a loader that did so would hang
    // here instead of failing.
    ASSERT_EQ(::mkfifo(folder.path("pipe.bmp").c_str(), 0600), 0);
    fs::create_directory(folder.path("folder.bmp"));
    // The link is judged by what it points to. /dev/zero has no end, so reading it to the end
    // would never finish.
    fs::create_symlink("/dev/zero", folder.path("zero.bmp"));
    const std::string plain = folder.file("plain.bmp", bmpFile());
    struct Case {
        std::string path;
        ErrorKind kind;
        const char* message;
    };
    // A path that runs through a plain file and an empty path both count as a missing file, though
    // the system reports the first with an error of its own.
    const Case cases[] = {
        {folder.path("pipe.bmp"), ErrorKind::NotRegularFile, "a pipe, not a picture file"},
        {folder.path("folder.bmp"), ErrorKind::NotRegularFile, "a folder, not a picture file"},
        {folder.path("folder.bmp").string() + "/", ErrorKind::NotRegularFile, "a folder, not a picture file"},
        {folder.path("zero.bmp"), ErrorKind::NotRegularFile, "a device, not a picture file"},
        {"/dev/null", ErrorKind::NotRegularFile, "a device, not a picture file"},
        {folder.path("missing.bmp"), ErrorKind::CannotRead, "no such file"},
        {plain + "/inside.bmp", ErrorKind::CannotRead, "no such file"},
        {"", ErrorKind::CannotRead, "no such file"},
    };
    for (const Case& c : cases) {
        auto result = loadFile(c.path);
        ASSERT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.error().kind, c.kind) << c.path;
        EXPECT_EQ(result.error().message, c.message) << c.path;
    }
}

TEST(Load, files_over_the_size_cap_are_refused_unread) {
    TempFolder folder;
    const fs::path path = folder.path("huge.bmp");
    {
        // A valid bitmap goes in first, so that its size alone can be the reason for the refusal.
        std::vector<uint8_t> head = bmpFile();
        folder.file("huge.bmp", head);
    }
    fs::resize_file(path, kMaxFileBytes + 1); // sparse: costs no disk
    auto result = loadFile(path.string());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ErrorKind::FileTooLarge);
    // One byte over the limit still rounds to 512 MB, so both numbers in the message read the
    // same.
    EXPECT_EQ(result.error().message, "file too large: 512 MB (the limit is 512 MB)");
}

} // namespace
} // namespace orvane::pictures
