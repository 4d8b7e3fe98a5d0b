// conformance_likeness A.png B.png: how alike two renderings are, by the conformance test's own score
// (similarity.h: 0 the same picture, 1 nothing in common); "size" when their sizes differ.

#include "similarity.h"

#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: conformance_likeness A.png B.png\n");
        return 2;
    }
    const QImage a(QString::fromLocal8Bit(argv[1])), b(QString::fromLocal8Bit(argv[2]));
    if (a.isNull() || b.isNull()) {
        std::printf("unreadable\n");
        return 1;
    }
    if (a.size() != b.size()) {
        std::printf("size\n");
        return 1;
    }
    std::printf("%.3f\n", orvane::pictures::wmf::test::difference(a, b));
    return 0;
}
