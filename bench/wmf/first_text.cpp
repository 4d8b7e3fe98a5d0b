// The cost of the first text a fresh process draws (finding and opening the stand-in faces), beside that of
// the same render once the faces are open. Run it several times: each run is one fresh process.
//   bench_wmf_first_text [FACE]   prints: first ms, again ms

#include "metafile_builder.h"
#include "pictures/render/raster.h"
#include "pictures/wmf/records.h"

#include <chrono>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using namespace orvane::pictures;
    using namespace orvane::pictures::wmf;
    const std::string face = argc > 1 ? argv[1] : "Arial";
    std::vector<test::Rec> records = {
        {rec::CreateFontIndirect,
         test::cat({{test::w(-20), 0, 0, 0, 400, 0, 0, 0, 0}, test::packBytes(face + '\0')})},
        {rec::SelectObject, {0}},
        {rec::TextOut, test::cat({{5}, test::packBytes("Hello"), {30, 10}})}};
    auto mf = parseMetafile(test::buildMetafile(test::Build{records, test::Placeable{0, 0, 200, 50, 96}}));
    if (!mf.ok()) return 1;
    auto time = [&] {
        const auto start = std::chrono::steady_clock::now();
        auto image = render::renderMetafile(*mf.value(), 0, 0);
        const auto end = std::chrono::steady_clock::now();
        return image.ok() ? std::chrono::duration<double, std::milli>(end - start).count() : -1.0;
    };
    const double first = time(), again = time();
    std::printf("%.2f %.2f\n", first, again);
    return 0;
}
