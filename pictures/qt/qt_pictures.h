#pragma once
// The picture facility's Qt edge: Image as QImage (metafiles come as Images from the raster canvas,
// pictures/render).

#include "pictures/picture.h"

#include <QImage>

namespace orvane::pictures::qt {

// The image as a QImage (Format_ARGB32) sharing its pixels; the QImage keeps them alive.
QImage toQImage(const Image& image);

} // namespace orvane::pictures::qt
