#pragma once
// The picture facility's Qt edge: Image as QImage, metafiles drawn by the raster canvas (pictures/render) and
// handed over as QImages.

#include "pictures/load.h"
#include "pictures/wmf/player.h"

#include <QImage>
#include <QSize>

namespace orvane::pictures::qt {

// The image as a QImage (Format_ARGB32) sharing its pixels; the QImage keeps them alive.
QImage toQImage(const Image& image);

// The metafile rendered onto a transparent image of the given size (its natural size when size is empty).
QImage renderMetafile(const wmf::Metafile& metafile, QSize size = {}, wmf::PlayReport* report = nullptr);

} // namespace orvane::pictures::qt
