#pragma once
// The clipboard formats of "&Copy" on the X11 clipboard: each Windows format becomes the MIME targets that
// Linux programs read, all offered by one request.

#include "pictures/picture.h"
#include "pictures/result.h"

#include <QImage>
#include <QMimeData>

#include <cstdint>
#include <functional>
#include <memory>

namespace orvane::forms {

enum class ClipboardFormat : uint16_t {
    Bitmap = 2,       // CF_BITMAP
    MetafilePict = 3, // CF_METAFILEPICT
    Dib = 8,          // CF_DIB
};

// LibreOffice's name for a Windows metafile on the clipboard.
inline constexpr const char* kOpenOfficeWmf = "application/x-openoffice-wmf;windows_formatname=\"Image WMF\"";

// The picture at its own size as a bitmap: a bitmap's pixels, an icon's full entry with its transparency, a
// metafile rendered. Called only when a target needs pixels, and let go once that target is made.
using BitmapOf = std::function<pictures::Image(const pictures::Picture&)>;

// What one clipboard request offers for the picture in the format:
// - Bitmap: Qt's image targets (image/png, image/bmp and the others its writers know), the BMP being the
//   picture's own DIB where it has one;
// - Dib: image/bmp holding a BMP file of the picture's own DIB byte for byte (a 32-bpp DIB of its pixels
//   when it has none), and image/png;
// - MetafilePict: the metafile's bytes (the very file, or one StretchDIBits record drawing the bitmap at its
//   own size) as image/wmf, image/x-wmf and LibreOffice's flavour, and image/png; a metafile also as
//   image/svg+xml, its shapes as paths and its text as text.
// The bytes in the picture's own form are made at once, so a picture that cannot take the format fails here;
// PNG and the other encodings are made when a program asks for them. The data keeps the picture alive.
pictures::Result<std::unique_ptr<QMimeData>> clipboardData(std::shared_ptr<const pictures::Picture> picture,
                                                           ClipboardFormat format, BitmapOf bitmapOf);

// Hands the data to the CLIPBOARD selection in one request; it stays there while the program runs, or until
// another program takes the clipboard.
void putOnClipboard(std::unique_ptr<QMimeData> data);

} // namespace orvane::forms
