/*
 * Turns a true-colour picture into a 256-colour one in two stages. The first works on distinct
 * colours and their summed weights: the range is cut into boxes, each box gives one averaged
 * palette entry, and repeated nearest-entry averaging moves the entries to fit. The second walks
 * the pixels themselves, row by row, choosing an entry for each and passing part of the error on.
 * Weights steer only the first stage. The palette must reach its final order before the second
 * stage starts, because pixels store positions in it.
 */
#include "quantize.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace orvane::make_assets {

namespace {

// One distinct colour with the summed weight of its pixels, so later loops run over colours
// instead of pixels.
struct Swatch {
    Rgb colour;
    uint32_t count;
};

// Packs red highest and blue lowest, so equal colours give equal numbers and sorting by key groups
// them: (1, 2, 3) becomes 0x010203.
uint32_t key(Rgb c) {
    return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

int channel(Rgb c, int i) {
    return i == 0 ? c.r : i == 1 ? c.g : c.b;
}

// Green counts most and blue least to the eye; the weights keep skin tones from drifting.
int distance(Rgb a, Rgb b) {
    // The largest possible result, black against white, is 9 * 255 * 255 = 585225, which fits an
    // int easily.
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// The same weights for a colour still carrying fractional dithering error; the fraction of the
// result is dropped, so near-equal distances can tie.
int distance(const float* c, Rgb p) {
    const float dr = c[0] - static_cast<float>(p.r), dg = c[1] - static_cast<float>(p.g),
                db = c[2] - static_cast<float>(p.b);
    return static_cast<int>(3 * dr * dr + 4 * dg * dg + 2 * db * db);
}

std::vector<Swatch> swatchesOf(const std::vector<Rgb>& rgb, const std::vector<uint32_t>& weights) {
    std::vector<std::pair<uint32_t, uint32_t>> keys; // colour, weight
    keys.reserve(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i)
        keys.emplace_back(key(rgb[i]), weights.empty() ? 1 : weights[i]);
    // Sorting puts equal colours side by side, so comparing with the last swatch is enough to
    // merge them.
    std::sort(keys.begin(), keys.end());
    std::vector<Swatch> out;
    for (auto [k, weight] : keys) {
        if (!out.empty() && key(out.back().colour) == k)
            out.back().count += weight;
        else
            out.push_back(
                {{static_cast<uint8_t>(k >> 16), static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k)},
                 weight});
    }
    return out;
}

// The boxes together cover the swatch list without overlap; cutting one replaces it with two
// neighbouring ranges.
struct Box {
    size_t begin, end; // a range of the swatches
    int axis = 0;
    int range = 0;
    uint64_t count = 0;
};

Box measure(const std::vector<Swatch>& s, size_t begin, size_t end) {
    Box box{begin, end};
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (size_t i = begin; i < end; ++i) {
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], channel(s[i].colour, a));
            hi[a] = std::max(hi[a], channel(s[i].colour, a));
        }
        box.count += s[i].count;
    }
    // On a tie the earlier channel wins, red before green before blue.
    for (int a = 0; a < 3; ++a)
        if (hi[a] - lo[a] > box.range) {
            box.range = hi[a] - lo[a];
            box.axis = a;
        }
    return box;
}

std::array<Rgb, 256> medianCut(std::vector<Swatch>& s) {
    std::vector<Box> boxes{measure(s, 0, s.size())};
    while (boxes.size() < 256) {
        // Split the box whose spread, weighted by the pixels it holds, is largest.
        size_t pick = boxes.size();
        double best = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const double score = static_cast<double>(boxes[i].range) * static_cast<double>(boxes[i].count);
            // A box with one swatch cannot be cut, and a score of zero never beats the starting
            // value.
            if (boxes[i].end - boxes[i].begin > 1 && score > best) {
                best = score;
                pick = i;
            }
        }
        // With fewer than 256 distinct colours the boxes run out early, and the remaining palette
        // entries stay black.
        if (pick == boxes.size()) break;
        const Box box = boxes[pick];
        const int axis = box.axis;
        // Only this box's own range is reordered, so the ranges of the other boxes stay valid. The
        // key breaks ties, which makes the order the same on every run.
        std::sort(s.begin() + static_cast<std::ptrdiff_t>(box.begin),
                  s.begin() + static_cast<std::ptrdiff_t>(box.end), [axis](const Swatch& a, const Swatch& b) {
                      const int ca = channel(a.colour, axis), cb = channel(b.colour, axis);
                      return ca != cb ? ca < cb : key(a.colour) < key(b.colour);
                  });
        uint64_t seen = 0;
        size_t mid = box.begin;
        // Walks to the weighted median, leaving at least the last swatch for the upper half. With
        // counts 5, 1, 1, 1 half is 4, so the walk stops at once and the next line moves the cut
        // to 1, keeping the lower half from being empty.
        while (mid < box.end - 1 && seen + s[mid].count <= box.count / 2)
            seen += s[mid++].count;
        mid = std::max(mid, box.begin + 1);
        boxes[pick] = measure(s, box.begin, mid);
        boxes.push_back(measure(s, mid, box.end));
    }
    std::array<Rgb, 256> palette{};
    for (size_t i = 0; i < boxes.size(); ++i) {
        uint64_t sum[3] = {0, 0, 0};
        for (size_t j = boxes[i].begin; j < boxes[i].end; ++j)
            for (int a = 0; a < 3; ++a)
                sum[a] += static_cast<uint64_t>(channel(s[j].colour, a)) * s[j].count;
        // Adding half the count rounds to the nearest value: a sum of 5 over 2 pixels gives 3, not
        // 2.
        auto mean = [&](int a) {
            return static_cast<uint8_t>((sum[a] + boxes[i].count / 2) / boxes[i].count);
        };
        palette[i] = {mean(0), mean(1), mean(2)};
    }
    return palette;
}

int nearest(const std::array<Rgb, 256>& palette, Rgb c) {
    int best = 0, bestDistance = distance(c, palette[0]);
    for (int i = 1; i < 256; ++i) {
        const int d = distance(c, palette[static_cast<size_t>(i)]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Each round assigns every swatch to its nearest entry, then moves each entry to the weighted mean
// of its swatches. Entries move only after all swatches are assigned, so one round compares
// against one fixed palette.
void refine(std::array<Rgb, 256>& palette, const std::vector<Swatch>& s) {
    for (int round = 0; round < 6; ++round) {
        // Four slots an entry: the red, green and blue sums, then the total weight.
        std::array<uint64_t, 256 * 4> sums{};
        for (const Swatch& w : s) {
            const size_t i = static_cast<size_t>(nearest(palette, w.colour)) * 4;
            sums[i] += uint64_t{w.colour.r} * w.count;
            sums[i + 1] += uint64_t{w.colour.g} * w.count;
            sums[i + 2] += uint64_t{w.colour.b} * w.count;
            sums[i + 3] += w.count;
        }
        for (size_t i = 0; i < 256; ++i) {
            const uint64_t n = sums[i * 4 + 3];
            if (n == 0) continue; // an unused entry keeps its colour
            auto mean = [&](size_t a) { return static_cast<uint8_t>((sums[i * 4 + a] + n / 2) / n); };
            palette[i] = {mean(0), mean(1), mean(2)};
        }
    }
}

} // namespace

Quantized quantize256(int width, int height, const std::vector<Rgb>& rgb,
                      const std::vector<uint32_t>& weights) {
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * static_cast<size_t>(height) ||
        (!weights.empty() && weights.size() != rgb.size()))
        throw std::invalid_argument("pixel count does not match the size");
    std::vector<Swatch> swatches = swatchesOf(rgb, weights);
    Quantized q;
    q.palette = medianCut(swatches);
    refine(q.palette, swatches);
    // Darkest first: the palette reads like a ramp in any viewer that shows it.
    std::stable_sort(q.palette.begin(), q.palette.end(), [](Rgb a, Rgb b) {
        const int la = 3 * a.r + 6 * a.g + a.b, lb = 3 * b.r + 6 * b.g + b.b;
        return la != lb ? la < lb : key(a) < key(b);
    });

    // From here the palette is fixed, since each stored pixel is an index into it.
    q.image = {width, height, std::vector<uint8_t>(rgb.size())};
    const size_t w = static_cast<size_t>(width);
    // Pixel x sits at (x + 1) * 3, so the first pixel's lower-left share and the last pixel's
    // right-hand shares land in the slack instead of outside the buffer.
    std::vector<float> row(w * 3 + 6, 0.f), next(w * 3 + 6, 0.f); // one pixel of slack on either side
    for (int y = 0; y < height; ++y) {
        // After the swap this buffer still holds the errors of the row already drawn, so it is
        // cleared before new ones are added.
        std::fill(next.begin(), next.end(), 0.f);
        for (size_t x = 0; x < w; ++x) {
            const Rgb src = rgb[static_cast<size_t>(y) * w + x];
            float* e = &row[(x + 1) * 3];
            // Clamping comes before the error is measured, so error that pushes a channel out of
            // range is dropped and does not build up along the row.
            float c[3] = {std::clamp(src.r + e[0], 0.f, 255.f), std::clamp(src.g + e[1], 0.f, 255.f),
                          std::clamp(src.b + e[2], 0.f, 255.f)};
            int best = 0, bestDistance = distance(c, q.palette[0]);
            for (int i = 1; i < 256; ++i) {
                const int d = distance(c, q.palette[static_cast<size_t>(i)]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            q.image.pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(best);
            const Rgb p = q.palette[static_cast<size_t>(best)];
            // Passing on only part of the error keeps stray specks of far-off colours out of smooth areas.
            constexpr float damping = 0.8f;
            // A raw error of 10 is damped to 8, which the loop below shares out as 3.5 right, 1.5
            // lower left, 2.5 below and 0.5 lower right.
            const float err[3] = {(c[0] - p.r) * damping, (c[1] - p.g) * damping, (c[2] - p.b) * damping};
            for (int a = 0; a < 3; ++a) {
                // Floyd-Steinberg weights 7, 3, 5, 1 (sixteenths); errors past the edges fall away.
                e[3 + a] += err[a] * (7.f / 16.f);
                next[x * 3 + a] += err[a] * (3.f / 16.f);
                next[(x + 1) * 3 + a] += err[a] * (5.f / 16.f);
                next[(x + 2) * 3 + a] += err[a] * (1.f / 16.f);
            }
        }
        std::swap(row, next);
    }
    return q;
}

} // namespace orvane::make_assets
