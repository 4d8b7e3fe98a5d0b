#pragma once
// A set of whole pixels kept as y-x bands (as GDI keeps its regions): horizontal bands, each with sorted,
// disjoint, non-touching x intervals. Clipping is built from it rectangle by rectangle, and a file may
// exclude thousands of rectangles, so each operation only touches the bands the rectangle spans.

#include <cstddef>
#include <vector>

namespace orvane::pictures::wmf {

// Half-open: [x0, x1) x [y0, y1).
struct IRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    friend bool operator==(const IRect&, const IRect&) = default;
};

class Region {
  public:
    Region() = default;
    explicit Region(IRect rect);

    bool empty() const { return bands_.empty(); }
    IRect bounds() const;
    bool contains(int x, int y) const;
    // Rectangles in y-x order, none overlapping, none touching another of its band horizontally.
    std::vector<IRect> rects() const;
    size_t bandCount() const { return bands_.size(); }

    // Calls f(y0, y1, x0, x1) for each interval of the bands that meet rows [y0, y1), in y-x order.
    template <class F> void forEachSpan(int y0, int y1, F&& f) const {
        size_t lo = 0, hi = bands_.size();
        while (lo < hi) { // the first band that ends below y0
            const size_t mid = (lo + hi) / 2;
            if (bands_[mid].y1 <= y0)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (size_t k = lo; k < bands_.size() && bands_[k].y0 < y1; ++k)
            for (size_t i = 0; i + 1 < bands_[k].xs.size(); i += 2)
                f(bands_[k].y0, bands_[k].y1, bands_[k].xs[i], bands_[k].xs[i + 1]);
    }

    void intersect(IRect rect);
    void subtract(IRect rect);
    void unite(IRect rect);
    void intersect(const Region& other);
    void offset(int dx, int dy);

    friend bool operator==(const Region&, const Region&) = default;

  private:
    struct Band {
        int y0, y1;
        std::vector<int> xs; // x0, x1, x0, x1, ...
        friend bool operator==(const Band&, const Band&) = default;
    };
    // Splits bands so that none straddles y; returns the index of the first band at or below y.
    size_t splitAt(int y);
    void coalesce(size_t from, size_t to);

    std::vector<Band> bands_;
};

} // namespace orvane::pictures::wmf
