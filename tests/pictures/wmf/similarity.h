#pragma once
// How alike two renderings of one picture are, as a person comparing them side by side would judge. Both
// are laid on white paper and averaged over a grid of about 64 cells along the longer side, so that another
// font, antialiasing or a pixel's shift weighs little while a missing, misplaced or wrongly coloured shape
// weighs much. The score is the cells' difference in red, green and blue over their ink (their distance
// from the white paper) in both: 0 is the same picture, 1 two pictures whose ink nowhere meets, so the score
// of a sparse drawing is not diluted by its empty paper.

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvane::pictures::wmf::test {

inline QImage onWhite(const QImage& image) {
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int a = qAlpha(p);
            auto mix = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
            out.setPixel(x, y, qRgb(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p))));
        }
    return out;
}

inline double difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 1;
    const QImage pa = onWhite(a), pb = onWhite(b);
    const int cell = std::max(2, int(std::lround(std::max(a.width(), a.height()) / 64.0)));
    double diff = 0, ink = 0;
    for (int y0 = 0; y0 < a.height(); y0 += cell)
        for (int x0 = 0; x0 < a.width(); x0 += cell) {
            double sa[3] = {}, sb[3] = {};
            int n = 0;
            for (int y = y0; y < std::min(y0 + cell, a.height()); ++y)
                for (int x = x0; x < std::min(x0 + cell, a.width()); ++x) {
                    const QRgb p = pa.pixel(x, y), q = pb.pixel(x, y);
                    sa[0] += qRed(p), sa[1] += qGreen(p), sa[2] += qBlue(p);
                    sb[0] += qRed(q), sb[1] += qGreen(q), sb[2] += qBlue(q);
                    ++n;
                }
            for (int c = 0; c < 3; ++c) {
                diff += std::abs(sa[c] - sb[c]) / n;
                ink += (255.0 * n - sa[c]) / n + (255.0 * n - sb[c]) / n;
            }
        }
    return ink > 0 ? diff / ink : 0;
}

} // namespace orvane::pictures::wmf::test
