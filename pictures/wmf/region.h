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
