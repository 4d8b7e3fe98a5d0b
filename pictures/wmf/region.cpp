/*
 * Does set arithmetic on pixel regions one rectangle at a time. An operation first splits bands at
 * the rectangle's top and bottom, so that each band lies wholly inside or outside its rows, then
 * edits the x intervals of the inside bands and finally merges equal neighbours again. That last
 * step keeps one form for each set of pixels, which the member-wise comparison of regions relies
 * on.
 */
#include "pictures/wmf/region.h"

#include <algorithm>
#include <climits>

namespace orvane::pictures::wmf {

namespace {

// Cuts [x0, x1) out of each interval, leaving up to two pieces: {0, 10} without [3, 6) becomes {0,
// 3, 6, 10}. The caller's scratch vector is swapped in, so its storage is reused from band to
// band.
void subtractSpan(std::vector<int>& xs, int x0, int x1, std::vector<int>& scratch) {
    scratch.clear();
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        const int a = xs[k], b = xs[k + 1];
        if (b <= x0 || a >= x1) {
            scratch.push_back(a);
            scratch.push_back(b);
            continue;
        }
        if (a < x0) {
            scratch.push_back(a);
            scratch.push_back(x0);
        }
        if (b > x1) {
            scratch.push_back(x1);
            scratch.push_back(b);
        }
    }
    xs.swap(scratch);
}

void uniteSpan(std::vector<int>& xs, int x0, int x1, std::vector<int>& scratch) {
    scratch.clear();
    size_t k = 0;
    // Strictly less, so an interval that ends at x0 is merged and not copied: {0, 5} with [5, 9)
    // gives {0, 9}. Intervals must never touch.
    while (k + 1 < xs.size() && xs[k + 1] < x0) {
        scratch.push_back(xs[k]);
        scratch.push_back(xs[k + 1]);
        k += 2;
    }
    // Everything touching [x0, x1) merges into one interval.
    while (k + 1 < xs.size() && xs[k] <= x1) {
        x0 = std::min(x0, xs[k]);
        x1 = std::max(x1, xs[k + 1]);
        k += 2;
    }
    scratch.push_back(x0);
    scratch.push_back(x1);
    for (; k + 1 < xs.size(); k += 2) {
        scratch.push_back(xs[k]);
        scratch.push_back(xs[k + 1]);
    }
    xs.swap(scratch);
}

void intersectSpan(std::vector<int>& xs, int x0, int x1, std::vector<int>& scratch) {
    scratch.clear();
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        const int a = std::max(xs[k], x0), b = std::min(xs[k + 1], x1);
        if (a < b) {
            scratch.push_back(a);
            scratch.push_back(b);
        }
    }
    xs.swap(scratch);
}

} // namespace

Region::Region(IRect rect) {
    if (!rect.empty()) bands_.push_back({rect.y0, rect.y1, {rect.x0, rect.x1}});
}

IRect Region::bounds() const {
    if (bands_.empty()) return {};
    // Bands are sorted, so the first and last give the rows, but any band may reach furthest left
    // or right.
    IRect r{INT_MAX, bands_.front().y0, INT_MIN, bands_.back().y1};
    for (const Band& band : bands_) {
        r.x0 = std::min(r.x0, band.xs.front());
        r.x1 = std::max(r.x1, band.xs.back());
    }
    return r;
}

bool Region::contains(int x, int y) const {
    // Finds the first band that ends below y, which may still start below it: with rows [0, 4) and
    // [6, 9), y = 5 finds the second band, and the y0 test rejects it.
    auto it =
        std::upper_bound(bands_.begin(), bands_.end(), y, [](int v, const Band& b) { return v < b.y1; });
    if (it == bands_.end() || it->y0 > y) return false;
    for (size_t k = 0; k + 1 < it->xs.size(); k += 2)
        if (x >= it->xs[k] && x < it->xs[k + 1]) return true;
    return false;
}

std::vector<IRect> Region::rects() const {
    std::vector<IRect> out;
    for (const Band& band : bands_)
        for (size_t k = 0; k + 1 < band.xs.size(); k += 2)
            out.push_back({band.xs[k], band.y0, band.xs[k + 1], band.y1});
    return out;
}

// Splitting rows [0, 10) at 4 gives [0, 4) and [4, 10) and returns the index of the second; a y on
// a band's edge or in a gap splits nothing. Until coalesce() runs, the halves are equal
// neighbours.
size_t Region::splitAt(int y) {
    auto it =
        std::upper_bound(bands_.begin(), bands_.end(), y, [](int v, const Band& b) { return v < b.y1; });
    const size_t i = size_t(it - bands_.begin());
    if (i < bands_.size() && bands_[i].y0 < y) {
        Band upper{bands_[i].y0, y, bands_[i].xs};
        bands_[i].y0 = y;
        bands_.insert(bands_.begin() + std::ptrdiff_t(i), std::move(upper));
        return i + 1;
    }
    return i;
}

void Region::coalesce(size_t from, size_t to) {
    if (bands_.empty()) return;
    // Widened by one band on each side, because a split or an edit can leave the range's outer
    // bands equal to their neighbours.
    from = from > 0 ? from - 1 : 0;
    to = std::min(to + 1, bands_.size());
    if (from + 1 >= to) return;
    size_t out = from;
    for (size_t k = from + 1; k < to; ++k) {
        Band& last = bands_[out];
        if (last.y1 == bands_[k].y0 && last.xs == bands_[k].xs) {
            last.y1 = bands_[k].y1;
        } else if (++out != k) {
            bands_[out] = std::move(bands_[k]);
        }
    }
    bands_.erase(bands_.begin() + std::ptrdiff_t(out + 1), bands_.begin() + std::ptrdiff_t(to));
}

void Region::subtract(IRect rect) {
    if (rect.empty() || bands_.empty()) return;
    const size_t i = splitAt(rect.y0);
    // Since y1 lies below y0, this split inserts at or after i, so i stays valid. Bands i up to j
    // now lie within the rectangle's rows.
    const size_t j = splitAt(rect.y1);
    std::vector<int> scratch;
    size_t out = i;
    for (size_t k = i; k < j; ++k) {
        subtractSpan(bands_[k].xs, rect.x0, rect.x1, scratch);
        if (bands_[k].xs.empty()) continue;
        if (out != k) bands_[out] = std::move(bands_[k]);
        ++out;
    }
    bands_.erase(bands_.begin() + std::ptrdiff_t(out), bands_.begin() + std::ptrdiff_t(j));
    coalesce(i, out);
}

void Region::unite(IRect rect) {
    if (rect.empty()) return;
    const size_t i = splitAt(rect.y0);
    const size_t j = splitAt(rect.y1);
    std::vector<Band> mid;
    std::vector<int> scratch;
    // The first row of the rectangle not yet covered. With bands [0, 2) and [5, 8) and a rectangle
    // over rows [0, 10), the loop adds a new band for [2, 5) and the line after it one for [8,
    // 10).
    int y = rect.y0;
    for (size_t k = i; k < j; ++k) {
        if (bands_[k].y0 > y) mid.push_back({y, bands_[k].y0, {rect.x0, rect.x1}});
        uniteSpan(bands_[k].xs, rect.x0, rect.x1, scratch);
        mid.push_back(std::move(bands_[k]));
        y = mid.back().y1;
    }
    if (y < rect.y1) mid.push_back({y, rect.y1, {rect.x0, rect.x1}});
    const size_t count = mid.size();
    bands_.erase(bands_.begin() + std::ptrdiff_t(i), bands_.begin() + std::ptrdiff_t(j));
    bands_.insert(bands_.begin() + std::ptrdiff_t(i), std::make_move_iterator(mid.begin()),
                  std::make_move_iterator(mid.end()));
    coalesce(i, i + count);
}

void Region::intersect(IRect rect) {
    if (rect.empty()) {
        bands_.clear();
        return;
    }
    const size_t i = splitAt(rect.y0);
    const size_t j = splitAt(rect.y1);
    // The tail goes first, as erasing the head would shift j.
    bands_.erase(bands_.begin() + std::ptrdiff_t(j), bands_.end());
    bands_.erase(bands_.begin(), bands_.begin() + std::ptrdiff_t(i));
    std::vector<int> scratch;
    size_t out = 0;
    for (size_t k = 0; k < bands_.size(); ++k) {
        intersectSpan(bands_[k].xs, rect.x0, rect.x1, scratch);
        if (bands_[k].xs.empty()) continue;
        if (out != k) bands_[out] = std::move(bands_[k]);
        ++out;
    }
    bands_.resize(out);
    coalesce(0, bands_.size());
}

// Works on copies and assigns at the end, so each rectangle of the other region cuts the original
// pixels. An empty other region leaves this one empty.
void Region::intersect(const Region& other) {
    Region result;
    for (const IRect& r : other.rects()) {
        Region part = *this;
        part.intersect(r);
        for (const IRect& p : part.rects())
            result.unite(p);
    }
    *this = std::move(result);
}

void Region::offset(int dx, int dy) {
    for (Band& band : bands_) {
        band.y0 += dy;
        band.y1 += dy;
        for (int& x : band.xs)
            x += dx;
    }
}

} // namespace orvane::pictures::wmf
