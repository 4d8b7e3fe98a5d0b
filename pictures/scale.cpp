#include "pictures/scale.h"

#include "pictures/limits.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace orvane::pictures {

namespace {

// How one output index along an axis takes from the source: the source indices [first, last] with a weight
// each. A shrinking axis averages the area the output pixel covers; a growing one interpolates between the
// two nearest source centres (clamped at the edges); an equal one copies.
class Axis {
  public:
    Axis(int source, int target) : source_(source), target_(target), step_(double(source) / target) {}

    template <class Visit> void taps(int i, Visit&& visit) const {
        if (source_ == target_) {
            visit(i, 1.0f);
        } else if (target_ < source_) {
            const double start = i * step_, end = (i + 1) * step_;
            const int first = int(start), last = std::min(source_ - 1, int(std::ceil(end)) - 1);
            const double norm = 1.0 / step_;
            for (int j = first; j <= last; ++j) {
                const double cover = std::min(end, double(j + 1)) - std::max(start, double(j));
                if (cover > 0) visit(j, float(cover * norm));
            }
        } else {
            const double centre = std::clamp((i + 0.5) * step_ - 0.5, 0.0, double(source_ - 1));
            const int low = int(centre);
            const float f = float(centre - low);
            if (f == 0 || low + 1 >= source_) {
                visit(low, 1.0f);
            } else {
                visit(low, 1.0f - f);
                visit(low + 1, f);
            }
        }
    }

  private:
    int source_, target_;
    double step_;
};

// An axis's taps laid out once, for the axis every source row goes through: per output index its first
// source index and tap count, and the weights in one run.
struct TapTable {
    std::vector<int> first, count;
    std::vector<float> weights;
};

// Past this many taps the table would cost more memory than it saves time (a picture a million pixels wide
// and one tall); those are computed as they go.
constexpr size_t kMaxTableTaps = size_t(1) << 22;

bool makeTable(const Axis& axis, int source, int target, TapTable& table) {
    if (size_t(source) + 2 * size_t(target) > kMaxTableTaps) return false;
    table.first.resize(size_t(target));
    table.count.assign(size_t(target), 0);
    for (int i = 0; i < target; ++i) {
        table.first[size_t(i)] = -1;
        axis.taps(i, [&](int j, float w) {
            if (table.first[size_t(i)] < 0) table.first[size_t(i)] = j;
            ++table.count[size_t(i)];
            table.weights.push_back(w);
        });
    }
    return true;
}

// Source pixels' weighted shares, premultiplied (alpha-weighted): A, R, G, B. In doubles: a float sum of a
// million shares drifts by levels.
struct Sum {
    double a = 0, r = 0, g = 0, b = 0;
    void add(uint32_t p, float w) {
        const double wa = double(w) * double(p >> 24);
        a += wa;
        r += wa * double((p >> 16) & 0xFF);
        g += wa * double((p >> 8) & 0xFF);
        b += wa * double(p & 0xFF);
    }
};

// A source row scaled along x: A, R, G, B per output pixel.
void scaleRow(const uint32_t* in, const Axis& axis, const TapTable* table, int width, float* out) {
    const float* weight = table ? table->weights.data() : nullptr;
    for (int x = 0; x < width; ++x) {
        Sum sum;
        if (table) {
            const uint32_t* p = in + table->first[size_t(x)];
            for (int k = table->count[size_t(x)]; k > 0; --k)
                sum.add(*p++, *weight++);
        } else {
            axis.taps(x, [&](int j, float w) { sum.add(in[j], w); });
        }
        out[4 * x] = float(sum.a);
        out[4 * x + 1] = float(sum.r);
        out[4 * x + 2] = float(sum.g);
        out[4 * x + 3] = float(sum.b);
    }
}

uint32_t channel(double value) {
    return uint32_t(std::clamp(value + 0.5, 0.0, 255.0));
}

} // namespace

Result<Image> scaleImage(const Image& source, int width, int height) {
    if (!source.pixels || source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0)
        return Error{ErrorKind::Corrupt, "cannot scale an empty picture"};
    if (auto tooMany = checkPixelCount(uint64_t(width), uint64_t(height))) return *tooMany;
    if (width == source.width && height == source.height) return source;

    const Axis across(source.width, width), down(source.height, height);
    TapTable acrossTable;
    const TapTable* table = makeTable(across, source.width, width, acrossTable) ? &acrossTable : nullptr;
    const size_t rowFloats = size_t(width) * 4;
    // The two source rows read last, scaled along x: a shrinking axis shares one row between neighbouring
    // output rows, a growing one two.
    std::vector<float> cached[2] = {std::vector<float>(rowFloats), std::vector<float>(rowFloats)};
    int cachedRow[2] = {-1, -1};
    auto row = [&](int y) -> const float* {
        for (int k = 0; k < 2; ++k)
            if (cachedRow[k] == y) return cached[k].data();
        const int slot = cachedRow[0] < cachedRow[1] ? 0 : 1;
        scaleRow(source.pixels.get() + size_t(y) * size_t(source.width), across, table, width,
                 cached[slot].data());
        cachedRow[slot] = y;
        return cached[slot].data();
    };

    Image image;
    image.width = width;
    image.height = height;
    image.bitCount = source.bitCount;
    image.pixels = allocatePixels(size_t(width) * size_t(height));
    std::vector<double> sum(rowFloats); // doubles, for the same reason as Sum
    uint32_t alphas = 0xFF;
    for (int y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0);
        down.taps(y, [&](int j, float w) {
            const float* in = row(j);
            for (size_t i = 0; i < rowFloats; ++i)
                sum[i] += double(w) * double(in[i]);
        });
        uint32_t* out = image.pixels.get() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const double* s = &sum[4 * size_t(x)];
            const uint32_t a = source.hasAlpha ? channel(s[0]) : 0xFF;
            if (a == 0) {
                out[x] = 0;
                alphas = 0;
                continue;
            }
            const double unweight = 1.0 / s[0];
            out[x] = a << 24 | channel(s[1] * unweight) << 16 | channel(s[2] * unweight) << 8 |
                     channel(s[3] * unweight);
            alphas &= a;
        }
    }
    image.hasAlpha = alphas != 0xFF;
    return image;
}

} // namespace orvane::pictures
