#pragma once
// The picture facility's Qt edge: Image as QImage, metafiles drawn by the raster canvas (pictures/render) and
// handed over as QImages.

#include "pictures/load.h"
#include "pictures/wmf/player.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>

namespace orvane::pictures::qt {

// The image as a QImage (Format_ARGB32) sharing its pixels; the QImage keeps them alive.
QImage toQImage(const Image& image);

// Draws the metafile's logical frame scaled onto the target rectangle: rendered at the target's size in the
// painter's device pixels, then drawn as that image. When report is given it says whether the whole metafile
// was drawn, or which bound stopped it.
void drawMetafile(QPainter& painter, const wmf::Metafile& metafile, const QRectF& target,
                  wmf::PlayReport* report = nullptr);

// The metafile rendered onto a transparent image of the given size (its natural size when size is empty).
QImage renderMetafile(const wmf::Metafile& metafile, QSize size = {}, wmf::PlayReport* report = nullptr);

} // namespace orvane::pictures::qt
